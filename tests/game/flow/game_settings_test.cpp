#include "game/flow/GameSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Options.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/input/Controls.h"
#include "packages/controls/OnScreenInput.h"
#include "support/LogWatch.h"

namespace {

using engine::Controls;
using engine::KeyCode;
using engine::Options;

// Throws on an unknown id, so a mistyped action stops the test with its name in the message
// instead of dereferencing the end iterator.
const triad::BindAction& Action(const std::string& id) {
    const auto& all = triad::BindActions();
    auto it = std::find_if(all.begin(), all.end(), [&](const triad::BindAction& a) { return a.id == id; });
    if (it == all.end()) throw std::runtime_error("no action " + id);
    return *it;
}

// A run with the shipped input definitions and the on-screen controls, its settings installed
// over an empty store.
class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PrefsStore::Clear();
        engine::Settings::Set(nlohmann::json::object());
        StartRun();
    }
    void TearDown() override {
        rt.reset();
        engine::PrefsStore::Clear();
    }
    void StartRun() {
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        rt->AddSubsystem(std::make_unique<engine::InputSystem>(std::string(TRIAD_CONTENT_DIR) + "/input/axes.json"));
        controls = rt->AddSubsystem(std::make_unique<controls::ControlsSystem>());
        rt->NewEmptyScene();
        triad::InstallGameSettings();
        rt->Frame();  // the scene becomes active
    }
    /// Presses `key` for a frame (after a frame that lets the previous tap go).
    void Tap(const char* key) {
        rt->Frame();
        Controls::ScriptKey(key, true);
        rt->Frame();
        Controls::ScriptKey(key, false);
    }
    std::unique_ptr<engine::Runtime> rt;
    controls::ControlsSystem* controls = nullptr;
};

