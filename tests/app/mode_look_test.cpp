// The player's look settings in each mode's own camera, in the shipped gameplay scenes: the same
// look input turns the soldier's camera (infantry, sniper) and the tank's turret by the set
// sensitivity, the other way round when inverted, and by the zoomed sensitivity in the scope and
// the gunner's view.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ShippedScene.h"
#include "app/Wiring.h"
#include "engine/core/Math.h"
#include "engine/core/Options.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"
#include "engine/render/Camera.h"
#include "game/flow/GameManager.h"
#include "game/tank/TankCamera.h"
#include "packages/shooter/Character.h"

namespace {

using engine::Options;
using engine::SceneObject;

struct Mode {
    const char* scene;
    int mode;
    const char* levelKey;
    const char* lookAxis;  ///< what the mode's camera reads (the on-screen names, which also
                           ///< answer to mouse, stick and script)
    /// The camera's heading now, degrees.
    std::function<float()> heading;
    /// Puts the view in its zoom (scope, gunner's sight) the way the game does.
    std::function<void()> zoom;
    /// The field of view of the camera the player looks through now, degrees.
    std::function<float()> viewFov;
};

float HandlerYaw() {
    auto* h = SceneObject::FindByPath("/Main Camera")->Get<shooter::CameraHandler>();
    return h ? h->yaw : 0;
}
void HandlerZoom() { SceneObject::FindByPath("/Main Camera")->Get<shooter::CameraHandler>()->Zoom(); }

float TurretYaw() {
    SceneObject* turret = SceneObject::FindByPath("/PlayerTank/Turret");
    return turret ? turret->transform()->localEulerAngles().y : 0;
}
void GunnerView() {
    auto* rig = SceneObject::FindByPath("/Main Camera")->Get<triad::TankCamera>();
    ASSERT_NE(rig, nullptr);
    while (rig->selectedCamera() != 1) rig->SwitchCameras();
}

float HandlerFov() { return SceneObject::FindByPath("/Main Camera")->Get<engine::Camera>()->fieldOfView; }
float TankFov() {
    auto* rig = SceneObject::FindByPath("/Main Camera")->Get<triad::TankCamera>();
    engine::Camera* shown = rig ? rig->Cameras[std::size_t(rig->selectedCamera())].get() : nullptr;
    return shown ? shown->fieldOfView : 0;
}

class ModeLookTest : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override {
        // Level 2 of each mode: no intro cut scene or tutorial holds the camera.
        rt = test_support::LoadShippedScene(GetParam().scene, GetParam().mode, {{GetParam().levelKey, 2}});
        rt->RunFor(1.5);
    }
    void TearDown() override { test_support::EndShippedScene(rt); }
    /// How far a small steady look input turns the view over ten frames.
    float Turn() {
        const float before = GetParam().heading();
        engine::Controls::ScriptAxis(GetParam().lookAxis, 0.05f);
        for (int i = 0; i < 10; ++i) rt->Frame();
        engine::Controls::ScriptAxis(GetParam().lookAxis, 0);
        rt->RunFrames(5);
        return engine::math::DeltaAngle(before, GetParam().heading());
    }
    std::unique_ptr<engine::Runtime> rt;
};

TEST_P(ModeLookTest, SensitivityAndInvertScaleAndSignTheTurn) {
    const float base = Turn();
    ASSERT_GT(std::fabs(base), 0.05f) << "the look input turns the view";
    ASSERT_TRUE(Options::Set("controls.lookSensitivityX", 2));
    EXPECT_NEAR(Turn(), 2 * base, std::fabs(base) * 0.05f);
    ASSERT_TRUE(Options::Set("controls.invertX", 1));
    EXPECT_NEAR(Turn(), -2 * base, std::fabs(base) * 0.05f);

    // Zoomed, the zoomed sensitivity multiplies in on top of the view's own slower turn.
    ASSERT_TRUE(Options::Set("controls.invertX", 0));
    ASSERT_TRUE(Options::Set("controls.lookSensitivityX", 1));
    GetParam().zoom();
    rt->RunFor(1);
    ASSERT_TRUE(engine::Controls::lookZoomed());
    const float zoomed = Turn();
    ASSERT_TRUE(Options::Set("controls.zoomedSensitivity", 0.5));
    EXPECT_NEAR(Turn(), 0.5f * zoomed, std::fabs(zoomed) * 0.05f);
}

// The field-of-view setting widens or narrows the on-foot and tank views at once; its default is
// what the scene's camera has, and the scope and the gunner's sight keep their own.
TEST_P(ModeLookTest, FieldOfViewSettingSetsTheViewButNotTheZoom) {
    const engine::OptionDef* def = Options::Find("display.fieldOfView");
    ASSERT_NE(def, nullptr);
    EXPECT_FLOAT_EQ(GetParam().viewFov(), float(def->defaultValue)) << "the default is the scene's own view";
    ASSERT_TRUE(Options::Set("display.fieldOfView", 85));
    rt->RunFrames(2);
    EXPECT_FLOAT_EQ(GetParam().viewFov(), 85);
    ASSERT_TRUE(Options::Set("display.fieldOfView", 45));
    rt->RunFrames(2);
    EXPECT_FLOAT_EQ(GetParam().viewFov(), 45);

    GetParam().zoom();
    rt->RunFor(1);
    const float zoomed = GetParam().viewFov();
    EXPECT_LT(zoomed, 40) << "the zoom has its own, narrower view";
    ASSERT_TRUE(Options::Set("display.fieldOfView", 95));
    rt->RunFrames(2);
    EXPECT_FLOAT_EQ(GetParam().viewFov(), zoomed) << "the setting leaves the zoom as it is";
    Options::Reset("display.fieldOfView");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeLookTest,
    ::testing::Values(Mode{"InfantoryMode", 2, "InfantorylevelConditions", "Camera X", HandlerYaw, HandlerZoom,
                           HandlerFov},
                      Mode{"SniperMode", 1, "SniperlevelConditions", "Camera X", HandlerYaw, HandlerZoom, HandlerFov},
                      Mode{"TankMode", 3, "TanklevelConditions", "TCamera X", TurretYaw, GunnerView, TankFov}),
    [](const auto& p) { return std::string(p.param.scene); });

}  // namespace
