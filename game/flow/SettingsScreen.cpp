/*
 * Builds the pages of the settings panel from row templates and keeps what they show in step with
 * the option store. Build makes the rows and handles of the open page, naming each after its
 * option, action or control; Refresh later walks them and fills in values by those names. Buttons,
 * key captures and drags write to the store and then call Refresh, while OnFrame refreshes when
 * the store's generation has moved for another reason. Capturing a key and moving a control both
 * silence the menus' focus, and whatever ends them has to switch it back on.
 */
#include "game/flow/SettingsScreen.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Options.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Controls.h"
#include "engine/ui/Button.h"
#include "engine/ui/Focus.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSettings.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MenuTypes.h"
#include "packages/controls/OnScreenInput.h"

namespace triad {

using engine::Options;
using engine::SceneObject;
using engine::UiRect;
using engine::Vector2;

namespace {

/// Rows are laid out top down, one pitch apart; the key rows are thinner to fit every action.
constexpr float kRowPitch = 50;
constexpr float kBindRowPitch = 37;
/// The preview shows the 1280x720 HUD at this scale.
constexpr float kPreviewScale = 0.5f;

/// Keys and pads move a control this far per step (reference units).
constexpr float kMoveStep = 10;

/// The readouts of a mode's HUD drawn on the preview around the controls, so the player places
/// them against what they would cover (centre and size on the reference HUD).
struct PreviewDecor {
    const char* name;
    int modes;  ///< bit 1 << mode
    Vector2 centre, size;
};
// Modes count from 1, so bit 0 stays unused: 2, 4 and 8 are sniper, infantry and tank. The lone 8
// in the last readout below makes it tank only.
constexpr int kAllModes = 2 | 4 | 8;
constexpr PreviewDecor kDecor[] = {
    {"HEALTH", kAllModes, {208, 674}, {360, 40}},
    {"ENEMIES", kAllModes, {640, 666}, {250, 64}},
    {"MAP", kAllModes, {1157, 499}, {190, 190}},
    {"HP  AMMO  SCORE", 8, {208, 594}, {360, 100}},
};

/// A laid-out control of the mode the preview shows.
const TouchControl* ControlOf(const std::string& id, int mode) {
    // Null for an unknown id as well as for a control of another mode. Refresh relies on this to
    // pass over preview children that are not handles, such as the readouts.
    const TouchControl* c = FindTouchControl(id);
    return c && c->mode == mode ? c : nullptr;
}

/// The player's layout of a control as the HUD shows it: kept on screen.
controls::ControlLayout LayoutOf(const TouchControl& c) {
    // The stored x and y are an offset from the control's default centre, not a position. The
    // correction comes last because it is handed the layout with its size filled in; it changes
    // only the returned copy, not the store.
    const std::string p = "touch." + c.id + ".";
    controls::ControlLayout l;
    l.offset = {float(Options::Get(p + "x")), float(Options::Get(p + "y"))};
    l.size = float(Options::Get(p + "size", 1));
    l.opacity = float(Options::Get(p + "opacity", 1));
    l.offset = controls::KeepOnScreen(c.centre, {c.size, c.size}, l);
    return l;
}

/// The gameplay mode of the running scene, or 0 in the menus.
int SceneMode() {
    // The names are matched exactly, so a gameplay scene under another name counts as a menu, and
    // BtnOpen then takes the mode from GameManager.
    const std::string& name = engine::Scenes::Active().name();
    return name == "SniperMode" ? 1 : name == "InfantoryMode" ? 2 : name == "TankMode" ? 3 : 0;
}

// The path does double duty: it is the option to change and also the name of the row's object,
// from which Refresh finds the option again.
struct RowLabel {
    const char* path;
    const char* label;
};
constexpr RowLabel kControlRows[] = {
    {"controls.lookSensitivityX", "Look speed, horizontal"},
    {"controls.lookSensitivityY", "Look speed, vertical"},
    {"controls.zoomedSensitivity", "Look speed in scope / gunner view"},
    {"controls.invertX", "Invert horizontal look"},
    {"controls.invertY", "Invert vertical look"},
    {"controls.joystickDeadZone", "On-screen joystick dead zone"},
    {"controls.stickDeadZone", "Gamepad stick dead zone"},
    {"controls.mouseMode", "Mouse: aim, or touch as a finger"},
};
constexpr RowLabel kSoundRows[] = {
    {"sound.music", "Music volume"},
    {"sound.effects", "Effects volume"},
};
constexpr RowLabel kDisplayRows[] = {
    {"display.fullscreen", "Full screen"},
    {"display.fieldOfView", "Field of view, on foot and tank"},
    {"display.resolutionScale", "Resolution scale"},
    {"display.adaptiveResolution", "Adaptive resolution"},
    {"display.shadows", "Shadows"},
    {"display.vsync", "Vertical sync"},
    {"display.frameRateCap", "Frame-rate cap"},
    {"display.showFps", "Show FPS"},
};
// Indexed by page_, so the order has to match the page constants. BtnReset puts these words in the
// middle of a sentence, hence the lower case.
constexpr const char* kPageNames[] = {"controls", "keys", "touch layout", "game and sound", "display"};

bool Percent(const std::string& path) {
    return path.starts_with("sound.") || path.ends_with(".opacity") || path.ends_with(".size") ||
           path == "display.resolutionScale";
}

/// What a row shows for an option's value.
std::string ValueText(const std::string& path) {
    // Also called for rows whose name is no option, such as old ones awaiting destruction; those
    // get a dash.
    const engine::OptionDef* def = Options::Find(path);
    if (!def) return "-";
    const double v = Options::Get(path);
    switch (def->kind) {
        case engine::OptionKind::Bool: return v != 0 ? "ON" : "OFF";
        case engine::OptionKind::Choice: {
            std::string name = Options::GetChoiceName(path);
            if (path == "controls.mouseMode") return name == "aim" ? "Aim" : "Touch";
            if (path == "gameplay.difficulty") return name == "easy" ? "Easy" : name == "hard" ? "Hard" : "Normal";
            return name == "unlimited" ? "Off" : name;  // no cap
        }
        case engine::OptionKind::Number: break;
    }
    // Rounded, not cut: 0.29 * 100 is slightly below 29 in floating point, and a plain cast would
    // show 28%.
    if (Percent(path)) return fmt::format("{}%", int(std::lround(v * 100)));
    if (path == "display.fieldOfView") return fmt::format("{}\u00b0", int(std::lround(v)));
    return fmt::format("{:.2f}", v);
}

std::string SlotText(const BindAction& a, bool pad, int slot) {
    std::string name = Options::GetChoiceName(BindPath(a, pad, slot));
    return name.empty() || name == "None" ? "-" : name;
}

/// While a slot listens, the keys and pad buttons are its own: the menus' focus does not move or
/// press with them.
void ListenForBinding(bool on) {
    // This is a flag, not a count: a single call with false gives the keys back to the focus,
    // however many calls with true came before. Without a navigator there is nothing to silence.
    if (engine::FocusNavigator* nav = engine::FocusNavigator::current()) nav->readInput = !on;
}

// A missing root, child or component gives null, so callers can leave out parts a template lacks.
// The path may go down several levels, as in "Key1/Label".
engine::Text* TextAt(SceneObject* root, const char* path) {
    engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
    return t ? t->Get<engine::Text>() : nullptr;
}

engine::Button* ButtonAt(SceneObject* root, const char* path) {
    engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
    return t ? t->Get<engine::Button>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- SettingsScreen

void SettingsScreen::Describe(engine::Describer<SettingsScreen>& d) {
    d.Field("screen", &SettingsScreen::screen)
        .Field("rows", &SettingsScreen::rows)
        .Field("message", &SettingsScreen::message)
        .Field("tabs", &SettingsScreen::tabs)
        .Field("touchEditor", &SettingsScreen::touchEditor)
        .Field("preview", &SettingsScreen::preview)
        .Field("touchRows", &SettingsScreen::touchRows)
        .Field("previewLabel", &SettingsScreen::previewLabel)
        .Field("modeTabs", &SettingsScreen::modeTabs)
        .Field("mainMenu", &SettingsScreen::mainMenu)
        .Field("click", &SettingsScreen::click)
        .Op("BtnOpen", &SettingsScreen::BtnOpen)
        .Op("BtnClose", &SettingsScreen::BtnClose)
        .Op("BtnTab", &SettingsScreen::BtnTab)
        .Op("BtnReset", &SettingsScreen::BtnReset)
        .Op("BtnTouchMode", &SettingsScreen::BtnTouchMode);
}

// The panel's own active flag is the only record of being open; a missing screen reference counts
// as closed.
bool SettingsScreen::isOpen() const { return screen && screen->ownActive(); }

void SettingsScreen::BtnOpen() {
    // The main menu's modal panels (privacy, exit dialog) come first.
    if (MainMenu* menu = mainMenu.get()) {
        if (menu->isPress) return;
        // isPress works as a lock shared with the menu's panels: it is taken here and given back
        // in BtnClose. Where no main menu is set, there is no lock to take.
        menu->isPress = true;
    }
    Click();
    // The panel has to be active before Build runs, since Refresh returns early while isOpen is
    // false and the new rows would stay without values.
    Step("showing the settings", [&] { screen->Activate(true); });
    page_ = Controls;
    // In a level the touch page shows that level's HUD; in the menus the mode last chosen.
    const int mode = SceneMode() ? SceneMode() : GameManager::Instance().Mode;
    // A mode outside 1..3, such as 0 when none was chosen, keeps the previous one. On a change the
    // selection is dropped because it names a control of the old mode; BuildTouch then picks the
    // new mode's first.
    if (mode != touchMode_ && mode >= 1 && mode <= 3) {
        touchMode_ = mode;
        selected_.clear();
    }
    Build();
}

void SettingsScreen::BtnClose() {
    // Without this check, a close call on a hidden screen would clear isPress below while one of
    // the menu's own panels may be holding it.
    if (!isOpen()) return;
    Click();
    if (capture_.on) ListenForBinding(false);
    capture_.on = false;
    // Done while the panel is still open. A control taken up by the keys stays where its last step
    // stored it, and the focus gets its input back.
    StopMoving("");
    Step("hiding the settings", [&] { screen->Activate(false); });
    if (MainMenu* menu = mainMenu.get()) menu->isPress = false;
}

void SettingsScreen::BtnTab(int p) {
    // page_ is later used as an index into kPageNames, so a bad number from a button must not get
    // through.
    if (p < 0 || p >= PageCount) {
        engine::Log::Error("{}: there is no settings page {}", Path(), p);
        return;
    }
    Click();
    page_ = p;
    // The capture is ended by hand and not through EndCapture, because Build sets the message and
    // refreshes anyway.
    if (capture_.on) ListenForBinding(false);
    capture_.on = false;
    StopMoving("");
    Build();
}

void SettingsScreen::BtnReset() {
    Click();
    if (capture_.on) ListenForBinding(false);
    capture_.on = false;
    switch (page_) {
        case Controls:
            // Reset goes row by row, not by prefix, so an option under "controls." that has no row
            // on this page keeps its value.
            for (const RowLabel& r : kControlRows) Options::Reset(r.path);
            break;
        case Keys: ResetBindings(); break;
        // This page leaves early with its own message, because only the layout of the mode on show
        // is reset: mode 2 gives the prefix "touch.infantry." and the other two modes keep theirs.
        case Touch: {
            StopMoving("");
            const std::string prefix = std::string("touch.") + (touchMode_ == 1   ? "sniper."
                                                                : touchMode_ == 2 ? "infantry."
                                                                                  : "tank.");
            ResetOptions(prefix);
            Say(std::string("The ") + ModeName(touchMode_) + " touch layout is back to its defaults.");
            Refresh();
            return;
        }
        // The difficulty row sits on this page too, hence two prefixes. The sound switch is held
        // in GameManager and not in the options, so it stays as it is.
        case Sound:
            ResetOptions("gameplay.");
            ResetOptions("sound.");
            break;
        case Display: ResetOptions("display."); break;
        default: break;
    }
    Say(std::string("The ") + kPageNames[page_] + " settings are back to their defaults.");
    Refresh();
}

void SettingsScreen::Click() { menu::PlayClick(click, *this); }

void SettingsScreen::Say(const std::string& text) {
    if (engine::Text* m = message.get()) m->text = text;
}

// ---- building the pages

void SettingsScreen::Build() {
    // Throws away the rows of the last page and makes the new ones from templates. The builders
    // set labels and listeners but no values; the Refresh at the end supplies those, so it has to
    // come after them.
    UiRect* parent = rows.get();
    if (!parent) {
        engine::Log::Error("{}: the settings screen has no rows container", Path());
        return;
    }
    // Last page's rows go at the end of this frame; this page's are named the same, so they are
    // renamed out of the way at once.
    for (UiRect* container : {parent, touchRows.get(), preview.get()}) {
        // Only the rows container is required. A screen without the touch editor's parts still
        // gets its other pages.
        if (!container) continue;
        for (engine::Transform* child : container->transform()->children()) {
            child->sceneObject()->SetName("~old");
            // Destruction waits for the end of the frame, so the old row is hidden now; otherwise
            // it would show through the new one for a frame.
            child->sceneObject()->Activate(false);
            engine::Object::Destroy(child->sceneObject());
        }
    }
    for (int i = 0; i < tabs.Length(); ++i)
        if (engine::Image* tab = tabs[std::size_t(i)].get())
            tab->color = i == page_ ? engine::Color(0.36f, 0.45f, 0.25f, 1) : engine::Color(0.25f, 0.27f, 0.24f, 1);
    // The touch page has a panel of its own, so the plain rows container and the editor take turns
    // being visible.
    if (SceneObject* editor = touchEditor.get()) editor->Activate(page_ == Touch);
    parent->sceneObject()->Activate(page_ != Touch);
    Say(page_ == Keys    ? "Pick a slot, then press the key, mouse button or pad button for it."
        : page_ == Touch ? "Drag a control, or press it and use the arrows; pick one for size and opacity."
                         : "");
    switch (page_) {
        case Controls: BuildControls(); break;
        case Keys: BuildKeys(); break;
        case Touch: BuildTouch(); break;
        case Sound: BuildSound(); break;
        case Display: BuildDisplay(); break;
        default: break;
    }
    Refresh();
}

// Spawns one row from a template and places it by its index. The name is the key by which Refresh
// chooses what to show in the row, so it has to be an option path or one of the special names
// handled there.
SceneObject* SettingsScreen::AddRow(const char* templateName, const std::string& name, const std::string& label,
                                    UiRect* parent, int index) {
    SceneObject* tpl = engine::SceneFiles::Template(templateName);
    SceneObject* row = SceneObject::Spawn(tpl, parent->transform());
    row->SetName(name);
    row->Activate(true);
    if (auto* rect = row->Get<UiRect>()) {
        const bool bind = std::string_view(templateName) == "settings_bind_row";
        // Rows go down from the top, so offsets are negative: index 3 of an ordinary page lies at
        // -150. On the key page the pitch shrinks with the row, so index 2 at scale 0.5 lies at
        // -37.
        rect->offset = {0, -float(index) * (bind ? kBindRowPitch * bindScale_ : kRowPitch)};
        if (bind) row->transform()->SetLocalScale(engine::Vector3(bindScale_, bindScale_, 1));
    }
    if (engine::Text* t = TextAt(row, "Label")) t->text = label;
    return row;
}

void SettingsScreen::AddOptionRow(const std::string& path, const std::string& label, UiRect* parent, int index) {
    // An option that is not in the store gets no row. The callers have already counted its index,
    // so its place stays empty.
    if (!Options::Has(path)) return;
    SceneObject* row = AddRow("settings_row", path, label, parent, index);
    // Listeners hold a reference and look the screen up when pressed, so a press after the screen
    // is gone does nothing. The path is captured by value because the argument does not outlive
    // this call.
    engine::Ref<SettingsScreen> self(this);
    if (engine::Button* b = ButtonAt(row, "Minus"))
        b->AddListener([self, path] {
            if (SettingsScreen* s = self.get()) s->StepOption(path, -1);
        });
    if (engine::Button* b = ButtonAt(row, "Plus"))
        b->AddListener([self, path] {
            if (SettingsScreen* s = self.get()) s->StepOption(path, +1);
        });
}

void SettingsScreen::BuildControls() {
    int i = 0;
    for (const RowLabel& r : kControlRows) AddOptionRow(r.path, r.label, rows.get(), i++);
}

void SettingsScreen::BuildSound() {
    // Rows 0 and 1 are placed by hand, so the table's rows start at 2. Another fixed row has to
    // move that start as well.
    AddOptionRow("gameplay.difficulty", "Difficulty", rows.get(), 0);
    AddSoundSwitchRow(1);
    int i = 2;
    for (const RowLabel& r : kSoundRows) AddOptionRow(r.path, r.label, rows.get(), i++);
}

void SettingsScreen::BuildDisplay() {
    int i = 0;
    for (const RowLabel& r : kDisplayRows) AddOptionRow(r.path, r.label, rows.get(), i++);
}

// Built with AddRow directly, since the value lives in GameManager; Refresh knows the row by the
// name "sound.switch". With two states, both buttons do the same flip.
void SettingsScreen::AddSoundSwitchRow(int index) {
    // The game's own sound switch, the one the main menu's button flips: it mutes everything.
    SceneObject* row = AddRow("settings_row", "sound.switch", "Sound", rows.get(), index);
    engine::Ref<SettingsScreen> self(this);
    for (const char* b : {"Minus", "Plus"})
        if (engine::Button* button = ButtonAt(row, b))
            button->AddListener([self] {
                if (SettingsScreen* s = self.get()) s->ToggleSound();
            });
}

void SettingsScreen::ToggleSound() {
    // With a main menu present its own handler does the whole change. The other branch serves
    // scenes without one, and has to set the listener's pause itself.
    if (MainMenu* menu = mainMenu.get()) {
        menu->BtnSoundHandle();
    } else {
        GameManager& gm = GameManager::Instance();
        gm.sound = !gm.sound;
        // Off mutes at once; on comes back now unless the game is paused (resuming unpauses).
        if (!gm.sound) engine::AudioListener::pause = true;
        else if (engine::Clock::scale != 0) engine::AudioListener::pause = false;
    }
    // Needed here because the switch is not an option: flipping it in GameManager does not move
    // the generation that OnFrame watches.
    Refresh();
}

void SettingsScreen::BuildKeys() {
    const auto& actions = BindActions();
    // Every action's row within the rows' area, drawn smaller when they would run past it.
    const float room = rows->size.y;
    // Only ever shrinks: 20 actions need 740 units, so a room of 555 gives 0.75, while a room of
    // 900 gives 1. A container without height also gives 1, which avoids rows of zero scale. It
    // has to be set before the rows are added, as AddRow reads it.
    bindScale_ = room > 0 ? std::min(1.f, room / (kBindRowPitch * float(actions.size()))) : 1.f;
    engine::Ref<SettingsScreen> self(this);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const BindAction& a = actions[i];
        SceneObject* row = AddRow("settings_bind_row", "bind." + a.id, a.label, rows.get(), int(i));
        // Slot numbers count from 1 separately for keys and for the pad. They go unchanged into
        // BindPath, and Refresh uses the same names and numbers.
        const struct {
            const char* name;
            bool pad;
            int slot;
            int slots;
        } slots[] = {{"Key1", false, 1, a.keySlots},
                     {"Key2", false, 2, a.keySlots},
                     {"Pad1", true, 1, a.padSlots},
                     {"Pad2", true, 2, a.padSlots}};
        for (const auto& s : slots) {
            engine::Transform* t = row->transform()->Find(s.name);
            if (!t) continue;
            // The template carries all four buttons; an action with keySlots 1 has its Key2
            // hidden.
            if (s.slot > s.slots) {
                t->sceneObject()->Activate(false);
                continue;
            }
            // The listener keeps the action's position in BindActions(), which StartCapture uses
            // as an index, so that list has to keep its order while the page is up.
            if (auto* b = t->Get<engine::Button>())
                b->AddListener([self, index = int(i), pad = s.pad, slot = s.slot] {
                    if (SettingsScreen* screen = self.get()) screen->StartCapture(index, pad, slot);
                });
        }
    }
}

void SettingsScreen::BuildTouch() {
    UiRect* area = preview.get();
    if (!area) {
        engine::Log::Error("{}: the touch layout editor has no preview", Path());
        return;
    }
    // A selection that belongs to this mode survives a rebuild. Otherwise the first control listed
    // for the mode is taken, so the size and opacity rows have something to act on.
    if (!ControlOf(selected_, touchMode_))
        for (const TouchControl& c : TouchControls())
            if (c.mode == touchMode_) {
                selected_ = c.id;
                break;
            }
    BuildPreviewHud();
    engine::Ref<SettingsScreen> self(this);
    for (const TouchControl& c : TouchControls()) {
        if (c.mode != touchMode_) continue;
        SceneObject* handle =
            SceneObject::Spawn(engine::SceneFiles::Template("settings_touch_handle"), area->transform());
        // The id as name ties the handle to its control: Refresh, MoveControl and
        // LabelStackedHandles all find it that way. Place and size are not set here but in
        // Refresh.
        handle->SetName(c.id);
        handle->Activate(true);
        if (auto* h = handle->Get<TouchLayoutHandle>()) {
            h->control = c.id;
            h->owner = self;
        }
        // A completed click goes to PressHandle, which can take the control up for the keys. The
        // handle's own press and drag events, handled further down, only select and drag.
        if (auto* b = handle->Get<engine::Button>())
            b->AddListener([self, id = c.id] {
                if (SettingsScreen* s = self.get()) s->PressHandle(id);
            });
        if (engine::Text* t = TextAt(handle, "Label")) {
            // A control of size 100 gets 100 * 0.5 * 0.32 = 16; size 60 would give 9.6 and is
            // raised to 12, and size 140 would give 22.4 and is held at 18.
            t->text = c.label;
            // Small controls (the pause button) get small labels, so neighbours stay readable.
            t->fontSize = int(std::clamp(c.size * kPreviewScale * 0.32f, 12.f, 18.f));
        }
    }
    BuildTouchRows();
}

void SettingsScreen::BuildPreviewHud() {
    // The readouts first: the handles are drawn over them.
    for (const PreviewDecor& d : kDecor) {
        // Mode 3 tests bit 8 and gets all four readouts; mode 1 tests bit 2 and misses the last
        // one.
        if (!(d.modes & (1 << touchMode_))) continue;
        SceneObject* go = SceneObject::Create(std::string("Hud ") + d.name, preview->transform());
        auto* rect = go->Add<UiRect>();
        // Both anchors sit in the preview's lower left corner, so the offset is the readout's
        // centre measured from there: HEALTH at (208, 674) lands at (104, 337).
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->offset = d.centre * kPreviewScale;
        rect->size = d.size * kPreviewScale;
        auto* img = go->Add<engine::Image>();
        img->color = {0.1f, 0.1f, 0.1f, 0.55f};
        // The readouts are only a picture and must not take presses or drags meant for the
        // handles.
        img->raycastTarget = false;
        SceneObject* label = SceneObject::Create("Label", go->transform());
        auto* lr = label->Add<UiRect>();
        lr->anchorMin = {0, 0};
        lr->anchorMax = {1, 1};
        lr->size = {0, 0};
        auto* text = label->Add<engine::Text>();
        text->text = d.name;
        text->fontSize = 13;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->color = {0.8f, 0.8f, 0.75f, 0.9f};
        text->raycastTarget = false;
    }
}

void SettingsScreen::CycleControl(int by) {
    std::vector<const TouchControl*> mine;
    for (const TouchControl& c : TouchControls())
        if (c.mode == touchMode_) mine.push_back(&c);
    // Leaves before the click sound, since nothing will change.
    if (mine.empty()) return;
    Click();
    std::size_t at = 0;
    while (at < mine.size() && mine[at]->id != selected_) ++at;
    const long n = long(mine.size());
    // The second modulo is for steps below zero, where % gives a negative result: with 5 controls,
    // going back from 0 is -1 % 5 = -1, then (-1 + 5) % 5 = 4, the last one.
    SelectControl(mine[std::size_t(((long(at) + by) % n + n) % n)]->id);
}

void SettingsScreen::BtnTouchMode(int mode) {
    if (mode < 1 || mode > 3) {
        engine::Log::Error("{}: there is no mode {} (1 sniper, 2 infantry, 3 tank)", Path(), mode);
        return;
    }
    Click();
    // Comes before the mode changes, because the control being moved belongs to the old mode.
    StopMoving("");
    touchMode_ = mode;
    // Only the touch page is built from the mode. On other pages the tabs and the label are
    // updated, and BuildTouch replaces a selection of the old mode when the page is next opened.
    if (page_ == Touch) Build();
    else Refresh();
}

void SettingsScreen::PressHandle(const std::string& id) {
    SelectControl(id);
    // A pointer drags the handle; the keys and pads take it up and move it.
    engine::FocusNavigator* nav = engine::FocusNavigator::current();
    // A visible focus marks keys or a pad in use. Without it the press came from a pointer, and
    // selecting the control is enough.
    if (!nav || !nav->shown() || !ControlOf(id, touchMode_)) return;
    moving_ = id;
    // UpdateMoving ignores this frame, or the Return that took the control up would also put it
    // down.
    movingFrame_ = engine::Clock::frameCount();
    // Cleared so that an arrow already held counts as a new press and steps at once.
    heldDir_ = {0, 0};
    ListenForBinding(true);
    Say("Move " + FindTouchControl(id)->label + " with the arrows or the D-pad; Return puts it down.");
    Refresh();
}

void SettingsScreen::StopMoving(const std::string& text) {
    // Does nothing when no control is taken up, so the callers need not ask first. It also keeps
    // the focus from being switched on again while a slot listens.
    if (moving_.empty()) return;
    moving_.clear();
    ListenForBinding(false);
    if (!text.empty()) Say(text);
    Refresh();
}

void SettingsScreen::UpdateMoving() {
    using engine::Controls;
    using engine::KeyCode;
    if (engine::Clock::frameCount() <= movingFrame_) return;
    // Any of these keys places the control, Escape included. There is no undo: each step has
    // already been stored by NudgeControl.
    const bool done = Controls::KeyPressed(KeyCode::Return) || Controls::KeyPressed(KeyCode::Space) ||
                      Controls::KeyPressed(KeyCode::Escape) ||
                      (Controls::HasAxis("Submit") && Controls::ButtonPressed("Submit")) ||
                      (Controls::HasAxis("Cancel") && Controls::ButtonPressed("Cancel"));
    if (done) {
        // Looked up first, because StopMoving clears moving_.
        const TouchControl* c = FindTouchControl(moving_);
        StopMoving(c ? c->label + " is placed." : "");
        // The key that put it down must not also press or close what is under it.
        Controls::IgnoreHeld();
        return;
    }
    const float lx = Controls::PadAxis(engine::GamepadAxis::LeftX), ly = Controls::PadAxis(engine::GamepadAxis::LeftY);
    auto pad = [](engine::GamepadButton b) { return Controls::PadHeld(b); };
    Vector2 dir{0, 0};
    // A stick counts as a full direction once past half way. The two axes are independent, so
    // diagonals work; with opposite keys held, the later test wins, which means down over up and
    // right over left.
    if (Controls::KeyHeld(KeyCode::UpArrow) || pad(engine::GamepadButton::DPadUp) || ly > 0.5f) dir.y = 1;
    if (Controls::KeyHeld(KeyCode::DownArrow) || pad(engine::GamepadButton::DPadDown) || ly < -0.5f) dir.y = -1;
    if (Controls::KeyHeld(KeyCode::LeftArrow) || pad(engine::GamepadButton::DPadLeft) || lx < -0.5f) dir.x = -1;
    if (Controls::KeyHeld(KeyCode::RightArrow) || pad(engine::GamepadButton::DPadRight) || lx > 0.5f) dir.x = 1;
    // One step per press, then steps at the menus' repeat rate while held.
    const float t = engine::Clock::realTime();
    bool step = false;
    // Any change of direction steps at once and restarts the wait. A steady hold steps again after
    // 0.4 s and then every 0.05 s, at most once a frame: about 20 steps or 200 units a second.
    // Letting go changes the direction to zero, which gives no step.
    if (dir != heldDir_) {
        heldDir_ = dir;
        step = dir != Vector2(0, 0);
        nextRepeat_ = t + 0.4f;
    } else if (dir != Vector2(0, 0) && t >= nextRepeat_) {
        step = true;
        nextRepeat_ = t + 0.05f;
    }
    if (step) NudgeControl(moving_, dir * kMoveStep);
}

void SettingsScreen::NudgeControl(const std::string& id, Vector2 delta) {
    const TouchControl* c = FindTouchControl(id);
    if (!c) return;
    const std::string p = "touch." + id + ".";
    // Starts from the offset as shown, already kept on screen, not from the raw stored one. If the
    // store holds a place off the screen, the first step moves the control visibly and is not used
    // up out of sight.
    controls::ControlLayout l = LayoutOf(*c);
    l.offset += delta;
    // Corrected again after the move, so what is stored is a place the HUD can show. A step
    // against the screen's edge ends at the edge.
    const Vector2 at = controls::KeepOnScreen(c->centre, {c->size, c->size}, l);
    Options::Set(p + "x", std::round(at.x));
    Options::Set(p + "y", std::round(at.y));
    Refresh();
}

// ---- values

void SettingsScreen::StepOption(const std::string& path, int direction) {
    // One press of Minus or Plus, with a direction of -1 or +1. What a step means depends on the
    // option's kind, and a path without a definition is ignored before any sound is played.
    const engine::OptionDef* def = Options::Find(path);
    if (!def) return;
    Click();
    const double v = Options::Get(path);
    switch (def->kind) {
        case engine::OptionKind::Bool: Options::Set(path, v != 0 ? 0 : 1); break;
        case engine::OptionKind::Choice: {
            const int n = int(def->choices.size());
            // Wraps both ways: with 3 choices, one step back from 0 gives (-1 + 3) % 3 = 2.
            Options::Set(path, double(((int(v) + direction) % n + n) % n));
            break;
        }
        case engine::OptionKind::Number: {
            // With a step of 0.05, a value of 0.52 goes up to 0.57 and is then rounded to 0.55.
            // The grid is made of multiples of the step counted from zero, not from the minimum.
            double next = std::clamp(v + direction * def->step, def->min, def->max);
            // Steps land on the step's grid, whatever the file's value was.
            next = std::round(next / def->step) * def->step;
            // Rounding can leave the range again, so it is clamped a second time: with a maximum
            // of 25 and a step of 10, 25 rounds to 30 and comes back to 25.
            Options::Set(path, std::clamp(next, def->min, def->max));
            break;
        }
    }
    Say("");
    Refresh();
}

void SettingsScreen::SelectControl(const std::string& id) {
    // Selecting the same control again costs nothing, and an id of another mode is refused, so
    // selected_ cannot move to a control the preview does not show.
    if (id == selected_ || !ControlOf(id, touchMode_)) return;
    selected_ = id;
    Refresh();
}

void SettingsScreen::BuildTouchRows() {
    UiRect* side = touchRows.get();
    if (!side) return;
    for (engine::Transform* child : side->transform()->children()) {
        child->sceneObject()->SetName("~old");
        child->sceneObject()->Activate(false);
        engine::Object::Destroy(child->sceneObject());
    }
    // The control picker reaches each control, also those under another (the sniper's Fire and
    // Zoom share a place: one shows at a time in play).
    SceneObject* pick = AddRow("settings_row", "touch.control", "Control", side, 0);
    engine::Ref<SettingsScreen> self(this);
    for (auto [name, by] : {std::pair{"Minus", -1}, std::pair{"Plus", 1}})
        if (engine::Button* b = ButtonAt(pick, name))
            b->AddListener([self, step = by] {
                if (SettingsScreen* s = self.get()) s->CycleControl(step);
            });
    // The rows change whichever control is selected when pressed: picking another keeps them (and
    // the focus on them) in place.
    for (auto [part, label, index] : {std::tuple{"size", "Size", 1}, std::tuple{"opacity", "Opacity", 2}}) {
        // "touch.selected." is a placeholder and not an option path; Refresh swaps in the selected
        // control's id to find the value.
        SceneObject* row = AddRow("settings_row", std::string("touch.selected.") + part, label, side, index);
        for (auto [name, by] : {std::pair{"Minus", -1}, std::pair{"Plus", 1}})
            if (engine::Button* b = ButtonAt(row, name))
                b->AddListener([self, what = std::string(part), step = by] {
                    // The path is put together at the moment of the press, so it follows selected_
                    // without new listeners.
                    if (SettingsScreen* s = self.get()) s->StepOption("touch." + s->selected_ + "." + what, step);
                });
    }
}

// A drag runs in two phases: calls with store false move the handle and add up the distance in
// dragged_, and one call with store true writes the sum. The delta of that last call is not used.
void SettingsScreen::MoveControl(const std::string& id, Vector2 previewDelta, bool store) {
    const std::string p = "touch." + id + ".";
    if (!Options::Has(p + "x")) return;
    if (!store) {
        // While dragging, the handle follows the finger; the store is written once, at the end.
        engine::Transform* h = preview ? preview->transform()->Find(id) : nullptr;
        if (auto* rect = h ? h->Get<UiRect>() : nullptr) rect->offset += previewDelta;
        // The preview is drawn at half size, so 25 units on it are 50 on the HUD.
        dragged_[id] += previewDelta / kPreviewScale;  // the HUD's canvas units
        return;
    }
    auto it = dragged_.find(id);
    // A drag end without any movement leaves the store untouched.
    if (it == dragged_.end()) return;
    const Vector2 moved = it->second;
    // Has to be erased before NudgeControl, whose Refresh leaves the offset of a control in
    // dragged_ alone. Otherwise the handle would stay where the finger left it, even when the
    // stored place was corrected.
    dragged_.erase(it);
    // The whole control stays on the screen, where a thumb can still reach it.
    NudgeControl(id, moved);
}

void SettingsScreen::Refresh() {
    // Noted first, so that a change made by this screen, which calls Refresh itself, does not
    // cause a second one in OnFrame.
    seen_ = Options::generation();
    if (!isOpen()) return;
    if (UiRect* parent = rows.get())
        for (engine::Transform* row : parent->transform()->children()) {
            // The name decides how the row is filled: the sound switch, then the binding rows, and
            // anything else is taken as an option path.
            const std::string& name = row->sceneObject()->name();
            if (name == "sound.switch") {
                if (engine::Text* t = TextAt(row->sceneObject(), "Value"))
                    t->text = GameManager::Instance().sound ? "ON" : "OFF";
            } else if (name.starts_with("bind.")) {
                for (const BindAction& a : BindActions())
                    if (name == "bind." + a.id) {
                        for (auto [slot, pad, n] :
                             {std::tuple{"Key1/Label", false, 1}, std::tuple{"Key2/Label", false, 2},
                              std::tuple{"Pad1/Label", true, 1}, std::tuple{"Pad2/Label", true, 2}})
                            if (engine::Text* t = TextAt(row->sceneObject(), slot)) {
                                // capture_.on is tested first, so the action index is only used
                                // while a slot listens. The addresses can be compared because both
                                // come from the same list.
                                const bool waiting = capture_.on &&
                                                     &BindActions()[std::size_t(capture_.action)] == &a &&
                                                     capture_.pad == pad && capture_.slot == n;
                                t->text = waiting ? "..." : SlotText(a, pad, n);
                            }
                    }
            } else if (engine::Text* t = TextAt(row->sceneObject(), "Value")) {
                t->text = ValueText(name);
            }
        }
    if (UiRect* side = touchRows.get())
        for (engine::Transform* row : side->transform()->children())
            if (engine::Text* t = TextAt(row->sceneObject(), "Value")) {
                // selected_ may name no known control, for a mode without any; the picker then
                // shows a dash.
                const TouchControl* c = FindTouchControl(selected_);
                const std::string& name = row->sceneObject()->name();
                if (name == "touch.control") t->text = c ? c->label : "-";
                else if (name.starts_with("touch.selected."))
                    t->text = ValueText("touch." + selected_ + name.substr(14));
            }
    if (engine::Text* t = previewLabel.get()) t->text = std::string(ModeName(touchMode_)) + " HUD";
    for (int i = 0; i < modeTabs.Length(); ++i)
        if (engine::Image* tab = modeTabs[std::size_t(i)].get())
            tab->color =
                i + 1 == touchMode_ ? engine::Color(0.36f, 0.45f, 0.25f, 1) : engine::Color(0.25f, 0.27f, 0.24f, 1);
    if (UiRect* area = preview.get())
        for (engine::Transform* h : area->transform()->children()) {
            // The readouts share this parent. Their names are no control ids, so they are skipped
            // and keep the place BuildPreviewHud gave them.
            const TouchControl* c = ControlOf(h->sceneObject()->name(), touchMode_);
            auto* rect = h->Get<UiRect>();
            if (!c || !rect) continue;
            const controls::ControlLayout l = LayoutOf(*c);
            // A control of size 120 that the player enlarged to 1.5 is drawn 120 * 1.5 * 0.5 = 90
            // wide.
            const float size = c->size * l.size * kPreviewScale;
            rect->anchorMin = rect->anchorMax = {0, 0};
            // A handle being dragged follows the finger; it settles when the drag ends.
            if (!dragged_.count(c->id)) rect->offset = (c->centre + l.offset) * kPreviewScale;
            rect->size = {size, size};
            if (auto* img = h->Get<engine::Image>()) {
                // Lighter than in play, so the dark buttons show on the preview's ground.
                auto lighter = [](float v) { return v + (1 - v) * 0.3f; };
                // Each channel goes 30% of the way to white: 0.2 becomes 0.44, and 1 stays 1.
                img->color = {lighter(c->color.r), lighter(c->color.g), lighter(c->color.b), 1};
                // The control's own alpha counts as at least 0.6, so a faint one can still be
                // found here, while the player's opacity keeps its full effect: alpha 0.3 at
                // opacity 0.5 shows at 0.6 * 0.5 = 0.3.
                img->color.a = std::max(c->color.a, 0.6f) * l.opacity;
            }
            if (auto* outline = h->transform()->Find("Selected")) {
                // The ring marks the selected control, and the colour set below changes while the
                // keys are moving it.
                outline->sceneObject()->Activate(c->id == selected_ || c->id == moving_);
                if (auto* ring = outline->Get<engine::Image>())
                    ring->color =
                        c->id == moving_ ? engine::Color(0.35f, 0.85f, 1, 1) : engine::Color(1, 0.85f, 0.3f, 1);
            }
        }
    // Last, because it compares the offsets and sizes just set.
    LabelStackedHandles();
}

void SettingsScreen::LabelStackedHandles() {
    UiRect* area = preview.get();
    if (!area) return;
    struct Handle {
        const TouchControl* control;
        UiRect* rect;
        engine::Text* label;
    };
    std::vector<Handle> handles;  // in drawing order: later ones lie over earlier ones
    for (engine::Transform* h : area->transform()->children())
        if (const TouchControl* c = ControlOf(h->sceneObject()->name(), touchMode_))
            if (auto* rect = h->Get<UiRect>()) handles.push_back({c, rect, TextAt(h->sceneObject(), "Label")});
    // Controls that share a place in play (only one shows at a time) would print their names over
    // each other: the top one names them all, the ones under it stay quiet.
    for (std::size_t i = 0; i < handles.size(); ++i) {
        // Starts from the plain label on each pass, so names added by an earlier pass do not pile
        // up.
        std::string text = handles[i].control->label;
        bool covered = false;
        for (std::size_t j = 0; j < handles.size(); ++j) {
            if (j == i) continue;
            const Vector2 d = handles[j].rect->offset - handles[i].rect->offset;
            // Two handles count as stacked when their centres are no further apart than half the
            // smaller width: for widths 60 and 40 that is 20, so 15 apart is stacked and 25 is
            // not.
            const float reach = 0.5f * std::min(handles[i].rect->size.x, handles[j].rect->size.x);
            if (std::hypot(d.x, d.y) > reach) continue;
            // A later handle in reach lies on top and silences this one; an earlier one lies
            // underneath and lends its name. With A drawn before B, A's label is switched off and
            // B reads "B", then "A" on the next line.
            if (j > i) covered = true;
            else text += "\n" + handles[j].control->label;
        }
        if (handles[i].label) {
            handles[i].label->SetEnabled(!covered);
            handles[i].label->text = text;
        }
    }
}

// ---- rebinding

void SettingsScreen::StartCapture(int action, bool pad, int slot) {
    Click();
    // Picking another slot while one listens simply replaces it. The frame is kept so that OnFrame
    // can skip the press that started this.
    capture_ = {true, action, pad, slot, engine::Clock::frameCount()};
    ListenForBinding(true);
    const BindAction& a = BindActions()[std::size_t(action)];
    Say(std::string("Press a ") + (pad ? "pad button" : "key or mouse button") + " for " + a.label +
        " (Escape cancels, Backspace clears).");
    Refresh();
}

void SettingsScreen::EndCapture(const std::string& text) {
    // Cleared before Refresh, so the slot's "..." gives way to the name of its binding.
    capture_.on = false;
    ListenForBinding(false);
    Say(text);
    Refresh();
}

void SettingsScreen::OnDisabled() {
    // Gone while a slot listened (the scene left): the focus reads the keys again.
    if (capture_.on) ListenForBinding(false);
    capture_.on = false;
}

void SettingsScreen::OnFrame() {
    if (!isOpen()) return;
    // Comes before the other input, so Escape puts a control down here and does not close the
    // screen.
    if (!moving_.empty()) {
        UpdateMoving();
        return;
    }
    if (capture_.on) {
        // The press that began the capture (Return on a focused slot) is not the new key.
        if (engine::Clock::frameCount() <= capture_.frame) return;
        const BindAction& a = BindActions()[std::size_t(capture_.action)];
        const engine::KeyCode key = engine::Controls::PhysicalKeyDown();
        // Escape and Backspace are taken before any name is looked up, for pad slots as well, so
        // neither can be bound to an action from this screen.
        if (key == engine::KeyCode::Escape) {
            EndCapture("Nothing changed.");
            return;
        }
        if (key == engine::KeyCode::Backspace) {
            // Bind answers with a reason, or with an empty string when the change was made; the
            // player sees whichever applies.
            std::string why = Bind(a, capture_.pad, capture_.slot, "None");
            EndCapture(why.empty() ? a.label + ": slot cleared." : why);
            return;
        }
        std::string name;
        if (capture_.pad) {
            if (auto b = engine::Controls::PhysicalGamepadButtonDown(); b != engine::GamepadButton::Count) {
                const engine::OptionDef* def = Options::Find(BindPath(a, true, capture_.slot));
                // The option's choices have one entry ahead of the buttons, so button number 3 is
                // choices[4].
                name = def ? def->choices[std::size_t(b) + 1] : std::string();
            }
        } else if (key != engine::KeyCode::None) {
            name = engine::KeyCodeName(key);
        }
        // Nothing suitable was pressed in this frame, so the slot goes on listening. A key pressed
        // while a pad slot listens also ends up here.
        if (name.empty()) return;
        std::string why = Bind(a, capture_.pad, capture_.slot, name);
        // The capture ends even when Bind refuses, with its reason on the message line; another
        // try needs a new press on the slot.
        EndCapture(why.empty() ? a.label + " is now on " + name + "." : why);
        return;
    }
    // Back (Escape, the pad's B) closes the screen; the held key must not act again under it.
    if (engine::Controls::HasAxis("Cancel") ? engine::Controls::ButtonPressed("Cancel")
                                            : engine::Controls::KeyPressed(engine::KeyCode::Escape)) {
        BtnClose();
        engine::Controls::IgnoreHeld();
        return;
    }
    // Catches changes made outside this screen's own handlers, so the values on show do not go
    // stale while it is open.
    if (seen_ != Options::generation()) Refresh();
}

// ---------------------------------------------------------------- TouchLayoutHandle

void TouchLayoutHandle::Describe(engine::Describer<TouchLayoutHandle>& d) {
    d.Field("control", &TouchLayoutHandle::control).Field("owner", &TouchLayoutHandle::owner);
}

// Measured in the parent's space and not the handle's own, since the handle moves during the drag.
// Without a parent rect the result is (0, 0), and a drag then has no distance.
Vector2 TouchLayoutHandle::Local(Vector2 screen) const {
    Vector2 local{0, 0};
    engine::Transform* parent = transform()->parent();
    auto* rect = parent ? parent->Get<UiRect>() : nullptr;
    if (rect) rect->ScreenPointToLocalPoint(screen, local);
    return local;
}

void TouchLayoutHandle::OnPress(engine::PointerEvent&) {
    if (SettingsScreen* s = owner.get()) s->SelectControl(control);
}

// Both ends of the pointer's step are converted and subtracted, which leaves a pure distance in
// preview units whatever the window's scale. If a preview unit covers 2 pixels, a drag of 10
// pixels gives 5, which MoveControl counts as 10 on the HUD.
void TouchLayoutHandle::OnDrag(engine::PointerEvent& e) {
    if (SettingsScreen* s = owner.get())
        s->MoveControl(control, Local(e.position) - Local(e.position - e.delta), false);
}

// Only says that the drag is over; the distance to store was gathered by the earlier calls.
void TouchLayoutHandle::OnDragEnd(engine::PointerEvent&) {
    if (SettingsScreen* s = owner.get()) s->MoveControl(control, {0, 0}, true);
}

void RegisterSettingsTypes() {
    engine::TypeRegistry::Add<SettingsScreen>();
    engine::TypeRegistry::Add<TouchLayoutHandle>();
}

}  // namespace triad
