// How the first levels open, played through the shipped scenes with a finger on the screen:
// the tank tutorial's joystick takes no touches until its drive step, and sniper level 1's
// soldiers stand still (switched off) through the story and the cut scene until play starts.

#include <gtest/gtest.h>

#include <string>

#include "ShippedScene.h"
#include "engine/core/Runtime.h"
#include "engine/input/Controls.h"
#include "engine/ui/Canvas.h"
#include "game/levels/Game_Controller.h"

namespace {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// The middle of a UI element on the screen, in pixels from the bottom-left.
Vector2 Middle(const std::string& path) {
    SceneObject* go = SceneObject::FindByPath(path);
    EXPECT_TRUE(go) << path;
    if (!go) return {0, 0};
    engine::Rect r = go->Get<engine::UiRect>()->GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// A finger pressed there and lifted one frame later.
void Tap(engine::Runtime& rt, Vector2 at) {
    engine::Controls::ScriptPointer(0, at, true);
    rt.Frame();
    engine::Controls::ScriptPointer(0, at, false);
    rt.Frame();
}

// A finger on the stick pushed forward for `seconds`; how far the player's tank went.
float Drive(engine::Runtime& rt, double seconds) {
    SceneObject* tank = triad::Game_Controller::Static->player.get();
    Vector3 from = tank->transform()->position();
    Vector2 stick = Middle("/GamePlay/Canvas/Controls/DriveStick");
    engine::Controls::ScriptPointer(0, stick, true);
    rt.Frame();
    engine::Controls::ScriptPointer(0, stick + Vector2(0, 80), true);
    rt.RunFor(seconds);
    engine::Controls::ScriptPointer(0, stick + Vector2(0, 80), false);
    rt.RunFrames(2);
    Vector3 to = tank->transform()->position();
    return glm::length(Vector3(to.x - from.x, 0, to.z - from.z));
}

TEST(LevelOpeningsTest, TankTutorialStickTakesNoTouchesBeforeTheDriveStep) {
    auto rt = test_support::LoadShippedScene("TankMode", 3, {{"TankTutorial", 0}, {"TanklevelConditions", 1}});
    // The welcome shows for 2 s, then the stick for a second before the drive hint.
    rt->RunFor(2.2);
    ASSERT_TRUE(SceneObject::FindByPath("/GamePlay/Canvas/Controls/DriveStick")->active());
    EXPECT_LT(Drive(*rt, 0.6), 0.1f) << "the tank drove before the drive step";
    rt->RunFor(0.3);
    ASSERT_TRUE(SceneObject::FindByPath("/GamePlay/Canvas/TankTutorialTexts/DriveHint")->active());
    EXPECT_GT(Drive(*rt, 1.0), 1.f) << "the stick does not drive in the drive step";
    test_support::EndShippedScene(rt);
}

TEST(LevelOpeningsTest, SniperLevelOneSoldiersWaitForPlayToStart) {
    auto rt = test_support::LoadShippedScene("SniperMode", 1, {{"SniperlevelConditions", 1}});
    SceneObject* enemies = SceneObject::FindByPath("/Level1/Enemies");
    ASSERT_TRUE(enemies);
    rt->RunFor(1);
    ASSERT_TRUE(SceneObject::FindByPath("/GamePlay/StoryCanvas/Story1")->active());
    EXPECT_FALSE(enemies->active()) << "during the story";
    Tap(*rt, Middle("/GamePlay/StoryCanvas/Story1/Panel/Ok"));
    rt->RunFor(2);
    ASSERT_TRUE(SceneObject::FindByPath("/Level1/CutScene")->active());
    EXPECT_FALSE(enemies->active()) << "during the cut scene";
    Tap(*rt, Middle("/GamePlay/CutSceneCanvas/Skip"));
    rt->RunFor(0.5);
    EXPECT_TRUE(enemies->active()) << "once play starts";
    test_support::EndShippedScene(rt);
}

}  // namespace