TEST_F(GameSettingsTest, TwoActionsOnOneKeyAreRefusedWithAMessage) {
    struct Case {
        const char* action;
        bool pad;
        int slot;
        const char* name;
        const char* message;
    } cases[] = {
        {"fire", false, 2, "G", "G is already used by Grenade"},
        {"pause", false, 1, "W", "W is already used by Move forward"},
        {"grenade", false, 2, "G", "G is already on Grenade"},
        {"fire", true, 2, "LeftShoulder", "LeftShoulder is already used by Switch weapon"},
        {"fire", false, 2, "Escape", "Escape is kept for the menus and the window"},
        {"fire", false, 2, "Banana", "Banana cannot be bound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const triad::BindAction& a = Action(c.action);
        const std::string path = triad::BindPath(a, c.pad, c.slot);
        const double before = Options::Get(path);
        EXPECT_EQ(triad::Bind(a, c.pad, c.slot, c.name), c.message);
        EXPECT_EQ(Options::Get(path), before);
        EXPECT_FALSE(engine::PrefsStore::Has(Options::PrefsKey(path)));
    }
    // Freed first, the key can move.
    EXPECT_EQ(triad::Bind(Action("grenade"), false, 1, "H"), "");
    EXPECT_EQ(triad::Bind(Action("fire"), false, 2, "G"), "");
}

TEST_F(GameSettingsTest, AReboundKeyDrivesTheSameActionAndTheOldKeyNoLonger) {
    ASSERT_EQ(triad::Bind(Action("fire"), false, 1, "F"), "");
    Tap("Mouse0");
    EXPECT_FALSE(Controls::ButtonHeld("Fire1"));
    Tap("F");
    EXPECT_TRUE(Controls::ButtonPressed("Fire1"));

    // Both movement definitions (soldier and tank) follow one action.
    ASSERT_EQ(triad::Bind(Action("moveForward"), false, 1, "N"), "");
    Controls::ScriptKey("N", true);
    rt->Frame();
    EXPECT_FLOAT_EQ(Controls::RawAxis("Vertical"), 1);
    EXPECT_FLOAT_EQ(Controls::RawAxis("TVertical"), 1);
    Controls::ScriptKey("N", false);

    // A key the game reads directly: pause on M, P no longer pauses.
    ASSERT_EQ(triad::Bind(Action("pause"), false, 1, "M"), "");
    Tap("P");
    EXPECT_FALSE(Controls::KeyPressed(KeyCode::P));
    Tap("M");
    EXPECT_TRUE(Controls::KeyPressed(KeyCode::P));

    // The bindings survive a restart, and a reset brings the defaults back.
    StartRun();
    Tap("F");
    EXPECT_TRUE(Controls::ButtonPressed("Fire1"));
    triad::ResetBindings();
    Tap("Mouse0");
    EXPECT_TRUE(Controls::ButtonPressed("Fire1"));
    Tap("P");
    EXPECT_TRUE(Controls::KeyPressed(KeyCode::P));
    EXPECT_FALSE(engine::PrefsStore::Has(Options::PrefsKey(triad::BindPath(Action("fire"), false, 1))));
}

TEST_F(GameSettingsTest, ADamagedStoreWithTwoActionsOnOneKeyFallsBackToTheDefault) {
    // Grenade's key stored on W (Move forward's): the later slot goes back to its default.
    engine::PrefsStore::Write(Options::PrefsKey(triad::BindPath(Action("grenade"), false, 1)), int(KeyCode::W));
    {
        test_support::ExpectLog line("setting controls.bind.grenade.key1: W is also on controls.bind.moveForward.key1",
                                     engine::LogLevel::Error, 1);
        StartRun();
    }
    EXPECT_EQ(Options::GetChoiceName(triad::BindPath(Action("moveForward"), false, 1)), "W");
    EXPECT_EQ(Options::GetChoiceName(triad::BindPath(Action("grenade"), false, 1)), "G");
}

// A binding given for one run that takes another action's key settles the conflict in that run
// only: the player's saved bindings are untouched, and the next run has them back.
TEST_F(GameSettingsTest, AConflictFromTheCommandLineIsSettledForTheRunOnly) {
    const std::string grenade = Options::PrefsKey(triad::BindPath(Action("grenade"), false, 1));
    engine::PrefsStore::Write(grenade, int(KeyCode::H));  // the player's own choice
    engine::Settings::Override("controls.bind.fire.key1", "H");
    {
        test_support::ExpectLog line("setting controls.bind.grenade.key1: H is also on controls.bind.fire.key1",
                                     engine::LogLevel::Error, 1);
        StartRun();
    }
    EXPECT_EQ(Options::GetChoiceName(triad::BindPath(Action("fire"), false, 1)), "H");
    EXPECT_EQ(Options::GetChoiceName(triad::BindPath(Action("grenade"), false, 1)), "G");
    EXPECT_EQ(engine::PrefsStore::Read(grenade), int(KeyCode::H));
    engine::Settings::Set(nlohmann::json::object());
    StartRun();
    EXPECT_EQ(Options::GetChoiceName(triad::BindPath(Action("grenade"), false, 1)), "H");
}

// A layout stored when one stick placement served every mode places each mode's stick; a mode's
// own placement already stored is kept.
TEST_F(GameSettingsTest, LayoutStoredForEveryModeAtOnceMovesToEachModesControl) {
    engine::PrefsStore::Write("option.touch.joystick.x", -40);
    engine::PrefsStore::Write("option.touch.Fire2.size", 150);
    engine::PrefsStore::Write("option.touch.infantry.joystick.x", 30);
    StartRun();
    EXPECT_DOUBLE_EQ(Options::Get("touch.sniper.joystick.x"), -40);
    EXPECT_DOUBLE_EQ(Options::Get("touch.tank.stick.x"), -40);
    EXPECT_DOUBLE_EQ(Options::Get("touch.infantry.joystick.x"), 30);
    EXPECT_DOUBLE_EQ(Options::Get("touch.tank.view.size"), 1.5);
    EXPECT_FALSE(engine::PrefsStore::Has("option.touch.joystick.x"));
    EXPECT_EQ(controls->layout("tank.stick").offset, engine::Vector2(-40, 0));
}

TEST_F(GameSettingsTest, ChangesReachTheInputTheControlsAndTheAudioAtOnce) {
    ASSERT_TRUE(Options::Set("controls.lookSensitivityY", 2.5));
    ASSERT_TRUE(Options::Set("controls.invertY", 1));
    EXPECT_FLOAT_EQ(Controls::LookFactor("Camera Y"), -2.5f);
    EXPECT_FLOAT_EQ(Controls::LookFactor("TMouse Y"), -2.5f);
    ASSERT_TRUE(Options::Set("controls.joystickDeadZone", 0.3));
    EXPECT_FLOAT_EQ(controls->joystickDeadZone(), 0.3f);

    ASSERT_TRUE(Options::Set("touch.tank.view.x", -40));
    ASSERT_TRUE(Options::Set("touch.tank.view.opacity", 0.5));
    EXPECT_EQ(controls->layout("tank.view").offset, engine::Vector2(-40, 0));
    EXPECT_FLOAT_EQ(controls->layout("tank.view").opacity, 0.5f);

    ASSERT_TRUE(Options::Set("sound.music", 0.3));
    ASSERT_TRUE(Options::Set("sound.effects", 0.7));
    EXPECT_FLOAT_EQ(engine::AudioListener::musicVolume, 0.3f);
    EXPECT_FLOAT_EQ(engine::AudioListener::effectsVolume, 0.7f);

    triad::ResetOptions("sound.");
    EXPECT_FLOAT_EQ(engine::AudioListener::musicVolume, 1.f);
}

}  // namespace
