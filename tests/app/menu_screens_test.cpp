// The menu screens as the content builds them: a dialog's parts slide in with it, and the
// screens lay out cleanly at 4:3, ultra-wide and portrait (nothing cut off, nothing over another,
// nothing under a banner along the top).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Wiring.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/core/Viewport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/flow/SettingsScreen.h"

namespace {

using engine::SceneObject;

class MenuScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        triad::RegisterAllTypes(triad::ContentPaths::BuiltIn());
        engine::Settings::Load(triad::ContentPaths::BuiltIn().settings());
        rt = std::make_unique<engine::Runtime>();
        engine::PrefsStore::Clear();
        engine::PrefsStore::Write("Policy", 1);  // past the first start's privacy panel
        triad::InstallSubsystems(*rt, true, triad::ContentPaths::BuiltIn());
    }
    void TearDown() override {
        rt.reset();
        engine::Viewport::width = 1280;
        engine::Viewport::height = 720;
        engine::Viewport::topInset = 0;
    }
    static SceneObject* At(const std::string& path) {
        SceneObject* go = SceneObject::FindByPath(path);
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    /// Where it shows on screen: a text's rectangle shrunk to its words (centred, as the menus
    /// align their titles), anything else its whole rectangle.
    static engine::Rect ScreenRect(const std::string& path) {
        SceneObject* go = At(path);
        if (!go) return {};
        auto* rect = go->Get<engine::UiRect>();
        engine::Rect r = rect->GetScreenRect();
        if (auto* text = go->Get<engine::Text>()) {
            const engine::Rect own = rect->rect();
            const engine::TextLayout& l = text->Layout(own);
            const float sx = r.width / own.width, sy = r.height / own.height;
            const engine::Vector2 c = r.center();
            r = engine::Rect(c.x - l.width * sx / 2, c.y - l.height * sy / 2, l.width * sx, l.height * sy);
        }
        return r;
    }
    std::unique_ptr<engine::Runtime> rt;
};

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.xMin() < b.xMax() - 0.5f && b.xMin() < a.xMax() - 0.5f && a.yMin() < b.yMax() - 0.5f &&
           b.yMin() < a.yMax() - 0.5f;
}

// Mid-slide, the exit dialog's heading and buttons stand where their window is, not at their
// final place; its backdrop covers the screen from the first frame.
TEST_F(MenuScreensTest, DialogPartsSlideInWithTheirWindow) {
    rt->LoadSceneNow("0_MainMenu");
    rt->Frame();
    SceneObject* dialog = At("/Canvas/Dailog");
    ASSERT_NE(dialog, nullptr);
    auto centreY = [](const std::string& p) { return ScreenRect(p).center().y; };
    const std::vector<std::string> parts{"/Canvas/Dailog/Heading", "/Canvas/Dailog/Yes", "/Canvas/Dailog/No"};
    dialog->Activate(true);
    rt->RunFor(3);
    const float windowRest = centreY("/Canvas/Dailog/Window");
    std::vector<float> rest;
    for (const auto& p : parts) rest.push_back(centreY(p));
    dialog->Activate(false);
    dialog->Activate(true);
    rt->RunFrames(4);
    const float lift = centreY("/Canvas/Dailog/Window") - windowRest;
    EXPECT_GT(lift, 100) << "the window is still on its way in";
    for (std::size_t i = 0; i < parts.size(); ++i)
        EXPECT_NEAR(centreY(parts[i]) - rest[i], lift, 0.5f) << parts[i] << " stands apart from its window";
    auto hit = engine::EventSystem::current()->Raycast({640, 5});
    ASSERT_TRUE(hit.isValid());
    EXPECT_EQ(hit.sceneObject->Path(), "/Canvas/Dailog/Backdrop") << "the screen under the dialog is covered";
}

