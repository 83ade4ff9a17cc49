/*
 * Defines the player's options, pushes their values into input, on-screen controls and audio, and
 * keeps those in step with later changes. Two static tables, the bindable actions and the touch
 * controls, drive the work: option paths are built from their ids, and the defining, applying and
 * checking code loops over them. InstallGameSettings defines the options first, applies each group
 * once, then adds a listener that sends a changed path to the matching Apply function. Bind and
 * the reset functions write only to Options and leave the applying to that listener. Display and
 * gameplay options are defined here but have no Apply branch.
 */
#include "game/flow/GameSettings.h"

#include <algorithm>
#include <map>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Options.h"
#include "engine/core/PrefsStore.h"
#include "engine/input/Controls.h"
#include "packages/controls/OnScreenInput.h"

namespace triad {

using engine::Controls;
using engine::GamepadButton;
using engine::KeyCode;
using engine::OptionDef;
using engine::OptionKind;
using engine::Options;

const std::vector<BindAction>& BindActions() {
    // Built once, on the first call, and constant afterwards, so references and pointers to its
    // elements stay valid. Holder returns such a pointer and Bind compares it by address. The
    // order also decides conflicts: CheckConflicts lets the earlier action keep a shared key.
    static const std::vector<BindAction> actions = [] {
        std::vector<BindAction> a;
        a.push_back({"moveForward", "Move forward", {{"Vertical", true}, {"TVertical", true}}});
        a.push_back({"moveBack", "Move back", {{"Vertical", false}, {"TVertical", false}}});
        a.push_back({"moveLeft", "Move left", {{"Horizontal", false}, {"THorizontal", false}}});
        a.push_back({"moveRight", "Move right", {{"Horizontal", true}, {"THorizontal", true}}});
        // Every look axis (on foot, the look pad's names, the tank's) turns by the same keys, so
        // each mode plays from the keyboard alone.
        auto look = [](const char* x, bool positive) {
            // look("Y", true) gives "Camera Y", "Mouse Y", "TCamera Y" and "TMouse Y", all on the
            // positive side. The space at the end of each prefix is part of the axis name.
            std::vector<std::pair<std::string, bool>> t;
            for (const char* prefix : {"Camera ", "Mouse ", "TCamera ", "TMouse "})
                t.push_back({prefix + std::string(x), positive});
            return t;
        };
        a.push_back({"lookUp", "Look up", look("Y", true)});
        a.push_back({"lookDown", "Look down", look("Y", false)});
        a.push_back({"lookLeft", "Look left", look("X", false)});
        a.push_back({"lookRight", "Look right", look("X", true)});
        a.push_back({"fire", "Fire", {{"Fire1", true}}});
        a.push_back({"aim", "Zoom / tank view", {{"Fire2", true}}});
        a.push_back({"grenade", "Grenade", {{"Grenade", true}}});
        a.push_back({"switchWeapon", "Switch weapon", {{"SwitchWeapon", true}}});
        // With no targets, this action works through its direct key: ApplyBindings remaps Q to the
        // chosen key. A remap takes a single key, hence one key slot. With padSlots at 0 no pad
        // option is defined for it, and the loops over pad slots pass it by.
        BindAction sight{"switchSight", "Sniper / tank weapon", {}, KeyCode::Q};
        sight.keySlots = 1;
        sight.padSlots = 0;
        a.push_back(sight);
        // Both a direct key and a direct pad button, so ApplyBindings makes two separate remaps,
        // each from its own single slot.
        BindAction pause{"pause", "Pause", {}, KeyCode::P, GamepadButton::Start};
        pause.keySlots = 1;
        pause.padSlots = 1;
        a.push_back(pause);
        BindAction ok{"storyOk", "Close story", {}, KeyCode::O};
        ok.keySlots = 1;
        ok.padSlots = 0;
        a.push_back(ok);
        return a;
    }();
    return actions;
}

// Slots count from 1, not 0: pad slot 2 of moveForward is "controls.bind.moveForward.pad2". The id
// is part of the path, so renaming an action gives it different options and leaves values stored
// under the old path behind.
std::string BindPath(const BindAction& action, bool pad, int slot) {
    return "controls.bind." + action.id + (pad ? ".pad" : ".key") + std::to_string(slot);
}

const std::vector<TouchControl>& TouchControls() {
    using engine::Color;
    // Colours shared by several controls; the fourth number is the opacity of the drawn control,
    // separate from the player's own "opacity" option.
    const Color stick{1, 1, 1, 0.8f}, fire{0.75f, 0.2f, 0.15f, 0.75f}, dark{0.1f, 0.1f, 0.1f, 0.55f},
        tank{0.15f, 0.18f, 0.15f, 0.85f}, pause{0.12f, 0.12f, 0.12f, 0.8f};
    // Each id becomes part of four option paths and is the name SetLayout receives, so it must
    // stay unique. Centre and size describe a square on the reference HUD: a stick at 190 with
    // size 240 covers 70 to 310 on both axes.
    static const std::vector<TouchControl> controls{
        {"sniper.joystick", "Joystick", 1, {190, 190}, 240, stick},
        {"sniper.fire", "Fire", 1, {1130, 170}, 132, dark},
        {"sniper.zoom", "Zoom", 1, {1130, 170}, 132, dark},
        {"sniper.switch", "Switch", 1, {970, 120}, 132, dark},
        {"sniper.briefing", "Brief", 1, {1114, 656}, 84, pause},
        {"sniper.pause", "Pause", 1, {1210, 656}, 84, pause},
        {"infantry.joystick", "Joystick", 2, {190, 190}, 240, stick},
        {"infantry.fire", "Fire", 2, {1130, 170}, 150, fire},
        {"infantry.grenade", "Grenade", 2, {980, 110}, 110, {0.25f, 0.35f, 0.2f, 0.8f}},
        {"infantry.pause", "Pause", 2, {1210, 656}, 84, pause},
        {"tank.stick", "Drive stick", 3, {190, 190}, 240, stick},
        {"tank.fire", "Fire", 3, {1130, 170}, 150, fire},
        {"tank.view", "View", 3, {990, 330}, 110, tank},
        {"tank.arms", "Arms", 3, {1130, 330}, 110, tank},
        {"tank.pause", "Pause", 3, {1210, 656}, 84, pause},
    };
    return controls;
}

// The pointer leads into the static table, so the caller must not free it and may keep it. Ids are
// compared exactly, including the mode prefix.
const TouchControl* FindTouchControl(std::string_view id) {
    for (const TouchControl& c : TouchControls())
        if (c.id == id) return &c;
    return nullptr;
}

const char* ModeName(int mode) {
    switch (mode) {
        case 1: return "Sniper";
        case 2: return "Infantry";
        case 3: return "Tank";
        default: return "?";
    }
}

namespace {

// Choice lists: a key's index is its KeyCode (0 is "None"), a pad button's is its number + 1.
std::vector<std::string> KeyChoices() {
    // Reserved keys stay in the list although Bind refuses them. Leaving them out would shift the
    // later entries, and KeyAt casts an index straight to a KeyCode.
    std::vector<std::string> out;
    out.reserve(std::size_t(KeyCode::Count));
    for (int k = 0; k < int(KeyCode::Count); ++k) out.emplace_back(engine::KeyCodeName(KeyCode(k)));
    return out;
}
std::vector<std::string> PadChoices() {
    // "None" in front moves each button up by one: button 0 is choice 1. PadAt takes the one off
    // again and DefineAll adds it to the defaults, so the three must change together.
    std::vector<std::string> out{"None"};
    out.reserve(std::size_t(GamepadButton::Count) + 1);
    for (int b = 0; b < int(GamepadButton::Count); ++b) out.emplace_back(engine::GamepadButtonName(GamepadButton(b)));
    return out;
}

/// Keys that stay with the menus and the window, whatever the bindings say.
constexpr KeyCode kReserved[] = {KeyCode::Escape, KeyCode::F11, KeyCode::F3, KeyCode::Return};

OptionDef Number(std::string path, double def, double min, double max, double step, int decimals = 2) {
    OptionDef d;
    d.path = std::move(path);
    d.kind = OptionKind::Number;
    d.defaultValue = def;
    d.min = min;
    d.max = max;
    d.step = step;
    d.decimals = decimals;
    return d;
}
OptionDef Bool(std::string path, bool def) {
    OptionDef d;
    d.path = std::move(path);
    d.kind = OptionKind::Bool;
    d.defaultValue = def ? 1 : 0;
    return d;
}
OptionDef Choice(std::string path, std::vector<std::string> choices, int def) {
    OptionDef d;
    d.path = std::move(path);
    d.kind = OptionKind::Choice;
    d.choices = std::move(choices);
    // The default is an index into choices, not a text, so reordering a list changes which choice
    // the number means.
    d.defaultValue = def;
    return d;
}

/// The action's slot value as the input layer knows it.
KeyCode KeyAt(const BindAction& a, int slot) { return KeyCode(Options::GetChoice(BindPath(a, false, slot))); }
// An empty slot is choice 0 and comes out as -1, which is how ApplyBindings tells it from button
// 0.
int PadAt(const BindAction& a, int slot) { return Options::GetChoice(BindPath(a, true, slot)) - 1; }

void ApplyLook() {
    Controls::LookTuning t;
    t.sensitivityX = float(Options::Get("controls.lookSensitivityX", 1));
    t.sensitivityY = float(Options::Get("controls.lookSensitivityY", 1));
    t.zoomedSensitivity = float(Options::Get("controls.zoomedSensitivity", 1));
    t.invertX = Options::GetBool("controls.invertX");
    t.invertY = Options::GetBool("controls.invertY");
    t.stickDeadZone = float(Options::Get("controls.stickDeadZone", -1));
    // The whole tuning is rebuilt and handed over at once, so a change to one look option sends
    // the others along with their current values.
    Controls::SetLookTuning(t);
    if (auto* sys = controls::ControlsSystem::current())
        sys->SetJoystickDeadZone(float(Options::Get("controls.joystickDeadZone", -1)));
}

void ApplyBindings() {
    // Any change to one binding runs this whole function again, so it starts from a reset and then
    // sets each action anew.
    Controls::ResetBindings();
    for (const BindAction& a : BindActions()) {
        // Empty slots are left out rather than passed on, so a key in slot 2 with slot 1 empty
        // becomes the first key in the list.
        std::vector<KeyCode> keys;
        std::vector<GamepadButton> pads;
        for (int i = 1; i <= a.keySlots; ++i)
            if (KeyCode k = KeyAt(a, i); k != KeyCode::None) keys.push_back(k);
        for (int i = 1; i <= a.padSlots; ++i)
            if (int p = PadAt(a, i); p >= 0) pads.push_back(GamepadButton(p));
        // Each target of the action gets the same keys and buttons, which is how one choice serves
        // both "Vertical" and "TVertical". With every slot cleared, the lists are empty.
        for (const auto& [name, positive] : a.targets) Controls::SetBinding(name, positive, keys, pads);
        // The direct key goes to the first chosen key, or to None when the slot is empty, so
        // clearing the slot is passed on as well. The pad remap below does the same with Count as
        // its "no button".
        if (a.directKey != KeyCode::None) Controls::RemapKey(a.directKey, keys.empty() ? KeyCode::None : keys.front());
        if (a.directPad != GamepadButton::Count)
            Controls::RemapGamepadButton(a.directPad, pads.empty() ? GamepadButton::Count : pads.front());
    }
}

void ApplyTouch() {
    auto* sys = controls::ControlsSystem::current();
    // Without a current controls system there is nothing to lay out. The options keep their
    // values, and the next call that finds a system applies all of them.
    if (!sys) return;
    for (const TouchControl& c : TouchControls()) {
        const std::string p = "touch." + c.id + ".";
        controls::ControlLayout l;
        l.offset = {float(Options::Get(p + "x")), float(Options::Get(p + "y"))};
        l.size = float(Options::Get(p + "size", 1));
        l.opacity = float(Options::Get(p + "opacity", 1));
        sys->SetLayout(c.id, l);
    }
}

void ApplySound() {
    engine::AudioListener::musicVolume = float(Options::Get("sound.music", 1));
    engine::AudioListener::effectsVolume = float(Options::Get("sound.effects", 1));
}

void Apply(std::string_view path) {
    // The longer prefix has to be tested first: "controls.bind.fire.key1" also starts with
    // "controls.", and would otherwise end in ApplyLook. Paths that match no branch, such as
    // "display.vsync", are ignored here.
    if (path.starts_with("controls.bind.")) ApplyBindings();
    else if (path.starts_with("controls.")) ApplyLook();
    else if (path.starts_with("touch.")) ApplyTouch();
    else if (path.starts_with("sound.")) ApplySound();
}

/// Which action and slot holds `value` among the keys (or pad buttons), other than `except`.
const BindAction* Holder(bool pad, int value, const std::string& except, std::string& slotPath) {
    // Callers must not pass 0, since any empty slot would then count as a holder; Bind checks that
    // first. Leaving out `except` lets a slot be set again to the value it already has.
    for (const BindAction& a : BindActions())
        for (int i = 1; i <= (pad ? a.padSlots : a.keySlots); ++i) {
            std::string path = BindPath(a, pad, i);
            if (path != except && Options::GetChoice(path) == value) {
                slotPath = path;
                return &a;
            }
        }
    return nullptr;
}

/// Two actions on one key (a damaged store, a hand-edited file, a --set for one run): the slot
/// later in the list goes back to its default (or to none, when that is taken too) for this run
/// only, with a log line naming both. Nothing is saved: the player's own choices stay as they are.
void CheckConflicts() {
    for (bool pad : {false, true}) {
        // Keys and pad buttons get separate maps because their numbers overlap: 5 in one list has
        // nothing to do with 5 in the other.
        std::map<int, std::string> taken;  // value -> the slot that has it
        for (const BindAction& a : BindActions())
            for (int i = 1; i <= (pad ? a.padSlots : a.keySlots); ++i) {
                const std::string path = BindPath(a, pad, i);
                int v = Options::GetChoice(path);
                // None may stand in any number of slots, so it is neither checked nor recorded.
                if (v == 0) continue;
                if (auto it = taken.find(v); it != taken.end()) {
                    const std::string holder = it->second;
                    engine::Log::Error("setting {}: {} is also on {}; using the default", path,
                                       Options::GetChoiceName(path), holder);
                    // Say an earlier slot holds 7, and this one holds 7 too with a default of 9.
                    // It becomes 9 if no earlier slot has 9, otherwise 0. A default of 7 is taken
                    // as well and also gives 0.
                    v = int(Options::Find(path)->defaultValue);
                    if (v != 0 && taken.count(v)) v = 0;
                    Options::SetForRun(path, v);
                    if (v == 0) continue;
                }
                // Records the value after any replacement, so later slots are compared with what
                // this slot really holds now.
                taken[v] = path;
            }
    }
}

/// Layouts stored before each mode had its own (one "touch.joystick" for every mode's stick) go
/// to the controls of each mode they placed, so a player's placement is not lost; the old keys go.
void MoveOldTouchLayout() {
    static const std::pair<const char*, std::vector<const char*>> moves[] = {
        {"joystick", {"sniper.joystick", "infantry.joystick", "tank.stick"}},
        {"Fire1", {"sniper.fire", "infantry.fire", "tank.fire"}},
        {"Fire2", {"tank.view"}},
        {"Grenade", {"infantry.grenade"}},
    };
    // Each part moves on its own: if only "x" was stored, only "x" is copied. The number is copied
    // as stored, without scaling.
    for (const auto& [old, now] : moves)
        for (const char* part : {"x", "y", "size", "opacity"}) {
            const std::string from = Options::PrefsKey(std::string("touch.") + old + "." + part);
            if (!engine::PrefsStore::Has(from)) continue;
            const int value = engine::PrefsStore::Read(from);
            for (const char* id : now) {
                const std::string to = Options::PrefsKey(std::string("touch.") + id + "." + part);
                // A value already stored for the new control wins over the old shared one.
                if (!engine::PrefsStore::Has(to)) engine::PrefsStore::Write(to, value);
            }
            // Removed only after all its new places are written. On the next run Has finds
            // nothing, so the move happens once.
            engine::PrefsStore::Remove(from);
        }
}

void DefineAll() {
    Options::Define(Number("controls.lookSensitivityX", 1, 0.1, 5, 0.1));
    Options::Define(Number("controls.lookSensitivityY", 1, 0.1, 5, 0.1));
    Options::Define(Number("controls.zoomedSensitivity", 1, 0.1, 2, 0.1));
    Options::Define(Bool("controls.invertX", false));
    Options::Define(Bool("controls.invertY", false));
    Options::Define(Number("controls.joystickDeadZone", 0.1, 0, 0.9, 0.05));
    Options::Define(Number("controls.stickDeadZone", 0.19, 0, 0.9, 0.01));
    // aim: the pointer is captured in play and aims; touch: the mouse is a finger on the HUD.
    Options::Define(Choice("controls.mouseMode", {"aim", "touch"}, 0));

    const auto keys = KeyChoices();
    const auto pads = PadChoices();
    for (const BindAction& a : BindActions()) {
        // The defaults are what the input definitions (or the game's own reads) say.
        std::vector<KeyCode> k;
        std::vector<GamepadButton> p;
        // The defaults come from the live input bindings, so this must run before ApplyBindings
        // changes them. The first target stands for the whole action; a direct key or button below
        // replaces what it gave.
        if (!a.targets.empty()) std::tie(k, p) = Controls::Binding(a.targets.front().first, a.targets.front().second);
        if (a.directKey != KeyCode::None) k = {a.directKey};
        if (a.directPad != GamepadButton::Count) p = {a.directPad};
        // Slots beyond the defaults start at None: with one default key and two slots, key1 gets
        // the key and key2 gets 0. Defaults beyond the slot count are dropped.
        for (int i = 1; i <= a.keySlots; ++i)
            Options::Define(Choice(BindPath(a, false, i), keys, std::size_t(i) <= k.size() ? int(k[i - 1]) : 0));
        for (int i = 1; i <= a.padSlots; ++i)
            Options::Define(Choice(BindPath(a, true, i), pads, std::size_t(i) <= p.size() ? int(p[i - 1]) + 1 : 0));
    }
    // Needs all binding options defined, because it compares each slot with the ones before it.
    CheckConflicts();

    // Comes before the touch options are defined, so that old stored placements already have their
    // new names by then.
    MoveOldTouchLayout();
    for (const TouchControl& c : TouchControls()) {
        const std::string p = "touch." + c.id + ".";
        // Offsets reach a full reference HUD width or height in either direction, in whole steps
        // of 10.
        Options::Define(Number(p + "x", 0, -1280, 1280, 10, 0));
        Options::Define(Number(p + "y", 0, -720, 720, 10, 0));
        Options::Define(Number(p + "size", 1, 0.5, 2, 0.1));
        Options::Define(Number(p + "opacity", 1, 0.1, 1, 0.1));
    }

    Options::Define(Number("sound.music", 1, 0, 1, 0.1));
    Options::Define(Number("sound.effects", 1, 0, 1, 0.1));

    Options::Define(Bool("display.fullscreen", false));
    Options::Define(Number("display.fieldOfView", kDefaultFieldOfView, 40, 100, 5, 0));
    Options::Define(Number("display.resolutionScale", 1, 0.5, 1, 0.25));
    Options::Define(Bool("display.adaptiveResolution", false));
    Options::Define(Bool("display.shadows", true));
    Options::Define(Bool("display.vsync", true));
    Options::Define(Choice("display.frameRateCap", {"30", "60", "120", "unlimited"}, 3));
    Options::Define(Bool("display.showFps", false));

    // Scales the enemies (game/flow/Difficulty.h); the choices are in its order.
    Options::Define(Choice("gameplay.difficulty", {"easy", "normal", "hard"}, 1));
}

}  // namespace

// Read from the options on each call, so a caller that asks again after a change gets the new
// angle.
float ViewFieldOfView() { return float(Options::Get("display.fieldOfView", kDefaultFieldOfView)); }

void InstallGameSettings() {
    DefineAll();
    ApplyLook();
    ApplyBindings();
    ApplyTouch();
    ApplySound();
    // Added last, so that values set while defining, such as those from CheckConflicts, do not
    // start an Apply of their own; the four calls above cover them.
    Options::AddListener([](const OptionDef& def, double) { Apply(def.path); });
}

std::string Bind(const BindAction& action, bool pad, int slot, std::string_view name) {
    const std::string path = BindPath(action, pad, slot);
    const OptionDef* def = Options::Find(path);
    if (!def) return "there is no " + path;
    // The name must match a choice exactly, and its position is the value to store.
    auto it = std::find(def->choices.begin(), def->choices.end(), name);
    if (it == def->choices.end()) return std::string(name) + " cannot be bound";
    const int value = int(it - def->choices.begin());
    // Only keys have reserved entries. The test comes before the search for a holder, so a
    // reserved key gets this answer whatever else is bound.
    if (!pad)
        for (KeyCode k : kReserved)
            if (value == int(k)) return std::string(name) + " is kept for the menus and the window";
    std::string other;
    // Clearing a slot skips the search, as many slots may be None at once.
    if (value != 0)
        if (const BindAction* holder = Holder(pad, value, path, other)) {
            // Compares addresses, so `action` should be an element of BindActions(), not a copy.
            // This case is the action's other slot holding the same key.
            if (holder == &action) return std::string(name) + " is already on " + action.label;
            return std::string(name) + " is already used by " + holder->label;
        }
    Options::Set(path, value);
    return {};
}

void ResetBindings() { ResetOptions("controls.bind."); }

void ResetOptions(std::string_view prefix) {
    // A plain text match: "controls." takes the key bindings along with the look options, and an
    // empty prefix resets every option.
    for (const OptionDef* def : Options::All())
        if (def->path.starts_with(prefix)) Options::Reset(def->path);
}

}  // namespace triad
