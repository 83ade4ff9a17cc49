#pragma once
// What the report counts of a player on foot (infantry, sniper): the health points lost and the
// shots and hits of the player's weapons, read from the player's own health and weapons after
// the fact. Never used to decide anything.

namespace autoplay {

class OnFootRecord {
public:
    /// Reads the player's health and weapons this frame; nothing when there is no player.
    void Watch();

    float damageTaken() const { return damage_; }
    int shots() const { return shots_; }
    int hits() const { return hits_; }  ///< as the weapons count them

private:
    float lastHp_ = -1, damage_ = 0;
    int shots_ = 0, hits_ = 0;
};

}  // namespace autoplay
