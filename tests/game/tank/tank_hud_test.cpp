// The player's side: the controller's schemes and bindings, the camera cycle with its crosshair
// and zoom overlay, the HUD's ammunition and reload text, the reload ring and the tutorial's
// swipe step.

#include "TankFixture.h"
#include "engine/render/Camera.h"
#include "game/tank/TankCamera.h"
#include "game/tank/TankHUDT.h"
#include "game/tank/TankTutorial.h"

namespace tanktest {
namespace {

using triad::TankCamera;
using triad::TankController;

// Tests call Player() to build the usual tank with its camera rig, or put together their own rig
// when the target must be found at run time. Input is scripted through engine::Controls and then
// frames are run.
class HudTest : public TankFixture {
protected:
    /// The player's tank with a gunner camera (and `extra` more cameras), the controller with the
    /// rig, the zoom overlay and the crosshair.
    void Player(int extraCameras = 0) {
        player = MakeTank("PlayerTank", {0, 0, 0}, "Player");
        SceneObject* gunner = SceneObject::Create("GunnerCam", player.gun->transform());
        // The gunner camera and its listener start off, which leaves the rig's own camera as the
        // one that is on.
        gunner->Add<engine::Camera>()->SetEnabled(false);
        gunner->Add<engine::AudioListener>()->SetEnabled(false);
        for (int i = 0; i < extraCameras; ++i)
            SceneObject::Create("Extra" + std::to_string(i), player.go()->transform())
                ->Add<engine::Camera>()
                ->SetEnabled(false);
        SceneObject* rigObj = SceneObject::Create("Rig");
        // The rig is inactive until its target, crosshair and zoom overlay are all set; its
        // start-up gathers the cameras and needs the tank by then.
        rigObj->Activate(false);
        rigObj->Add<engine::Camera>();
        rigObj->Add<engine::AudioListener>();
        rig = rigObj->Add<TankCamera>();
        controller = rigObj->Add<TankController>();
        // Set by hand, so the controller has a tank without a TankPlayer component on it. The
        // camera's Target still depends on that component.
        controller->TargetTank = player.tank;
        SceneObject* canvas = SceneObject::Create("HudCanvas");
        canvas->Add<engine::Canvas>();
        crosshair = Panel("Crosshair", canvas->transform(), true)->Get<engine::UiRect>();
        rig->crosshair = crosshair;
        zoom = Panel("Zoom", canvas->transform());
        SceneObject::Create("ZoomEffect")->Add<triad::TankZoomEffect>()->effect = zoom;
        rigObj->Activate(true);
        rt->RunFrames(1);
    }

