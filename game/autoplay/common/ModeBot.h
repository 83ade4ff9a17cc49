#pragma once
// Where a mode's bot plugs in. The driver walks the menus, answers ads and popups and keeps the
// report; while a level plays (no popup, no ad on screen) it calls the mode's bot once a frame,
// before the frame runs. A bot acts only through `Hands` and sees only through `Eyes`.

#include <memory>
#include <random>
#include <string>

#include "game/autoplay/common/Skill.h"

namespace autoplay {

class Hands;

/// What a bot gets each frame.
struct BotFrame {
    Hands& hands;
    float realTime = 0;  ///< real seconds since the run began (the run's own clock)
    float dt = 0;        ///< real seconds since the last frame
    float gameDt = 0;    ///< game seconds since the last frame (0 while paused, small in slow motion)
    int level = 1;
    std::mt19937& rng;  ///< the bot's own generator, seeded from --seed
};

/// What a bot counts for the report; a negative number reads as "not counted".
struct Tally {
    int shots = -1;
    int hits = -1;
    float damageTaken = -1;  ///< health points lost
};

class ModeBot {
public:
    virtual ~ModeBot() = default;
    /// One frame of play.
    virtual void Play(BotFrame& f) = 0;
    /// Shots, hits and damage taken so far in this level.
    virtual Tally Counted() const { return {}; }
    /// True while the bot would take the health offer (a rewarded video for health).
    virtual bool WantsHealth() const { return false; }
    /// A few words for the progress line ("to bomb site 2").
    virtual std::string Status() const { return {}; }
};

/// Mode numbers as the menus have them.
constexpr int kSniper = 1, kInfantry = 2, kTank = 3;
const char* ModeName(int mode);

/// The bot for a mode's level, or nullptr when the mode has none yet (game/autoplay/Bots.cpp).
std::unique_ptr<ModeBot> MakeModeBot(int mode, int level);
/// The same, held to a skill's limits (Skill.h).
std::unique_ptr<ModeBot> MakeSkilledBot(int mode, int level, Skill skill);

}  // namespace autoplay