// The cases a walk through the screens found: the level panel cut off at 4:3, the subtitle behind
// the panel and START over it at ultra-wide, the page arrows over the mode cards in portrait, and
// a banner over the back button and the title.
TEST_F(MenuScreensTest, ScreensLayOutCleanlyAtThreeAspects) {
    struct Scene {
        const char* name;
        std::vector<const char*> onScreen;
        std::vector<std::pair<const char*, const char*>> apart;
    };
    const std::vector<Scene> scenes{
        {"2_LevelSelection",
         {"/Canvas/Backing", "/Canvas/Back", "/Canvas/Start", "/Canvas/Header/Title", "/Canvas/Header/Subtitle",
          "/Canvas/SniperLevels/Grid/Level1", "/Canvas/SniperLevels/Grid/Level5"},
         {{"/Canvas/Header/Subtitle", "/Canvas/Backing"},
          {"/Canvas/Start", "/Canvas/Backing"},
          {"/Canvas/Back", "/Canvas/Header/Title"},
          {"/Canvas/Back", "/Canvas/Backing"}}},
        {"1_ModeSelection",
         {"/Canvas/Left", "/Canvas/Right", "/Canvas/Back", "/Canvas/Select", "/Canvas/Modes/Page1/Sniper",
          "/Canvas/Modes/Page1/Infantry"},
         {{"/Canvas/Left", "/Canvas/Modes/Page1/Sniper"},
          {"/Canvas/Right", "/Canvas/Modes/Page1/Infantry"},
          {"/Canvas/Select", "/Canvas/Modes/Page1/Sniper"},
          {"/Canvas/Back", "/Canvas/Header/Title"}}},
        {"0_MainMenu",
         {"/Canvas/Menu/Title", "/Canvas/Menu/Play", "/Canvas/Menu/Exit", "/Canvas/Menu/Sound", "/Canvas/Menu/Privacy"},
         {{"/Canvas/Menu/Exit", "/Canvas/Menu/Title"}, {"/Canvas/Menu/Play", "/Canvas/Menu/Privacy"}}},
    };
    struct Size {
        int w, h;
    };
    const float banner = 50;  // a smart banner along the top, in pixels
    for (Size size : {Size{960, 720}, Size{1280, 480}, Size{540, 680}}) {
        engine::Viewport::width = size.w;
        engine::Viewport::height = size.h;
        engine::Viewport::topInset = banner;
        for (const Scene& s : scenes) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
            rt->LoadSceneNow(s.name);
            rt->Frame();
            for (const char* p : s.onScreen) {
                engine::Rect r = ScreenRect(p);
                EXPECT_GE(r.xMin(), -0.5f) << p;
                EXPECT_LE(r.xMax(), float(size.w) + 0.5f) << p;
                EXPECT_GE(r.yMin(), -0.5f) << p;
                EXPECT_LE(r.yMax(), float(size.h) - banner + 0.5f) << p << " is under the banner";
            }
            for (auto [a, b] : s.apart) EXPECT_FALSE(Overlap(ScreenRect(a), ScreenRect(b))) << a << " over " << b;
        }
    }
}

// The settings screen's RESET and BACK stand apart, with a gap between them, on every page and
// touch preview, clear of the page's rows and of the message line.
TEST_F(MenuScreensTest, SettingsButtonsStandApartOnEveryPage) {
    constexpr float kGap = 12;  // pixels between the two buttons at the reference size
    rt->LoadSceneNow("0_MainMenu");
    rt->Frame();
    auto* screen = At("/Canvas/Settings")->Get<triad::SettingsScreen>();
    ASSERT_NE(screen, nullptr);
    screen->BtnOpen();
    const std::string panel = "/Canvas/Settings/Screen/Panel/";
    for (int page = 0; page < triad::SettingsScreen::PageCount; ++page)
        for (int mode = 1; mode <= (page == triad::SettingsScreen::Touch ? 3 : 1); ++mode) {
            SCOPED_TRACE("page " + std::to_string(page) + " mode " + std::to_string(mode));
            screen->BtnTab(page);
            if (page == triad::SettingsScreen::Touch) screen->BtnTouchMode(mode);
            rt->Frame();
            const engine::Rect reset = ScreenRect(panel + "Reset"), back = ScreenRect(panel + "Back");
            EXPECT_GE(back.xMin() - reset.xMax(), kGap) << "RESET and BACK touch";
            std::vector<engine::Rect> others;
            for (engine::Transform* row : At(panel + "Rows")->transform()->children())
                if (row->sceneObject()->active()) others.push_back(row->Get<engine::UiRect>()->GetScreenRect());
            if (At(panel + "TouchEditor")->active())
                for (const char* part : {"Preview", "TouchRows", "Mode1", "Mode3"})
                    others.push_back(At(panel + "TouchEditor/" + part)->Get<engine::UiRect>()->GetScreenRect());
            SceneObject* message = At(panel + "Message");
            if (!message->Get<engine::Text>()->text.empty()) others.push_back(ScreenRect(panel + "Message"));
            ASSERT_FALSE(others.empty());
            for (const engine::Rect& r : others) {
                EXPECT_FALSE(Overlap(r, reset)) << "RESET over a part of the page";
                EXPECT_FALSE(Overlap(r, back)) << "BACK over a part of the page";
            }
        }
}

// Every label of the pause and result popups fits inside its button ("Resume" did not).
TEST_F(MenuScreensTest, PopupLabelsFitTheirButtons) {
    rt->LoadSceneNow("InfantoryMode");
    SceneObject* popups = At("/GamePlay/Canvas/Popups");
    ASSERT_NE(popups, nullptr);
    int checked = 0;
    std::vector<SceneObject*> todo{popups};
    while (!todo.empty()) {
        SceneObject* go = todo.back();
        todo.pop_back();
        for (engine::Transform* t : go->transform()->children()) todo.push_back(t->sceneObject());
        if (!go->Get<engine::Button>()) continue;
        // Labels sit inside their button's rectangle; the text must fit the label's width.
        for (auto* text : go->AllInChildren<engine::Text>(true)) {
            const engine::Rect own = text->Get<engine::UiRect>()->rect();
            EXPECT_LE(text->Layout(own).width, own.width + 0.5f) << text->Path() << " \"" << text->text << "\"";
            ++checked;
        }
    }
    EXPECT_GT(checked, 10);
}

}  // namespace