    TankParts player;
    TankCamera* rig = nullptr;
    TankController* controller = nullptr;
    engine::UiRect* crosshair = nullptr;
    SceneObject* zoom = nullptr;
};

// The cameras stand in the order rig, gunner, extras. With one extra, four presses select the
// gunner, the extra, the rig and the gunner again; without extras, three presses select the
// gunner, the rig and the gunner.
TEST_F(HudTest, Fire2CyclesTheCamerasWithTheGunnerViewZoomedAndTheOthersSmall) {
    for (int extra : {0, 1}) {
        SCOPED_TRACE(testing::Message() << 2 + extra << " cameras");
        // Clears the rig and tank of the previous pass, whose cameras would otherwise remain in
        // the scene.
        rt->NewEmptyScene();
        Player(extra);
        ASSERT_EQ(rig->Cameras.Length(), 2 + extra);
        struct View {
            bool zoomed;
            Vector2 at;
            float scale;
        };
        std::vector<View> expected = {{true, {-2, 0}, 1}};
        if (extra) expected.push_back({false, {-2, 25}, 0.6f});
        expected.push_back({false, {-2, 25}, 0.6f});  // back to the rig
        expected.push_back({true, {-2, 0}, 1});
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Called directly in place of a Fire2 press, so no frame has to run between the steps.
            rig->SwitchCameras();
            int sel = rig->selectedCamera();
            EXPECT_EQ(zoom->ownActive(), expected[i].zoomed) << "press " << i;
            EXPECT_EQ(crosshair->offset, expected[i].at) << "press " << i;
            EXPECT_NEAR(crosshair->transform()->localScale().x, expected[i].scale, 1e-6f);
            // Exactly one camera may be on after a press, the selected one; two at once would both
            // draw the scene.
            for (int c = 0; c < rig->Cameras.Length(); ++c)
                EXPECT_EQ(rig->Cameras[std::size_t(c)]->enabled(), c == sel) << "camera " << c;
        }
        // The expected list ends on the gunner view, so its listener must be on now. The lookup
        // relies on GunnerCam being the first child of the gun.
        auto* listener = player.gun->transform()->GetChild(0)->sceneObject()->Get<engine::AudioListener>();
        EXPECT_TRUE(listener->enabled()) << "the gunner's listener follows its camera";
    }
}

TEST_F(HudTest, TheRigSwitchesItsOwnCameraOnWhenNoneIsOn) {
    Player();
    // A state that cycling doesn't produce; the rig has to recover from it within a frame or
    // nothing would be drawn.
    for (auto& c : rig->Cameras) c->SetEnabled(false);
    rt->RunFrames(1);
    EXPECT_TRUE(rig->Get<engine::Camera>()->enabled());
    EXPECT_EQ(rig->Target.get(), nullptr) << "no TankPlayer: nothing to follow";
    // IsMine is left unset: the controller already holds this tank, so the component alone is
    // enough for the rig to follow the gun.
    player.go()->Add<triad::TankPlayer>();
    rt->RunFrames(1);
    EXPECT_EQ(rig->Target.get(), player.gun);
}

TEST_F(HudTest, HoldingFire1FiresEveryFrameWithinTheFireRateAndTheDriveAxesMoveTheTank) {
    Player();
    player.launcher->FireRate = 0.25f;
    // Plenty of ammunition, so that no reload interrupts the series and the fire rate alone limits
    // the shots.
    player.launcher->Ammo = player.launcher->AmmoMax = 100;
    engine::Controls::ScriptButton("Fire1", true);
    engine::Controls::ScriptAxis("TVertical", 1);
    // Slightly more than one second, so that the shot due at 1.0 s falls inside the run.
    rt->RunFor(1.01);
    EXPECT_EQ(player.launcher->Ammo, 100 - 5);  // at 0, 0.25, 0.5, 0.75 and 1.0 s
    EXPECT_GT(player.go()->transform()->position().z, 4);
    // Paused: nothing is driven.
    engine::Clock::scale = 0;
    // Two frames with the clock stopped before the position and ammunition are sampled. Both
    // inputs stay held, so a change after this could only come from driving or firing while
    // paused.
    rt->RunFrames(2);
    float z = player.go()->transform()->position().z;
    int ammo = player.launcher->Ammo;
    rt->RunFor(0.5);
    EXPECT_EQ(player.go()->transform()->position().z, z);
    EXPECT_EQ(player.launcher->Ammo, ammo);
}

TEST_F(HudTest, KeyQSwitchesWeaponsOnlyWithTheDesktopScheme) {
    Player();
    auto* second = player.gun->Add<weapons::WeaponLauncher>();
    player.weapon->WeaponLists.push_back(second);
    for (bool mobile : {true, false}) {
        GameManager::Instance().MobileControls = mobile;
        player.weapon->CurrentWeapon = 0;
        // The key is held for one frame and released for one, so the second pass starts from a
        // fresh press.
        engine::Controls::ScriptKey("Q", true);
        rt->RunFrames(1);
        engine::Controls::ScriptKey("Q", false);
        rt->RunFrames(1);
        EXPECT_EQ(player.weapon->CurrentWeapon, mobile ? 0 : 1) << (mobile ? "touch scheme" : "desktop scheme");
    }
    // The desktop pass left weapon 1 selected; with two weapons in the list the next switch wraps
    // round to 0.
    controller->SwitchWeapon();  // the on-screen button works in either
    EXPECT_EQ(player.weapon->CurrentWeapon, 0);
}

TEST_F(HudTest, ThePlayersTankIsFoundAtRunTimeOnlyWhenItIsMine) {
    // Built without Player(), because TargetTank must start out empty for the search to have
    // something to do.
    SceneObject* rigObj = SceneObject::Create("Rig");
    rigObj->Add<engine::Camera>();
    auto* cam = rigObj->Add<TankCamera>();
    auto* tc = rigObj->Add<TankController>();
    TankParts other = MakeTank("Other", {5, 0, 0}, "Player");
    auto* tp = other.go()->Add<triad::TankPlayer>();
    // The Player tag and a TankPlayer component aren't enough: while IsMine is false the
    // controller leaves the tank alone.
    rt->RunFrames(2);
    EXPECT_EQ(tc->TargetTank.get(), nullptr);
    tp->IsMine = true;
    rt->RunFrames(1);
    EXPECT_EQ(tc->TargetTank.get(), other.tank);
    EXPECT_EQ(cam->Cameras.Length(), 1) << "the tank has no camera to add";
    // Once the tank is destroyed, the controller must read null instead of holding on to an object
    // that is gone.
    engine::Object::Destroy(other.go());
    rt->RunFrames(2);
    EXPECT_EQ(tc->TargetTank.get(), nullptr);
}

TEST_F(HudTest, TheReloadTextCountsUpFromZeroPercentNeverShowsOneHundredAndTheAmmoReturns) {
    Player();
    SceneObject* hudObj = SceneObject::Create("TankHUD");
    auto* ammoText = SceneObject::Create("Ammo", hudObj->transform())->Add<engine::Text>();
    auto* hpText = SceneObject::Create("HP", hudObj->transform())->Add<engine::Text>();
    auto* hudc = hudObj->Add<triad::TankHUDT>();
    hudc->AmmoText = ammoText;
    hudc->HPText = hpText;
    rt->RunFrames(1);
    weapons::WeaponLauncher* l = player.launcher;
    // One round in a magazine of one, so a single shot empties it and starts the reload.
    l->Ammo = l->AmmoMax = 1;
    l->ReloadTime = 1.5f;
    rt->RunFrames(1);
    EXPECT_EQ(ammoText->text, "1");
    EXPECT_EQ(hpText->text, "100");
    // Fired by the controller; the HUD updates after it (it comes later in the scene).
    engine::Controls::ScriptButton("Fire1", true);
    rt->RunFrames(1);
    engine::Controls::ScriptButton("Fire1", false);
    ASSERT_TRUE(l->Reloading);
    EXPECT_EQ(ammoText->text, "0%");
    int last = 0;
    while (l->Reloading) {
        rt->RunFrames(1);
        // In the frame that ends the reload the text is the ammunition count again, so the percent
        // checks below must not run on it.
        if (!l->Reloading) break;
        ASSERT_EQ(ammoText->text.back(), '%');
        int pct = std::stoi(ammoText->text);
        EXPECT_GE(pct, last);
        EXPECT_LT(pct, 100);
        last = pct;
    }
    // 97% of 1.5 s is about 1.46 s, so the count must run on almost to the end and not stop early,
    // though 100 is never shown.
    EXPECT_GE(last, 97);
    EXPECT_EQ(ammoText->text, "1");
}

TEST_F(HudTest, TheReloadRingShowsOnlyThePlayersWeaponsReloads) {
    SceneObject* ringObj = SceneObject::Create("Ring");
    SceneObject* filling = SceneObject::Create("Filling", ringObj->transform());
    auto* img = filling->Add<engine::Image>();
    SceneObject* text = Panel("Loading", ringObj->transform());
    auto* ring = ringObj->Add<triad::ReloadingTankMissile>();
    ring->filling = filling;
    ring->loadingText = text;
    TankParts enemy = MakeTank("Enemy");
    TankParts mine = MakeTank("Mine", {5, 0, 0}, "Player");
    // The ring tells the player's weapon by its layer; the enemy's launcher is left without it and
    // must not move the ring.
    mine.launcher->sceneObject()->SetLayer(triad::ReloadingTankMissile::kPlayerWeaponLayer);
    for (TankParts* p : {&enemy, &mine}) {
        p->launcher->Ammo = 1;
        p->launcher->AmmoMax = 1;
        p->launcher->ReloadTime = 1;
    }
    enemy.launcher->Shoot();
    // Halfway through the enemy's reload the ring still has to look idle: full, with no text.
    rt->RunFor(0.5);
    EXPECT_FALSE(text->ownActive());
    EXPECT_EQ(img->fillAmount, 1);
    mine.launcher->Shoot();
    // Checked before a frame runs, since the ring reacts during the Shoot call.
    EXPECT_TRUE(text->ownActive());
    EXPECT_NEAR(img->fillAmount, 0, 1e-6f);
    // The enemy fired half a second earlier, so its one second reload ends about now; that must
    // not disturb the player's ring at half.
    rt->RunFor(0.5);
    EXPECT_NEAR(img->fillAmount, 0.5f, 0.03f);
    rt->RunFor(0.6);
    EXPECT_EQ(img->fillAmount, 1);
    EXPECT_FALSE(text->ownActive());
    EXPECT_EQ(mine.launcher->Ammo, 1);
}

// Follows the swipe step in time: a drag completes the step on the next frame, the fire button
// appears after about 1.5 s, and the last hint and the target tank come after that, when the
// button can also be pressed.
TEST_F(HudTest, ASwipeInTheLevelOneTutorialShowsTheFireButtonAndThenTheTargetTank) {
    Gameplay();
    ProgressPrefs::SetTankCurrentLevelNumber(1);
    SceneObject* tut = SceneObject::Create("Tutorial");
    auto* tt = tut->Add<triad::TankTutorial>();
    for (int i = 0; i < 4; ++i) tt->texts.push_back(Panel("Text" + std::to_string(i), hud->transform()));
    for (int i = 0; i < 3; ++i) tt->fillings.push_back(Panel("Fill" + std::to_string(i), hud->transform()));
    tt->enemyTank = Panel("TargetTank", nullptr);
    tt->collider = Panel("DriveTrigger", nullptr, true);
    auto* swipe = gp->controls[1]->Add<triad::CheckSwipe>();
    gp->controls[2]->Activate(false);
    GameManager::Instance().isSwipe = true;  // swiped on an earlier visit this run, left before the kill
    rt->RunFrames(2);
    EXPECT_FALSE(tt->fillings[1]->ownActive()) << "this visit's swipe step waits for this visit's swipe";
    // The swipe hint is shown by hand, so that its removal by the swipe can be seen.
    tt->texts[2]->Activate(true);
    engine::PointerEvent drag;
    // An empty drag event is enough; no distance or direction is asked for.
    swipe->OnDrag(drag);
    EXPECT_TRUE(GameManager::Instance().isSwipe);
    rt->RunFrames(1);
    EXPECT_TRUE(tt->fillings[1]->ownActive());
    EXPECT_FALSE(tt->texts[2]->ownActive());
    auto* fire = gp->controls[2]->Get<engine::Button>();
    // The button is locked before it's shown, so the player can't fire until the target tank is
    // there.
    EXPECT_FALSE(fire->interactable);
    rt->RunFor(1.4);
    EXPECT_FALSE(gp->controls[2]->ownActive());
    rt->RunFor(0.2);
    EXPECT_TRUE(gp->controls[2]->ownActive());
    EXPECT_TRUE(gp->controls[2]->Get<engine::Animator>()->enabled());
    EXPECT_FALSE(tt->enemyTank->ownActive());
    // 2.6 s after the swipe in all, by which time the whole step must be over.
    rt->RunFor(1.0);
    EXPECT_TRUE(tt->texts[3]->ownActive());
    EXPECT_TRUE(fire->interactable);
    EXPECT_TRUE(tt->enemyTank->ownActive());
}

TEST_F(HudTest, ASwipeOutsideTheFirstTutorialRunChangesNothing) {
    struct Case {
        int tutorialFlag, level;
    };
    // Each case breaks one of the two conditions: level 1 with the tutorial done, then an
    // unfinished tutorial in level 2.
    for (Case c : {Case{1, 1}, Case{0, 2}}) {
        // Drops the game state, so isSwipe starts false and can't carry over from an earlier case.
        GameManager::instance.reset();
        ProgressPrefs::SetTankTutorial(c.tutorialFlag);
        ProgressPrefs::SetTankCurrentLevelNumber(c.level);
        auto* swipe = SceneObject::Create("Swipe")->Add<triad::CheckSwipe>();
        engine::PointerEvent drag;
        swipe->OnDrag(drag);
        EXPECT_FALSE(GameManager::Instance().isSwipe) << "flag " << c.tutorialFlag << " level " << c.level;
    }
}

TEST_F(HudTest, AnEarlierSwipeOfTheRunDoesNotRunTheSwipeStepInALaterTankLevel) {
    // isSwipe stays set from the first visit's tutorial; no tutorial here (level 3, or level 1
    // with the tutorial done), and nothing of a tutorial in the scene.
    for (int level : {3, 1}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        rt->NewEmptyScene();
        Gameplay();
        GameManager::Instance().isSwipe = true;
        // Level 3 gets the unfinished flag, so the level number alone has to rule the tutorial
        // out; level 1 gets the finished one.
        ProgressPrefs::SetTankTutorial(level == 1 ? 1 : 0);
        ProgressPrefs::SetTankCurrentLevelNumber(level);
        auto* swipe = gp->controls[1]->Add<triad::CheckSwipe>();
        int errors = 0;
        // Counts every log event whose level isn't info, so a warning or a missing level counts as
        // well. The step would look for tutorial objects that this scene doesn't have, and such a
        // failure would show here.
        int sink = engine::EventLog::AddSink([&](const nlohmann::json& e) {
            if (e["kind"] == "log" && e.value("level", "") != "info") ++errors;
        });
        rt->RunFrames(2);
        engine::PointerEvent drag;
        swipe->OnDrag(drag);
        // Longer than the 2.6 s in which the swipe step finishes in the test above, so its delayed
        // parts would have run too.
        rt->RunFor(3);
        // The sink holds a reference to the local errors counter and must be removed before that
        // goes out of scope.
        engine::EventLog::RemoveSink(sink);
        EXPECT_EQ(errors, 0);
        // The swipe step locks the fire button first, so a button that is still usable shows that
        // the step didn't begin.
        EXPECT_TRUE(gp->controls[2]->Get<engine::Button>()->interactable);
    }
}

}  // namespace
}  // namespace tanktest
