#pragma once
// How an infantry mission ends. InfantoryHealthController mirrors the player's health on the bar,
// colours it, offers the extra-health button below half health and loses the level 3 s after
// health reaches 1 or less. InfantoryLevelCompletion wins a level 4 s after its kill quota
// (10, 12, 14, 16) is reached; on level 5 the quota of 16 opens the bomb phase instead.

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelSupport.h"
#include "packages/shooter/Health.h"

namespace triad {

class InfantoryHealthController : public engine::Behaviour {
    TRIAD_COMPONENT(InfantoryHealthController, engine::Behaviour)

public:
    static void Describe(engine::Describer<InfantoryHealthController>& d);

    /// The live instance, set on its first frame.
    static engine::Ref<InfantoryHealthController> Static;

    engine::Ref<engine::SceneObject> player;          ///< the "Player"-tagged object when unset
    engine::Ref<engine::SceneObject> fillingImage;    ///< the bar's fill image
    engine::Ref<engine::SceneObject> increaseHealth;  ///< the extra-health button (button + animator)
    engine::Ref<shooter::Health> playerHealth;        ///< the player's health, found on the first frame

    static constexpr engine::Color kGreen{0, 1, 0, 1};
    static constexpr engine::Color kYellow{1, 0.9215686f, 0.01568628f, 1};
    static constexpr engine::Color kRed{1, 0, 0, 1};

    void OnFirstFrame() override;
    void OnFrame() override;
    void GameLose();

private:
    void SetPlus(bool on);

    engine::Ref<engine::Image> filling;
    bool once = false;
    bool isPlusEnable = false;
    StepGuard step_;
};

class InfantoryLevelCompletion : public engine::Behaviour {
    TRIAD_COMPONENT(InfantoryLevelCompletion, engine::Behaviour)

public:
    static void Describe(engine::Describer<InfantoryLevelCompletion>& d);

    engine::Ref<engine::SceneObject> bombPoints;     ///< parent of the level-5 bomb sites
    engine::Ref<engine::SceneObject> plantBombText;  ///< the bomb-planting message

    /// Starts the bomb phase: fade-in, bomb sites and message shown.
    void SetBomb();
    void GameWin();

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void CheckForLevelWin();
    void MakePlayerInvincible();

    bool gameWin = false;
    StepGuard step_;
};

}  // namespace triad
