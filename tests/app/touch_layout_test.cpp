// The player's touch layout on the shipped gameplay HUDs: each mode's laid-out controls are where
// the editor's preview draws them; a layout set in a running level moves, grows and fades the
// mode's own button at once and again after a restart; the wildest layout keeps every control on
// screen at every window shape; a damaged stored value falls back with a log line.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ShippedScene.h"
#include "engine/core/Options.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "game/flow/GameSettings.h"
#include "packages/controls/Controls.h"
#include "support/LogWatch.h"

namespace {

using engine::Options;
using engine::Rect;
using engine::SceneObject;
using engine::UiRect;
using engine::Vector2;

struct LaidOutMode {
    const char* scene;
    int mode;
    const char* levelKey;
    const char* button;  ///< the mode's own button the layout test moves
};

void PrintTo(const LaidOutMode& m, std::ostream* os) { *os << m.scene; }

std::map<std::string, controls::TouchLayout*> LaidOut() {
    std::map<std::string, controls::TouchLayout*> out;
    SceneObject* root = SceneObject::FindByPath("/GamePlay");
    if (!root) return out;
    for (auto* l : root->AllInChildren<controls::TouchLayout>(true))
        if (!l->id.empty()) out[l->id] = l;
    return out;
}

Rect ScreenRect(const controls::TouchLayout* l) { return l->Get<UiRect>()->GetScreenRect(); }

class TouchLayoutTest : public ::testing::TestWithParam<LaidOutMode> {
protected:
    void StartRun(const test_support::PrefValues& extra = {}) {
        test_support::PrefValues prefs{{GetParam().levelKey, 2}};
        prefs.insert(prefs.end(), extra.begin(), extra.end());
        rt = test_support::LoadShippedScene(GetParam().scene, GetParam().mode, prefs);
        rt->RunFor(1.0);
    }
    void TearDown() override { test_support::EndShippedScene(rt); }
    std::unique_ptr<engine::Runtime> rt;
};

// The preview draws each control where the shipped HUD has it; a control added to a HUD without
// its entry (or an entry whose control went) is caught here.
TEST_P(TouchLayoutTest, EveryLaidOutControlIsWhereThePreviewDrawsIt) {
    StartRun();
    auto scene = LaidOut();
    int listed = 0;
    for (const triad::TouchControl& c : triad::TouchControls()) {
        if (c.mode != GetParam().mode) continue;
        ++listed;
        ASSERT_TRUE(scene.count(c.id)) << c.id << " is in no element of " << GetParam().scene;
        const Rect r = ScreenRect(scene[c.id]);
        EXPECT_NEAR(r.center().x, c.centre.x, 1) << c.id;
        EXPECT_NEAR(r.center().y, c.centre.y, 1) << c.id;
        EXPECT_NEAR(r.width, c.size, 1) << c.id;
    }
    EXPECT_EQ(int(scene.size()), listed) << "every laid-out element of the scene is listed for its mode";
}

TEST_P(TouchLayoutTest, ModesOwnButtonMovesGrowsAndFadesAtOnceAndAfterARestart) {
    StartRun();
    const std::string id = GetParam().button, p = "touch." + id + ".";
    auto scene = LaidOut();
    ASSERT_TRUE(scene.count(id));
    const Rect before = ScreenRect(scene[id]);
    ASSERT_TRUE(Options::Set(p + "x", -100));
    ASSERT_TRUE(Options::Set(p + "y", 40));
    ASSERT_TRUE(Options::Set(p + "size", 1.5));
    ASSERT_TRUE(Options::Set(p + "opacity", 0.4));
    auto check = [&](const char* when) {
        controls::TouchLayout* l = LaidOut()[id];
        ASSERT_NE(l, nullptr) << when;
        const Rect now = ScreenRect(l);
        EXPECT_NEAR(now.center().x, before.center().x - 100, 1) << when;
        EXPECT_NEAR(now.center().y, before.center().y + 40, 1) << when;
        EXPECT_NEAR(now.width, before.width * 1.5f, 1) << when;
        auto* group = l->Get<engine::CanvasGroup>();
        ASSERT_NE(group, nullptr) << when;
        EXPECT_FLOAT_EQ(group->alpha, 0.4f) << when;
    };
    check("at once");

    test_support::PrefValues stored;
    for (const char* k : {"x", "y", "size", "opacity"})
        stored.emplace_back("option." + p + k, engine::PrefsStore::Read("option." + p + k));
    test_support::EndShippedScene(rt);
    StartRun(stored);
    check("after a restart");
}

// Every control pushed to each corner at twice its size stays wholly on screen at each shape.
TEST_P(TouchLayoutTest, WildestLayoutKeepsEveryControlOnScreenAtEveryShape) {
    StartRun();
    const struct {
        int w, h;
    } shapes[] = {{1280, 720}, {960, 720}, {1280, 480}, {540, 680}};
    for (Vector2 corner : {Vector2{-1280, -720}, Vector2{1280, 720}, Vector2{-1280, 720}, Vector2{1280, -720}}) {
        for (const triad::TouchControl& c : triad::TouchControls()) {
            if (c.mode != GetParam().mode) continue;
            const std::string p = "touch." + c.id + ".";
            ASSERT_TRUE(Options::Set(p + "x", corner.x));
            ASSERT_TRUE(Options::Set(p + "y", corner.y));
            ASSERT_TRUE(Options::Set(p + "size", 2));
        }
        for (const auto& s : shapes) {
            engine::Viewport::width = s.w;
            engine::Viewport::height = s.h;
            for (const auto& [id, l] : LaidOut()) {
                const Rect r = ScreenRect(l);
                EXPECT_TRUE(r.xMin() >= -0.5f && r.yMin() >= -0.5f && r.xMax() <= s.w + 0.5f && r.yMax() <= s.h + 0.5f)
                    << id << " at " << s.w << "x" << s.h << " pushed to " << corner.x << "," << corner.y << ": (" << r.x
                    << ", " << r.y << " " << r.width << "x" << r.height << ")";
            }
        }
        engine::Viewport::width = 1280;
        engine::Viewport::height = 720;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TouchLayoutTest,
                         ::testing::Values(LaidOutMode{"SniperMode", 1, "SniperlevelConditions", "sniper.switch"},
                                           LaidOutMode{"InfantoryMode", 2, "InfantorylevelConditions",
                                                       "infantry.grenade"},
                                           LaidOutMode{"TankMode", 3, "TanklevelConditions", "tank.view"}),
                         [](const auto& p) { return std::string(p.param.scene); });

// A damaged store (a size of 9, a place far off) falls back to the scene's place and size, with a
// line naming the setting; the rest of the stored layout still applies.
TEST(TouchLayoutStoreTest, DamagedStoredValueFallsBackWithALogLine) {
    std::unique_ptr<engine::Runtime> rt;
    {
        test_support::ExpectLog size("setting touch.tank.arms.size: the stored value 900", engine::LogLevel::Error, 1);
        test_support::ExpectLog x("setting touch.tank.arms.x: the stored value 99999", engine::LogLevel::Error, 1);
        rt = test_support::LoadShippedScene("TankMode", 3,
                                            {{"TanklevelConditions", 2},
                                             {"option.touch.tank.arms.size", 900},
                                             {"option.touch.tank.arms.x", 99999},
                                             {"option.touch.tank.arms.opacity", 50}});
        rt->RunFor(0.5);
    }
    EXPECT_DOUBLE_EQ(Options::Get("touch.tank.arms.size"), 1);
    EXPECT_DOUBLE_EQ(Options::Get("touch.tank.arms.x"), 0);
    controls::TouchLayout* arms = LaidOut()["tank.arms"];
    ASSERT_NE(arms, nullptr);
    const Rect r = ScreenRect(arms);
    EXPECT_NEAR(r.center().x, 1130, 1);
    EXPECT_NEAR(r.width, 110, 1);
    auto* group = arms->Get<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    test_support::EndShippedScene(rt);
}

}  // namespace
