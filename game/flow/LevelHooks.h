#pragma once
// Hook points through which the gameplay controller and the cut scenes reach the parts of a
// level that the play modes own: the level set-up (Game_Controller), the health displays of the
// infantry/sniper and tank modes, the tank's hit points and the sniper level-1 script. Those
// parts fill the hooks when they register (each reads its own static instance at call time), so
// game flow never includes them. Every hook is optional: an unset hook does nothing and one that
// returns an object returns nullptr. Main thread only.

#include <functional>

namespace engine {
class SceneObject;
class Image;
}  // namespace engine

namespace triad {

struct LevelHooks {
    /// Game_Controller.Static.player: the player of the running scene (the character or the
    /// player's tank); nullptr when there is none or it is destroyed.
    std::function<engine::SceneObject*()> player;
    /// Game_Controller.Static.StartPlayer(): activates the level content and runs the level
    /// check again (the end of the intro cut scene, and its skip button).
    std::function<void()> startPlayer;
    /// Sets the current health of the sniper or infantry player character (hit points).
    std::function<void(float health)> setCharacterHealth;
    /// Sets the player's tank's `HP` (hit points).
    std::function<void(float hp)> setTankHP;
    /// InfantoryHealthController.Static.fillingImage: the health bar image of the sniper and
    /// infantry modes; nullptr when there is none.
    std::function<engine::Image*()> infantoryHealthImage;
    /// The image on TankHealthController.Static: the tank's health bar; nullptr when none.
    std::function<engine::Image*()> tankHealthImage;
    /// SL1Script.Static.StartCutScene(): the sniper level-1 cut scene after its story popup.
    std::function<void()> startSniperCutScene;
    /// The tank level's helping text, shown by the level set-up 2 s into a tank level:
    /// TankTutorial.Static.helpingText on level 1 (`levelOne`), TankSpawnerEnabled.Static's
    /// otherwise. Filled by the tank mode.
    std::function<void(bool levelOne)> showTankHelpingText;
    /// Lets the tank level's enemy spawner start (`EnemySpawner.Enabled` on the spawner object of
    /// TankTutorial.Static on level 1, of TankSpawnerEnabled.Static otherwise). Filled by the
    /// tank mode.
    std::function<void(bool levelOne)> enableTankSpawner;
};

/// The hooks as the mode parts' type registration sets them; write here when registering.
/// Live until the application ends.
LevelHooks& RegisteredHooks();
/// The hooks of the running game: a copy of RegisteredHooks() taken on first use after a
/// registration or ResetHooks(), which tests may change for their run.
LevelHooks& Hooks();
/// Makes the next Hooks() start again from RegisteredHooks() (a new run in the same process).
void ResetHooks();

}  // namespace triad
