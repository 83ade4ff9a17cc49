#pragma once
// How a tank level ends: the player tank's health bar loses the level when the tank is gone, the
// kill credit counts enemy tanks the player destroyed, the level completion wins at the quota and
// ends the tutorial at the first kill of level 1; enemy tanks carry a small bar of their own.

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"

namespace triad {

class Tank;
class TankController;

class TankHealthController : public engine::Behaviour {
    TRIAD_COMPONENT(TankHealthController, engine::Behaviour)

public:
    static void Describe(engine::Describer<TankHealthController>& d);

    engine::Ref<triad::TankController> TankController;       ///< its TargetTank is the player's tank
    float currentHealth = 0;                                 ///< last shown fraction
    float maxhealth = 100;                                   ///< hit points of a full bar
    engine::Ref<engine::SceneObject> increaseHealth;         ///< the health-offer button
    static inline engine::Ref<TankHealthController> Static;  ///< the last registered bar

    /// The bar's fill amount to 0 (scene bindings).
    void ZeroHealth();
    /// LevelFail unless the level was won (the deferred call, 3 s after the tank is gone).
    void GameLose();
    /// The bar's image.
    engine::Image* image() const { return Get<engine::Image>(); }
    bool offerShown() const { return isPlusEnable; }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Offer(bool show);
    bool once = false;
    bool isPlusEnable = false;
};

class TankIsDead : public engine::Behaviour {
    TRIAD_COMPONENT(TankIsDead, engine::Behaviour)

public:
    static void Describe(engine::Describer<TankIsDead>& d);

    int ScorePlus = 1;  ///< score for the player's kill of this tank

    /// The death routine's message: credits the kill when the player's tank dealt the last hit.
    void OnDead();
    bool WantsUpdates() const override { return false; }
};

class TankLevelCompletion : public engine::Behaviour {
    TRIAD_COMPONENT(TankLevelCompletion, engine::Behaviour)

public:
    static void Describe(engine::Describer<TankLevelCompletion>& d);

    /// Kills needed on tank level `level` (1..5); 0 for any other level (never won by kills).
    static int Quota(int level);

    void CheckForLevelWin();
    /// LevelWin unless the level was lost first (the deferred call, 4 s after the quota).
    void GameWin();
    engine::Routine MoveToGamePlay();

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool gameWin = false;
    bool once = false;
};

class EnemyTankHealthController : public engine::Behaviour {
    TRIAD_COMPONENT(EnemyTankHealthController, engine::Behaviour)

public:
    static void Describe(engine::Describer<EnemyTankHealthController>& d);

    engine::Ref<engine::Image> filling;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Ref<Tank> enemyTank;
    float currentHealth = 0;
    float maxHealth = 0;
};

}  // namespace triad
