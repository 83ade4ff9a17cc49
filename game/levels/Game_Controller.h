#pragma once
// The level set-up of every gameplay scene: from the mode and that mode's current level it places
// the player (and, in tank mode, the camera) at the level's start marker, activates the level's
// content, writes the level's enemy total into the shared state, starts the fade-in and the
// tutorial hint of infantry level 1, runs the tank levels' start-up and turns the sky in
// infantry mode. Its static instance is the one reference to the scene's player and camera.
//
// Every per-level array is indexed with the level number - 1; a missing entry is logged once
// and only the step that needs it is skipped.

#include <optional>

#include "engine/core/Behaviour.h"
#include "game/levels/LevelSupport.h"

namespace triad {

class Game_Controller : public engine::Behaviour {
    TRIAD_COMPONENT(Game_Controller, engine::Behaviour)

public:
    static void Describe(engine::Describer<Game_Controller>& d);

    engine::Array<engine::Ref<engine::SceneObject>> LPlay;           ///< per-level content roots
    engine::Array<engine::Ref<engine::SceneObject>> levelPositions;  ///< per-level player start markers
    engine::Array<engine::Ref<engine::SceneObject>> cameraPositons;  ///< per-level camera markers (tank mode)
    engine::Ref<engine::SceneObject> player;                         ///< the scene's player (character or tank)
    engine::Ref<engine::SceneObject> mainCamera;                     ///< the main camera rig
    engine::Array<int> TotalEnemy;                                   ///< per-level enemy totals

    /// The live instance: set on creation, never cleared.
    static engine::Ref<Game_Controller> Static;

    /// Activates the level content and runs the level check again (the cut scene's end and skip).
    void StartPlayer();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;

    /// The current level of mode `mode` (1 sniper, 2 infantry, 3 tank); none for another mode.
    static std::optional<int> CurrentLevel(int mode);

private:
    void MovePlayer(engine::SceneObject* obj, engine::Vector3 pos, engine::Vector3 rot);
    void PositonPlayer();
    void SetInitial();
    void SetTotalEnemy();
    void CheckLevel();
    engine::Routine MoveToGamePlay();

    StepGuard step_;
};

}  // namespace triad
