#pragma once
// The tank HUD: hit points, ammunition or reload percent, score and the in-game menu; the reload
// ring of the player's weapons; and the tutorial's swipe step on the turret swipe area.

#include "engine/core/MonoBehaviour.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "packages/weapons/WeaponLauncher.h"

namespace triad {

class TankController;

class TankHUDT : public engine::MonoBehaviour {
    TRIAD_COMPONENT(TankHUDT, engine::MonoBehaviour)

public:
    static void Describe(engine::Describer<TankHUDT>& d);

    engine::Ref<triad::TankController> TankController;  ///< looked up on the first frame
    engine::Ref<engine::Text> HPText;
    engine::Ref<engine::Text> AmmoText;
    engine::Ref<engine::Text> ScoreText;
    engine::Ref<engine::GameObject> GameMenu;

    /// Shows or hides the in-game menu; the cursor is free while it shows.
    void ShowMenu(bool active);

    void Start() override;
    void Update() override;
};

class ReloadingTankMissile : public engine::MonoBehaviour {
    TRIAD_COMPONENT(ReloadingTankMissile, engine::MonoBehaviour)

public:
    static void Describe(engine::Describer<ReloadingTankMissile>& d);

    static inline engine::Ref<ReloadingTankMissile> Static;
    engine::Ref<engine::GameObject> filling;      ///< carries the filled ring image
    engine::Ref<engine::GameObject> loadingText;  ///< shown while reloading

    /// The player weapons' layer: only their reloads are shown.
    static constexpr int kPlayerWeaponLayer = 13;
    /// What a launcher's reload does to the ring (the weapon package's reload observer).
    static void OnReload(weapons::WeaponLauncher& launcher, weapons::ReloadPhase phase);

    void Awake() override;
    bool WantsUpdates() const override { return false; }
};

class CheckSwipe : public engine::MonoBehaviour, public engine::IDragHandler {
    TRIAD_COMPONENT(CheckSwipe, engine::MonoBehaviour)

public:
    void OnDrag(engine::PointerEventData& eventData) override;

    engine::Routine FireStep();

    void Start() override;
    void Update() override;

private:
    bool once = false;
    bool swiped = false;  ///< a drag reached this pad during this level's tutorial
};

}  // namespace triad
