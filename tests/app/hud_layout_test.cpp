// The shipped gameplay HUDs and popups at the window shapes players use (the reference 16:9, 4:3,
// ultra-wide and portrait): every control and readout stays on the screen and off the others, so
// none hides or swallows the touches of another; every popup's parts stay inside its panel, apart
// from each other, and its labels fit their boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ShippedScene.h"
#include "app/Wiring.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/core/Viewport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/flow/GameManager.h"

namespace hud_layout {
namespace {

using engine::Rect;
using engine::SceneObject;
using engine::UiRect;

struct Shape {
    int w, h;
};
const Shape kShapes[] = {{1280, 720}, {960, 720}, {1280, 480}, {540, 680}};

struct Widget {
    std::string path;
    Rect rect;
};

std::string PathOf(const SceneObject* go) {
    std::string p;
    for (const engine::Transform* t = go->transform(); t; t = t->parent()) p = "/" + t->sceneObject()->name() + p;
    return p;
}

bool Overlap(const Rect& a, const Rect& b, float slack = 0.5f) {
    return a.xMin() + slack < b.xMax() && b.xMin() + slack < a.xMax() && a.yMin() + slack < b.yMax() &&
           b.yMin() + slack < a.yMax();
}

bool Inside(const Rect& inner, const Rect& outer, float slack = 0.5f) {
    return inner.xMin() + slack >= outer.xMin() && inner.yMin() + slack >= outer.yMin() &&
           inner.xMax() <= outer.xMax() + slack && inner.yMax() <= outer.yMax() + slack;
}

std::string Str(const Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + "x" +
           std::to_string(int(r.height)) + ")";
}

/// Something that shows: a rect with an image or a label of its own, switched on and not shrunk to
/// nothing (hints wait at scale 0 until they pop up).
bool Shows(const SceneObject* go) {
    if (!go->active() || !go->Get<UiRect>()) return false;
    const auto* g = go->Get<engine::Graphic>();
    if (!g || !g->enabled() || g->color.a <= 0.01f) return false;
    const Rect r = go->Get<UiRect>()->GetScreenRect();
    return r.width > 1 && r.height > 1;
}

/// Where a label's letters are drawn, on the screen: a box larger than its text may reach over
/// others, its ink may not.
Rect InkRect(const engine::Text& text) {
    const auto* rt = text.Get<UiRect>();
    const Rect local = rt->rect(), screen = rt->GetScreenRect();
    const engine::TextLayout& l = text.Layout(local);
    if (l.glyphs.empty()) return {};
    Rect ink = l.glyphs.front().rect;
    for (const auto& g : l.glyphs) {
        const float x0 = std::min(ink.xMin(), g.rect.xMin()), y0 = std::min(ink.yMin(), g.rect.yMin());
        const float x1 = std::max(ink.xMax(), g.rect.xMax()), y1 = std::max(ink.yMax(), g.rect.yMax());
        ink = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    const float sx = screen.width / local.width, sy = screen.height / local.height;
    return Rect(screen.x + (ink.x - local.x) * sx, screen.y + (ink.y - local.y) * sy, ink.width * sx, ink.height * sy);
}

/// The widgets under `parent`: its visible children, each taken whole with its parts (a bare
/// label by its ink).
void Collect(const SceneObject* parent, std::vector<Widget>& out) {
    for (const engine::Transform* t : parent->transform()->children()) {
        const SceneObject* go = t->sceneObject();
        const auto* rt = go->Get<UiRect>();
        if (!Shows(go) && go->active() && rt && rt->anchorMin == rt->anchorMax) {
            // A group of readouts placed at one point, with no backing of its own, counts by what
            // its parts show.
            std::vector<Widget> parts;
            Collect(go, parts);
            if (parts.empty()) continue;
            Rect all = parts.front().rect;
            for (const Widget& p : parts) {
                const float x0 = std::min(all.xMin(), p.rect.xMin()), y0 = std::min(all.yMin(), p.rect.yMin());
                const float x1 = std::max(all.xMax(), p.rect.xMax()), y1 = std::max(all.yMax(), p.rect.yMax());
                all = Rect(x0, y0, x1 - x0, y1 - y0);
            }
            out.push_back({PathOf(go), all});
            continue;
        }
        if (!Shows(go)) continue;
        const auto* text = go->Get<engine::Text>();
        if (text && go->transform()->childCount() == 0) out.push_back({PathOf(go), InkRect(*text)});
        else out.push_back({PathOf(go), go->Get<UiRect>()->GetScreenRect()});
    }
}

/// Labels under `root` whose text runs out of its own box.
void ExpectLabelsFit(const SceneObject* root) {
    for (const auto* text : root->AllInChildren<engine::Text>()) {
        if (!text->enabled() || text->text.empty()) continue;
        const Rect r = text->Get<UiRect>()->rect();
        const engine::TextLayout& l = text->Layout(r);
        EXPECT_LE(l.width, r.width + 0.5f)
            << PathOf(text->sceneObject()) << " \"" << text->text << "\" is wider than its box";
        EXPECT_LE(l.height, r.height + 0.5f)
            << PathOf(text->sceneObject()) << " \"" << text->text << "\" is taller than its box";
    }
}

void ExpectApart(const std::vector<Widget>& ws, const std::string& what) {
    for (size_t i = 0; i < ws.size(); ++i)
        for (size_t j = i + 1; j < ws.size(); ++j)
            // A ring drawn round a button (the reload gauge round fire) shares its centre.
            EXPECT_FALSE(Overlap(ws[i].rect, ws[j].rect) && glm::distance(ws[i].rect.center(), ws[j].rect.center()) > 1)
                << what << ": " << ws[i].path << " " << Str(ws[i].rect) << " overlaps " << ws[j].path << " "
                << Str(ws[j].rect);
}

struct Mode {
    const char* scene;
    int mode;
    const char* levelKey;
};

class HudLayoutTest : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override {
        // Level 2: no intro cut scene or tutorial stands in for the HUD.
        rt = test_support::LoadShippedScene(GetParam().scene, GetParam().mode, {{GetParam().levelKey, 2}});
        rt->RunFor(1.5);
    }
    void TearDown() override { test_support::EndShippedScene(rt); }
    std::unique_ptr<engine::Runtime> rt;
};

TEST_P(HudLayoutTest, ControlsAndReadoutsStayOnScreenAndApart) {
    SceneObject* canvas = SceneObject::FindByPath("/GamePlay/Canvas");
    ASSERT_NE(canvas, nullptr);
    // The tank's training panel shows over the controls while its first level teaches them.
    if (GetParam().mode == 3) {
        SceneObject* training = SceneObject::FindByPath("/GamePlay/Canvas/Tutorial");
        ASSERT_NE(training, nullptr);
        training->Activate(true);
        ExpectLabelsFit(training);
    }
    for (const Shape& s : kShapes) {
        engine::Viewport::width = s.w;
        engine::Viewport::height = s.h;
        const std::string shape = std::to_string(s.w) + "x" + std::to_string(s.h);
        std::vector<Widget> ws;
        Collect(canvas, ws);
        if (SceneObject* controls = SceneObject::FindByPath("/GamePlay/Canvas/Controls")) Collect(controls, ws);
        ASSERT_GE(ws.size(), 5u) << shape << ": the HUD is up";
        const Rect screen(0, 0, float(s.w), float(s.h));
        for (const Widget& w : ws)
            EXPECT_TRUE(Inside(w.rect, screen))
                << shape << ": " << w.path << " " << Str(w.rect) << " leaves the screen";
        ExpectApart(ws, shape);
    }
}

// The tank's first level teaches over the full HUD: its training panel with one step's hint, tick
// or pointer at a time.
class TankTrainingLayoutTest : public HudLayoutTest {};

TEST_P(TankTrainingLayoutTest, StepsKeepClearOfTheHud) {
    SceneObject* texts = SceneObject::FindByPath("/GamePlay/Canvas/TankTutorialTexts");
    ASSERT_NE(texts, nullptr);
    // Training hides the counter, the pause button and the map until it is done.
    for (const char* hidden : {"EnemyCounter", "Pause", "Map"})
        SceneObject::FindByPath(std::string("/GamePlay/Canvas/") + hidden)->Activate(false);
    texts->Activate(true);
    std::vector<SceneObject*> steps;
    for (const engine::Transform* t : texts->transform()->children()) {
        t->sceneObject()->Activate(false);
        if (t->sceneObject()->name() != "Training") steps.push_back(t->sceneObject());
    }
    SceneObject* training = SceneObject::FindByPath("/GamePlay/Canvas/TankTutorialTexts/Training");
    ASSERT_NE(training, nullptr);
    training->Activate(true);
    ExpectLabelsFit(texts);
    for (SceneObject* step : steps) {
        step->Activate(true);
        for (const Shape& s : kShapes) {
            engine::Viewport::width = s.w;
            engine::Viewport::height = s.h;
            const std::string shape = std::to_string(s.w) + "x" + std::to_string(s.h);
            std::vector<Widget> ws;
            Collect(SceneObject::FindByPath("/GamePlay/Canvas"), ws);
            Collect(SceneObject::FindByPath("/GamePlay/Canvas/Controls"), ws);
            Collect(texts, ws);
            ExpectApart(ws, shape);
        }
        ExpectLabelsFit(step);
        step->Activate(false);
    }
}

TEST_P(HudLayoutTest, PopupsKeepTheirPartsApartInsideThePanel) {
    std::vector<SceneObject*> all;
    for (const char* root : {"/GamePlay/Canvas/Popups", "/GamePlay/StoryCanvas"})
        if (SceneObject* go = SceneObject::FindByPath(root))
            for (const engine::Transform* t : go->transform()->children()) all.push_back(t->sceneObject());
    ASSERT_GE(all.size(), 7u);
    for (SceneObject* popup : all) {
        SCOPED_TRACE(PathOf(popup));
        popup->Activate(true);
        rt->RunFor(1.0);  // past any opening animation
        SceneObject* panel = SceneObject::FindByPath(PathOf(popup) + "/Panel");
        ASSERT_NE(panel, nullptr);
        for (const Shape& s : kShapes) {
            engine::Viewport::width = s.w;
            engine::Viewport::height = s.h;
            const std::string shape = std::to_string(s.w) + "x" + std::to_string(s.h);
            const Rect frame = panel->Get<UiRect>()->GetScreenRect();
            EXPECT_TRUE(Inside(frame, Rect(0, 0, float(s.w), float(s.h))))
                << shape << ": the panel " << Str(frame) << " leaves the screen";
            std::vector<Widget> ws;
            Collect(panel, ws);
            // The header is a band behind its title: what may not be covered is the title.
            for (Widget& w : ws)
                if (SceneObject* title = SceneObject::FindByPath(w.path + "/Title");
                    title && w.path.ends_with("/Header"))
                    w = {PathOf(title), title->Get<UiRect>()->GetScreenRect()};
            for (const Widget& w : ws)
                EXPECT_TRUE(Inside(w.rect, frame))
                    << shape << ": " << w.path << " " << Str(w.rect) << " leaves the panel " << Str(frame);
            ExpectApart(ws, shape);
            // A button's icon and label stay apart and inside it.
            for (const Widget& w : ws) {
                std::vector<Widget> parts;
                Collect(SceneObject::FindByPath(w.path), parts);
                for (const Widget& part : parts)
                    EXPECT_TRUE(Inside(part.rect, w.rect))
                        << shape << ": " << part.path << " " << Str(part.rect) << " leaves " << Str(w.rect);
                ExpectApart(parts, shape);
            }
        }
        ExpectLabelsFit(panel);
        popup->Activate(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, HudLayoutTest,
                         ::testing::Values(Mode{"SniperMode", 1, "SniperlevelConditions"},
                                           Mode{"InfantoryMode", 2, "InfantorylevelConditions"},
                                           Mode{"TankMode", 3, "TanklevelConditions"}),
                         [](const auto& p) { return std::string(p.param.scene); });
INSTANTIATE_TEST_SUITE_P(Tank, TankTrainingLayoutTest, ::testing::Values(Mode{"TankMode", 3, "TanklevelConditions"}),
                         [](const auto& p) { return std::string(p.param.scene); });

}  // namespace
}  // namespace hud_layout
