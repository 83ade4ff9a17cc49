// The sniper HUD: which button each weapon switch offers, the zoom-out on the way back to the
// first weapon, the 1 s button lock and its queued unlocks, and the zoom press keeping the
// scope overlay when zooming out.

#include "SniperFixture.h"

namespace sniper_test {
namespace {

class SniperControllerTest : public SniperTest {
protected:
    void SetUp() override {
        SniperTest::SetUp();
        RunTo(0.05);  // the controller's first frame
    }
};

TEST_F(SniperControllerTest, EachSwitchOffersTheOtherWeaponsButtons) {
    EXPECT_EQ(triad::SniperController::Static.get(), controller.get());
    scope->SetEnabled(true);
    GameManager& gm = GameManager::Instance();

    struct Switch {
        const char* what;
        bool zoomIn;       // the player zooms the view in before this switch
        bool staleShared;  // the shared flag reads zoomed although the view is not
        bool zoomShown, shootShown, scopeOn;
    } switches[] = {
        {"first switch: to the scoped rifle", false, false, true, false, true},
        {"second switch: back to the rifle, zoomed in", true, false, false, true, false},
        {"third switch: the scoped rifle again", false, false, true, false, false},
        {"fourth switch: back again, never zoomed", false, true, false, true, false},
    };
    double t = 0.05;
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.what);
        if (s.zoomIn) {
            handler->Zoom();
            RunTo(t += 0.05);
            ASSERT_TRUE(handler->zoomed());
            ASSERT_TRUE(gm.isZoom) << "the handler's zoom is mirrored into the shared state";
        }
        if (s.staleShared) gm.isZoom = true;
        controller->ChangeWeapon();
        EXPECT_EQ(zoomButton->ownActive(), s.zoomShown);
        EXPECT_EQ(shootButton->ownActive(), s.shootShown);
        EXPECT_EQ(scope->enabled(), s.scopeOn);
        if (s.shootShown) {
            EXPECT_FALSE(handler->isZoom) << "the way back zooms out, zoomed or not";
            EXPECT_FALSE(gm.isZoom);
        }
        for (SceneObject* b : {switchButton, shootButton, zoomButton}) EXPECT_FALSE(Usable(b)) << b->name();
        RunTo(t += 1.1);
        for (SceneObject* b : {switchButton, shootButton, zoomButton}) EXPECT_TRUE(Usable(b)) << b->name();
        EXPECT_FALSE(handler->zoomed()) << "the view follows on the next frame";
    }
}

TEST_F(SniperControllerTest, ASwitchWhileLockedFlipsAgainAndTheFirstUnlockStillComesAfterOneSecond) {
    controller->ChangeWeapon();  // t 0.05: to the scoped rifle, unlock due at 1.05
    RunTo(0.5);
    controller->ChangeWeapon();  // other input, buttons still locked: back again, unlock due at 1.5
    EXPECT_FALSE(zoomButton->ownActive());
    EXPECT_TRUE(shootButton->ownActive());
    RunTo(1.0);
    EXPECT_FALSE(Usable(switchButton));
    RunTo(1.1);
    EXPECT_TRUE(Usable(switchButton)) << "the first queued unlock is not cancelled by the second switch";
    EXPECT_TRUE(Usable(shootButton));
    EXPECT_TRUE(Usable(zoomButton));
    RunTo(1.6);
    EXPECT_TRUE(Usable(switchButton));
    EXPECT_TRUE(shootButton->ownActive()) << "an unlock never touches the active flags";
    EXPECT_FALSE(zoomButton->ownActive());
}

TEST_F(SniperControllerTest, ZoomingOutWithTheZoomPressKeepsTheOverlay) {
    controller->ChangeWeapon();
    controller->StartZoom();  // in
    EXPECT_TRUE(scope->enabled());
    EXPECT_TRUE(shootButton->ownActive());
    EXPECT_FALSE(zoomButton->ownActive());
    controller->StartZoom();  // out
    EXPECT_TRUE(zoomButton->ownActive());
    EXPECT_FALSE(shootButton->ownActive()) << "the scoped rifle fires only while zoomed in";
    EXPECT_TRUE(scope->enabled()) << "left for the switch or the bullet camera to turn off";
    controller->ChangeWeapon();  // back to the rifle: all three zoom flags clear
    EXPECT_FALSE(scope->enabled());
    controller->ChangeWeapon();
    controller->StartZoom();
    EXPECT_TRUE(scope->enabled()) << "the switch back cleared the HUD's own zoom state: this press zooms in";
}

TEST_F(SniperControllerTest, AMissingButtonIsReportedOnceAndTheRestOfTheSwitchStillRuns) {
    engine::Log::Capture cap;
    SceneObject::Destroy(shootButton);
    RunTo(0.1);
    controller->ChangeWeapon();
    handler->Zoom();
    controller->ChangeWeapon();
    EXPECT_TRUE(cap.Contains("SniperController"));
    EXPECT_FALSE(handler->isZoom) << "the zoom-out is not cut short by the missing fire button";
    EXPECT_FALSE(scope->enabled());
    RunTo(1.2);
    EXPECT_TRUE(Usable(zoomButton));
}

}  // namespace
}  // namespace sniper_test
