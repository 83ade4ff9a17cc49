#pragma once
// The player's side of the tank mode: the controller that turns touches (or keyboard and mouse)
// into calls on the player's tank, the marker of the local player's tank, the mode's registry,
// its game manager, the in-game menu buttons and the game-over score.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "packages/tankkit/Radar.h"

namespace triad {

class Tank;
class TankCamera;
class TankController;
class TankHUDT;
class GameManagerT;

/// The tank mode's registry.
struct TankGame {
    static inline int PlayerScore = 0;                        ///< score of the running game; never reset by the mode
    static inline engine::Ref<GameManagerT> TankGameManager;  ///< set on the manager's first frame
};

/// Marks a tank as the local player's.
class TankPlayer : public engine::Behaviour {
    TRIAD_COMPONENT(TankPlayer, engine::Behaviour)

public:
    static void Describe(engine::Describer<TankPlayer>& d);

    std::string Name;        ///< the player's name
    bool IsMine = false;     ///< the local player drives it
    engine::Ref<Tank> tank;  ///< the tank on its own object (on creation)

    void OnCreate() override;
    bool WantsUpdates() const override { return false; }
};

class TankController : public engine::Behaviour {
    TRIAD_COMPONENT(TankController, engine::Behaviour)

public:
    static void Describe(engine::Describer<TankController>& d);

    engine::Ref<Tank> TargetTank;  ///< the player's tank; from the scene data or found at run time

    /// The on-screen weapon button: the target tank's next weapon.
    void SwitchWeapon();

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Controls();

    engine::Ref<TankCamera> tankCamera;
    engine::Ref<tankkit::Radar> radar;
};

class GameManagerT : public engine::Behaviour {
    TRIAD_COMPONENT(GameManagerT, engine::Behaviour)

public:
    static void Describe(engine::Describer<GameManagerT>& d);

    engine::Ref<TankController> TankControl;  ///< looked up on the first frame
    engine::Ref<TankHUDT> HUD;                ///< looked up on the first frame

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// Buttons of the tank menus.
class GameMainmenu : public engine::Behaviour {
    TRIAD_COMPONENT(GameMainmenu, engine::Behaviour)

public:
    static void Describe(engine::Describer<GameMainmenu>& d);

    void BackToMainmenu();  ///< "Menu"
    void Play();            ///< "Battlefield"
    void Continue();        ///< "Battlefield" without a player tank, else hides the menu; time scale 1
    void GameOver();        ///< time scale 1, "GameOver"
    void ExitGame();        ///< quits
    void GetProject() {}    ///< no effect

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// Shows the score every frame.
class GameOverScore : public engine::Behaviour {
    TRIAD_COMPONENT(GameOverScore, engine::Behaviour)

public:
    static void Describe(engine::Describer<GameOverScore>& d);

    engine::Ref<engine::Text> ScoreText;

    void OnFrame() override;
};

}  // namespace triad

namespace triad::tank {

/// Ends the running tank level through the gameplay controller, once per level: the first of the
/// goal trigger, the quota win and the loss that gets here is the outcome; later calls do nothing.
void EndLevel(bool won);

}  // namespace triad::tank
