#pragma once
// The player's settings: every option of the settings screen (controls, key bindings, touch
// layout, sound, display) defined on the run's options with its default and range, and applied
// to the input layer, the on-screen controls and the audio at once whenever one changes. The
// window applies the display options itself (app/Windowed.cpp), the renderer reads shadows and
// resolution scale. None of this touches the progress keys: options keep keys of their own.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace triad {

/// One action the player can put on other keys and pad buttons.
struct BindAction {
    std::string id;     ///< option path part: "controls.bind.<id>.key1"
    std::string label;  ///< what the settings screen shows
    /// The input definitions' buttons and axes it drives, with the side ("Vertical", true).
    std::vector<std::pair<std::string, bool>> targets;
    /// A key the game reads directly instead (P for pause); None for named inputs.
    engine::KeyCode directKey = engine::KeyCode::None;
    /// A pad button the game reads directly (Start for pause); Count for none.
    engine::GamepadButton directPad = engine::GamepadButton::Count;
    int keySlots = 2, padSlots = 2;  ///< how many keys and pad buttons it takes
};

/// The actions of the three modes, in the order the settings screen lists them.
const std::vector<BindAction>& BindActions();
/// "controls.bind.<id>.key1" / ".key2" / ".pad1" / ".pad2".
std::string BindPath(const BindAction& action, bool pad, int slot);

/// What a touch player presses in play, per mode, that the touch layout places: the layout id its
/// HUD element's TouchLayout carries, what the editor calls it, and where the shipped HUD has it
/// (the editor's preview draws it there).
struct TouchControl {
    std::string id;                ///< "<mode>.<control>": "sniper.zoom"
    std::string label;             ///< "Zoom"
    int mode = 1;                  ///< 1 sniper, 2 infantry, 3 tank (GameManager's Mode)
    engine::Vector2 centre{0, 0};  ///< on the 1280x720 reference HUD, from its bottom-left
    float size = 100;              ///< its width and height there
    engine::Color color{1, 1, 1, 1};
};
const std::vector<TouchControl>& TouchControls();
/// The one with layout id `id`, or nullptr.
const TouchControl* FindTouchControl(std::string_view id);
/// "Sniper", "Infantry", "Tank" for modes 1..3.
const char* ModeName(int mode);

/// The on-foot and tank views' field of view, degrees, by default: what the shipped scenes' cameras
/// set. The sniper scope and the tank gunner's sight keep their own.
constexpr double kDefaultFieldOfView = 60;
/// The player's field of view for the on-foot and tank views ("display.fieldOfView"), degrees.
float ViewFieldOfView();

/// Defines every option and applies them; from then on each change applies at once. Call once a
/// run has its input definitions and services (InstallSubsystems).
void InstallGameSettings();

/// Puts `slot` (1 or 2) of the action's keys (or pad buttons) on the key (or button) named
/// `name` ("None" clears it). Returns an empty string when done, else why it was refused (the
/// name is another action's, or kept for the menus and window); nothing changes then.
std::string Bind(const BindAction& action, bool pad, int slot, std::string_view name);
/// Every binding back to the input definitions' keys and buttons.
void ResetBindings();
/// Every option whose path starts with `prefix` back to its file or default value.
void ResetOptions(std::string_view prefix);

}  // namespace triad
