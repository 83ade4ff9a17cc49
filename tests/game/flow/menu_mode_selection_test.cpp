// Mode selection: the highlight follows the shared Mode, the pages and their arrow buttons, the
// select step (the only writer of Mode, its event id, the background load and its progress bar)
// and the back key.

#include "game/flow/ModeSelection.h"

#include "tests/game/flow/menu_test_fixture.h"

namespace {

using engine::SceneObject;
using triad::GameManager;
using triad::ModeSelection;

class ModeSelectionTest : public menu_test::MenuTest {
protected:
    // Sets up the state that belongs to the first page: page 1 shown, left arrow off, right arrow
    // on. `bar` keeps the Image itself, as `filling` holds only its object.
    ModeSelection* Screen() {
        Music();
        auto* m = Make("ModeSelection")->Add<ModeSelection>();
        m->modes = {Make("Page1"), Make("Page2", false)};
        m->outlines = MakeMany("Outline", 3);
        m->loadingMenu = Make("Loading", false);
        bar = FillImage("Filling");
        m->filling = bar->sceneObject();
        m->left = Make("Left");
        m->right = Make("Right");
        m->left->Add<engine::Button>()->interactable = false;
        m->right->Add<engine::Button>();
        m->click = Click();
        return m;
    }
    static std::vector<bool> Shown(const engine::Array<engine::Ref<SceneObject>>& list) {
        std::vector<bool> out;
        for (auto& o : list) out.push_back(o->ownActive());
        return out;
    }
    engine::Image* bar = nullptr;
};

TEST_F(ModeSelectionTest, TheHighlightFollowsTheModeChosenLast) {
    struct Case {
        int mode;
        std::vector<bool> outlines;
    };
    // Only the chosen outline is switched on; one the scene data shows stays shown.
    for (const Case& c : {Case{1, {true, false, true}}, Case{3, {false, false, true}}}) {
        SCOPED_TRACE(c.mode);
        rt->NewEmptyScene("Modes");
        // Mode and the clock are set before the frame that reads them. The zero scale makes the
        // later 1 proof that the screen set it.
        GameManager::Instance().Mode = c.mode;
        engine::Clock::scale = 0;
        ModeSelection* m = Screen();
        m->outlines[2]->Activate(true);
        rt->Frame();
        EXPECT_EQ(m->levelNum, c.mode);
        EXPECT_EQ(Shown(m->outlines), c.outlines);
        EXPECT_EQ(engine::Clock::scale, 1);
    }
}

TEST_F(ModeSelectionTest, ModeButtonsMoveTheOutlineAndRefuseUnknownModes) {
    ModeSelection* m = Screen();
    rt->Frame();
    // Moves levelNum and the outline only. The shared Mode keeps its starting 1 until BtnSelect
    // stores the choice.
    m->BtnMode(2);
    EXPECT_EQ(m->levelNum, 2);
    EXPECT_EQ(Shown(m->outlines), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(GameManager::Instance().Mode, 1) << "only select writes the mode";
    // With three modes, 0 and 4 are the nearest values outside the range. A refused one must leave
    // both levelNum and the outline as they were.
    for (int bad : {0, 4, -1}) {
        m->BtnMode(bad);
        EXPECT_EQ(m->levelNum, 2);
        EXPECT_EQ(Shown(m->outlines), (std::vector<bool>{false, true, false}));
    }
    EXPECT_TRUE(cap.Contains("is not a mode"));
}

TEST_F(ModeSelectionTest, ArrowsFlipThePagesAndSwitchOffTheirOwnButton) {
    ModeSelection* m = Screen();
    rt->Frame();
    // Page 2 is the last one, so its own arrow goes off and the left one comes on; BtnLeft mirrors
    // this and ends in the starting state.
    m->BtnRight();
    EXPECT_EQ(Shown(m->modes), (std::vector<bool>{false, true}));
    EXPECT_TRUE(m->left->Get<engine::Button>()->interactable);
    EXPECT_FALSE(m->right->Get<engine::Button>()->interactable);
    m->BtnLeft();
    EXPECT_EQ(Shown(m->modes), (std::vector<bool>{true, false}));
    EXPECT_FALSE(m->left->Get<engine::Button>()->interactable);
    EXPECT_TRUE(m->right->Get<engine::Button>()->interactable);
}

TEST_F(ModeSelectionTest, SelectStoresTheModeAndLoadsLevelSelectionBehindTheBar) {
    // Four slices keep the load going over several frames, so the bar can be read between them.
    scenes->steps = 4;
    ModeSelection* m = Screen();
    rt->Frame();
    m->BtnMode(2);
    m->BtnSelect();
    m->BtnSelect();  // a second tap while loading changes nothing
    EXPECT_EQ(GameManager::Instance().Mode, 2);
    EXPECT_TRUE(m->loadingMenu->ownActive());
    EXPECT_EQ(designs, (std::vector<std::string>{"ModeSelection:ModeSelected 2:1"}));

    // The builder does a quarter a frame: progress 0.225, 0.45, 0.675, then the switch.
    std::vector<float> fills;
    // `m` and `bar` die with the old scene when the load completes, so the bar may be read only
    // while this Ref holds.
    engine::Ref<ModeSelection> alive = m;
    for (int i = 0; i < 4 && alive; ++i) {
        rt->Frame();
        if (alive) fills.push_back(bar->fillAmount);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"2_LevelSelection"}));
    // The fourth frame switches the scene and leaves nothing to read. The bar runs one frame
    // behind the builder: it shows 0.1, 0.325 and 0.55, and the progress of 0.675 never reaches
    // it.
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_FLOAT_EQ(fills[0], 0.1f) << "the frame the load starts shows progress 0 + 0.1";
    EXPECT_FLOAT_EQ(fills[1], 0.225f + 0.1f);
    EXPECT_FLOAT_EQ(fills[2], 0.45f + 0.1f);
    EXPECT_FALSE(alive) << "the new scene replaced this one when the load completed";
}

TEST_F(ModeSelectionTest, BackKeyLoadsTheMainMenu) {
    Screen();
    rt->Frame();
    // The key has to be down before the frame that polls it. It is released at the end because
    // Hold leaves it down until told otherwise.
    Hold("Escape", true);
    rt->Frame();
    EXPECT_EQ(opened, (std::vector<std::string>{"0_MainMenu"}));
    Hold("Escape", false);
}

TEST_F(ModeSelectionTest, QuitSendsQuitGame) {
    Screen();
    rt->Frame();
    rt->Quit();
    EXPECT_EQ(designs, (std::vector<std::string>{"ModeSelection:QuitGame:1"}));
}

}  // namespace
