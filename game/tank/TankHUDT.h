#pragma once
// The tank HUD: hit points, ammunition or reload percent, score, the selected weapon and the
// in-game menu; the reload
// ring of the player's weapons; and the tutorial's swipe step on the turret swipe area.

#include "engine/core/Behaviour.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "packages/weapons/WeaponLauncher.h"

namespace triad {

class TankController;

class TankHUDT : public engine::Behaviour {
    TRIAD_COMPONENT(TankHUDT, engine::Behaviour)

public:
    static void Describe(engine::Describer<TankHUDT>& d);

    engine::Ref<triad::TankController> TankController;  ///< looked up on the first frame
    engine::Ref<engine::Text> HPText;
    engine::Ref<engine::Text> AmmoText;
    engine::Ref<engine::Text> ScoreText;
    engine::Ref<engine::Text> WeaponText;  ///< the selected weapon's name ("CANNON"), under its ammunition
    engine::Ref<engine::SceneObject> GameMenu;

    /// Shows or hides the in-game menu; the cursor is free while it shows.
    void ShowMenu(bool active);

    void OnFirstFrame() override;
    void OnFrame() override;
};

class ReloadingTankMissile : public engine::Behaviour {
    TRIAD_COMPONENT(ReloadingTankMissile, engine::Behaviour)

public:
    static void Describe(engine::Describer<ReloadingTankMissile>& d);

    static inline engine::Ref<ReloadingTankMissile> Static;
    engine::Ref<engine::SceneObject> filling;      ///< carries the filled ring image
    engine::Ref<engine::SceneObject> loadingText;  ///< shown while reloading

    /// The player weapons' layer: only their reloads are shown.
    static constexpr int kPlayerWeaponLayer = 13;
    /// What a launcher's reload does to the ring (the weapon package's reload observer).
    static void OnReload(weapons::WeaponLauncher& launcher, weapons::ReloadPhase phase);

    void OnCreate() override;
    bool WantsUpdates() const override { return false; }
};

class CheckSwipe : public engine::Behaviour, public engine::DragTarget {
    TRIAD_COMPONENT(CheckSwipe, engine::Behaviour)

public:
    void OnDrag(engine::PointerEvent& eventData) override;

    engine::Routine FireStep();

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    /// Counts the swipe when this is the first tank level's tutorial.
    void MarkSwiped();
    static constexpr float kTurnedAxis = 0.1f;  ///< look input that turns the turret, -1..1
    bool once = false;
    bool swiped =
        false;  ///< a drag reached this pad (or the look input turned the turret) during this level's tutorial
};

}  // namespace triad
