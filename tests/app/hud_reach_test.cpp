// Every HUD control of the shipped gameplay scenes can be pressed where it is drawn: for each mode,
// level 1 to 5 and each HUD state (the start, each tutorial step, zoomed or the gunner's view, each
// popup open), the pointer at the centre of every active, interactable button, on-screen button
// and joystick reaches that control (the topmost raycast target there is it or a part of it), so
// no look pad, hint or other control lies over it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ShippedScene.h"
#include "engine/core/Runtime.h"
#include "engine/input/Controls.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/flow/GamePlayScript.h"
#include "packages/controls/Controls.h"

namespace hud_reach {
namespace {

using engine::SceneObject;

/// A control a touch presses: a UI button (interactable), an on-screen button or a joystick.
bool IsPressable(const SceneObject* go) {
    if (const auto* b = go->Get<engine::Button>(); b && b->activeAndEnabled() && b->IsInteractable()) return true;
    for (const auto& c : go->components()) {
        if (!c->activeAndEnabled()) continue;
        if (dynamic_cast<const controls::ButtonHandler*>(c.get()) || dynamic_cast<const controls::Joystick*>(c.get()))
            return true;
    }
    return false;
}

/// Drawn now: active, on an enabled canvas, with an area on the screen.
bool Drawn(SceneObject* go) {
    if (!go->active()) return false;
    engine::UiFrame f;
    if (!engine::ComputeFrame(*go, f) || !f.canvas || !f.canvas->activeAndEnabled()) return false;
    return f.rect.width > 1 && f.rect.height > 1 && std::abs(glm::determinant(f.toScreen)) > 1e-6f;
}

void CollectPressable(SceneObject* root, std::vector<SceneObject*>& out) {
    if (!root || !root->active()) return;
    if (IsPressable(root) && Drawn(root)) out.push_back(root);
    for (const engine::Transform* t : root->transform()->children()) CollectPressable(t->sceneObject(), out);
}

struct ModeCase {
    const char* scene;
    int mode;
    const char* levelKey;
};

class HudReachTest : public ::testing::TestWithParam<std::tuple<ModeCase, int>> {
protected:
    void SetUp() override {
        const auto& [m, level] = GetParam();
        rt = test_support::LoadShippedScene(m.scene, m.mode, {{m.levelKey, level}});
        rt->RunFor(6);  // past the level's fade-in
    }
    void TearDown() override { test_support::EndShippedScene(rt); }

    /// Every pressable control under `roots` (every screen canvas when empty) is reached at its
    /// centre; `state` names the HUD state in the failures. Returns how many were checked.
    int ExpectReachable(const std::string& state, std::vector<SceneObject*> roots = {}) {
        rt->RunFrames(2);  // the UI lays out what the state changed
        if (roots.empty())
            for (engine::Canvas* c : engine::Canvas::ScreenCanvases()) roots.push_back(c->sceneObject());
        std::vector<SceneObject*> controls;
        for (SceneObject* r : roots) CollectPressable(r, controls);
        auto* events = engine::EventSystem::current();
        for (SceneObject* go : controls) {
            engine::Vector2 centre;
            engine::UiResult r = events->ScriptTarget(go->Path(), centre);
            EXPECT_TRUE(r.ok) << state << ": " << r.reason;
        }
        return int(controls.size());
    }

    void TapButton(const char* name) {
        engine::Controls::ScriptButton(name, true);
        rt->RunFrames(2);
        engine::Controls::ScriptButton(name, false);
        rt->RunFor(0.5);
    }

    std::unique_ptr<engine::Runtime> rt;
};

TEST_P(HudReachTest, EveryControlIsPressedWhereItIsDrawn) {
    const auto& [m, level] = GetParam();
    auto* play = triad::GamePlayScript::Static.get();
    ASSERT_NE(play, nullptr);

    // Sniper level 1 opens with its story dialog over the film, then the film with its Skip.
    if (m.mode == 1 && level == 1) {
        SceneObject* story = SceneObject::FindByPath("/GamePlay/StoryCanvas/Story1");
        ASSERT_TRUE(story && story->active());
        EXPECT_GE(ExpectReachable("the story", {story}), 1);
        play->BtnOk();
        rt->RunFor(1);
        SceneObject* skip = SceneObject::FindByPath("/GamePlay/CutSceneCanvas/Skip");
        ASSERT_TRUE(skip && skip->active());
        EXPECT_EQ(ExpectReachable("the cut scene"), 1) << "only Skip is offered during the film";
        skip->Get<engine::Button>()->Press();
        rt->RunFor(6);
    }
    EXPECT_GE(ExpectReachable("the start"), 2);

    // The tank's first level teaches one step at a time over its HUD.
    if (m.mode == 3 && level == 1)
        if (SceneObject* texts = SceneObject::FindByPath("/GamePlay/Canvas/TankTutorialTexts");
            texts && texts->active()) {
            std::vector<SceneObject*> steps;
            for (const engine::Transform* t : texts->transform()->children()) steps.push_back(t->sceneObject());
            std::vector<bool> was;
            for (SceneObject* s : steps) was.push_back(s->ownActive());
            for (SceneObject* step : steps) {
                for (SceneObject* s : steps) s->Activate(s == step || s->name() == "Training");
                ExpectReachable("tutorial step " + step->name());
            }
            for (std::size_t i = 0; i < steps.size(); ++i) steps[i]->Activate(was[i]);
        }

    // The scope (sniper), the aimed rifle (infantry) or the gunner's view (tank), and back.
    TapButton("Fire2");
    ExpectReachable(m.mode == 3 ? "the gunner view" : "zoomed");
    TapButton("Fire2");

    for (std::size_t i = 0; i < play->popups.size(); ++i) {
        SceneObject* popup = play->popups[i].get();
        if (!popup) continue;
        popup->Activate(true);
        rt->RunFor(1);  // past its opening animation
        ExpectReachable("the popup " + popup->name(), {popup});
        popup->Activate(false);
    }
}

const ModeCase kModes[] = {{"SniperMode", 1, "SniperlevelConditions"},
                           {"InfantoryMode", 2, "InfantorylevelConditions"},
                           {"TankMode", 3, "TanklevelConditions"}};

INSTANTIATE_TEST_SUITE_P(Shipped, HudReachTest, ::testing::Combine(::testing::ValuesIn(kModes), ::testing::Range(1, 6)),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).scene) + "_level" +
                                    std::to_string(std::get<1>(p.param));
                         });

}  // namespace
}  // namespace hud_reach
