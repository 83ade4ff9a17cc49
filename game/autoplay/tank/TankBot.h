#pragma once
// The tank bot: plays a tank level as a person at the controls would. It looks at the screen (the
// HUD texts and hints, the radar's blips, what the camera shows and what a ray from it or from the
// gun's muzzle hits) and answers only through the player's controls: the drive axes
// ("THorizontal", "TVertical"), the look input ("TCamera X", "TCamera Y"), the buttons "Fire1"
// (fire) and "Fire2" (the gunner camera), and fingers on the HUD (the turret pad's swipe, the
// weapon button). It knows the map as a player would: where the level's marked points and goal
// flags stand. It never moves an object, calls a game rule or deals damage.
//
// The driver calls Play once a frame, before the frame runs (see ../common/ModeBot.h); what it
// sets is read by that frame, so the bot reacts one frame late at best, and later by its
// reaction time.

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/autoplay/common/ModeBot.h"
#include "game/autoplay/common/Skill.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace autoplay::tank {

/// How the bot plays; the defaults are a steady, average player.
struct TankBotConfig {
    float reactionSeconds = 0.35f;  ///< game seconds from a target showing to the first turn at it
    float turretRate = 70;          ///< most degrees per second the thumb turns the turret
    float pitchRate = 25;           ///< most degrees per second the thumb raises or lowers the gun
    float aimJitter = 0.25f;        ///< degrees of hand unsteadiness on the aim point
    float gunnerRange = 55;         ///< metres: a still bot sights farther targets in the gunner view
    float fireRange = 150;          ///< metres: no shots at targets farther off
    float confirmSeconds = 0;       ///< game seconds on target before the trigger
    float keepAway = 38;            ///< metres: a nearer enemy makes the bot back off out of its reach
};

class TankBot : public ModeBot {
public:
    explicit TankBot(TankBotConfig config = {}) : config_(config) {}

    /// Looks and sets the controls for this frame. Does nothing outside a tank level in play.
    void Play(BotFrame& f) override;
    /// Shots (the HUD's ammunition count going down), hits (an enemy's health bar in view
    /// growing shorter, or the enemy gone from it) and hit points lost (the HUD's HP readout).
    Tally Counted() const override { return tally_; }
    /// True while the health bar is below 45 %.
    bool WantsHealth() const override { return wantsHealth_; }
    /// The step it is on ("tutorial: drive", "fight", "goal"...).
    std::string Status() const override { return phase_; }

private:
    enum class Tutorial { Off, Waiting, Drive, Swipe, Fire };

    struct Own;  // what the player knows of their own tank this frame
    struct Target {
        engine::Ref<engine::SceneObject> object;  ///< set when seen on screen, else a radar blip
        engine::Vector3 position{0};              ///< aim centre, world
        engine::Vector3 velocity{0};              ///< from the last sightings, m/s
        bool onScreen = false;
        float distance = 0;
    };

    bool ReadOwn(Own& own) const;
    void FindTargets(const Own& own, float dt);
    bool PickTarget(const Own& own, Target& out);
    bool Ignored(const Target& t) const;
    static float Priority(const Target& t);
    void Retreat(const Own& own, const engine::Vector3& from, float dt);
    void TutorialStep(const Own& own, float dt);
    void Drive(const Own& own, const engine::Vector3& goal, float arriveRadius, float dt);
    void Halt();
    /// Turns the turret and gun towards `t` at the thumb's pace; true when the shot would hit.
    bool AimAt(const Own& own, const Target& t, float dt);
    void AimHome(const Own& own, float dt);
    void Fire(bool on);
    void UseGunnerView(bool on);
    void AskForHealth(bool fighting);
    void CountShotsAndDamage();
    void Swipe(float dt);
    void Axis(const char* name, float value);

    TankBotConfig config_;
    Hands* hands_ = nullptr;       ///< this frame's
    std::mt19937* rng_ = nullptr;  ///< this frame's: the bot's own stream, never the game's
    Tally tally_{0, 0, 0};
    std::string phase_ = "waiting";
    bool wantsHealth_ = false;
    bool askedForHealth_ = false;

    Tutorial tutorial_ = Tutorial::Off;
    float swipeClock_ = 0;

    std::vector<Target> targets_;
    engine::Ref<engine::SceneObject> current_;
    engine::Vector3 currentPos_{0};
    bool hasCurrent_ = false;
    float reaction_ = 0;       ///< seconds before the bot acts on its current target
    float onTargetClock_ = 0;  ///< seconds the aim has been on the current target
    engine::Vector2 jitter_{0};
    float jitterClock_ = 0;

    float viewClock_ = 0;     ///< seconds since the last switch of view
    float stuckClock_ = 0;    ///< seconds pushing since the last headway check
    float reverseClock_ = 0;  ///< seconds left backing away from what stopped the tank
    float reverseTurn_ = 0;   ///< the turn held while backing away
    engine::Vector3 stuckFrom_{0};
    float idleClock_ = 0;                        ///< seconds with nothing in sight
    engine::Ref<engine::SceneObject> tankSeen_;  ///< the player's tank of the level being played
    std::vector<std::pair<engine::Ref<engine::SceneObject>, float>> healthBars_;  ///< last seen fills
    float blockedClock_ = 0;                                  ///< seconds the aimed shot has been blocked by cover
    std::vector<std::pair<engine::Vector3, float>> ignored_;  ///< targets behind cover, seconds left

    int lastAmmo_ = -1;
    int lastHp_ = -1;
};

}  // namespace autoplay::tank

namespace autoplay {
/// The tank mode's bot for a level (the dispatch point's entry).
std::unique_ptr<ModeBot> MakeTankBot(int level, Skill skill = Skill::Machine);
}  // namespace autoplay
