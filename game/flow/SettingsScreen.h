#pragma once
// The settings screen, opened from the main menu and from the pause popup: five pages (controls,
// keys, touch layout, sound, display) whose rows are built from the player's options
// (GameSettings.h) out of ordinary UI buttons and labels, so the menus' focus navigation reaches
// them. Every change applies at once and is kept in the prefs store.
//
// Rows are named after their option ("controls.lookSensitivityX") with the buttons "Minus" and
// "Plus"; key rows after their action ("bind.fire") with "Key1", "Key2", "Pad1", "Pad2"; the
// touch layout's handles after their control ("sniper.zoom"), on a preview of one mode's HUD at a
// time (the buttons "Mode1".."Mode3" pick it). Without a pointer a handle is focused and pressed,
// then moved with the arrows, the D-pad or the left stick until Return, Escape or a pad button
// puts it down. The touch rows ("touch.control", "touch.selected.size", "touch.selected.opacity")
// pick the control and change the one selected.

#include <map>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace triad {

class MainMenu;

class SettingsScreen : public engine::Behaviour {
    TRIAD_COMPONENT(SettingsScreen, engine::Behaviour)

public:
    static void Describe(engine::Describer<SettingsScreen>& d);

    enum Page { Controls = 0, Keys, Touch, Sound, Display, PageCount };

    engine::Ref<engine::SceneObject> screen;             ///< shown while open
    engine::Ref<engine::UiRect> rows;                    ///< where a page's rows go
    engine::Ref<engine::Text> message;                   ///< conflicts, "press a key", hints
    engine::Array<engine::Ref<engine::Image>> tabs;      ///< the page buttons, by page
    engine::Ref<engine::SceneObject> touchEditor;        ///< the touch page's preview and rows
    engine::Ref<engine::UiRect> preview;                 ///< the HUD preview the handles sit on
    engine::Ref<engine::UiRect> touchRows;               ///< size and opacity of the selected control
    engine::Ref<engine::Text> previewLabel;              ///< whose HUD the preview shows
    engine::Array<engine::Ref<engine::Image>> modeTabs;  ///< the preview's mode buttons, modes 1..3
    engine::Ref<MainMenu> mainMenu;                      ///< the main menu's, when opened there
    engine::Ref<engine::AudioSource> click;              ///< button click sound

    /// Opens on the controls page (not while a main menu panel is open).
    void BtnOpen();
    /// Closes; whatever was changed is already applied and stored.
    void BtnClose();
    /// Shows page `page` (0 controls .. 4 display).
    void BtnTab(int page);
    /// The shown page's options back to their defaults (on the touch page, the shown mode's).
    void BtnReset();
    /// The touch page previews mode `mode`'s HUD (1 sniper, 2 infantry, 3 tank).
    void BtnTouchMode(int mode);

    bool isOpen() const;
    int page() const { return page_; }
    /// The touch control the size and opacity rows change.
    const std::string& selectedControl() const { return selected_; }
    /// The mode whose HUD the touch page shows.
    int touchMode() const { return touchMode_; }
    /// The control being moved with keys or a pad, or empty.
    const std::string& movingControl() const { return moving_; }

    /// The touch page: `id` is selected; moved by `canvasDelta` (preview units) when given.
    void SelectControl(const std::string& id);
    void MoveControl(const std::string& id, engine::Vector2 previewDelta, bool store);
    /// A handle was pressed: selects it, and with the keys or a pad in use starts moving it.
    void PressHandle(const std::string& id);
    /// Selects the shown mode's next (`by` 1) or previous (-1) control.
    void CycleControl(int by);

    void OnFrame() override;
    void OnDisabled() override;

private:
    float bindScale_ = 1;  ///< the key rows' scale, so every action fits the rows' area
    void Build();
    void BuildControls();
    void BuildKeys();
    void BuildTouch();
    void BuildTouchRows();
    void BuildSound();
    void BuildDisplay();
    /// Handles that lie on one another (controls sharing a place in play) show one label.
    void LabelStackedHandles();
    void Refresh();
    engine::SceneObject* AddRow(const char* templateName, const std::string& name, const std::string& label,
                                engine::UiRect* parent, int index);
    void AddOptionRow(const std::string& path, const std::string& label, engine::UiRect* parent, int index);
    void AddSoundSwitchRow(int index);
    void StepOption(const std::string& path, int direction);
    void ToggleSound();
    void BuildPreviewHud();
    void StopMoving(const std::string& text);
    void UpdateMoving();
    /// Moves the control by `delta` reference units, kept on screen, and stores it.
    void NudgeControl(const std::string& id, engine::Vector2 delta);
    void StartCapture(int action, bool pad, int slot);
    void EndCapture(const std::string& text);
    void Say(const std::string& text);
    void Click();

    int page_ = Controls;
    std::map<std::string, engine::Vector2> dragged_;  ///< moves of handles still being dragged
    std::string selected_ = "sniper.joystick";
    int touchMode_ = 1;
    std::string moving_;    ///< the control the keys move
    long movingFrame_ = 0;  ///< the frame moving began (its key is not a move)
    engine::Vector2 heldDir_{0, 0};
    float nextRepeat_ = 0;
    long seen_ = -1;  ///< options generation the labels show
    struct Capture {
        bool on = false;
        int action = 0;
        bool pad = false;
        int slot = 1;
        long frame = 0;  ///< the frame it began; keys of that frame are the press that began it
    } capture_;
};

/// A control's handle on the touch layout preview: pressed it selects the control, dragged it
/// moves it; the place is kept when the drag ends.
class TouchLayoutHandle : public engine::Behaviour,
                          public engine::PressTarget,
                          public engine::DragTarget,
                          public engine::DragEndTarget {
    TRIAD_COMPONENT(TouchLayoutHandle, engine::Behaviour)

public:
    static void Describe(engine::Describer<TouchLayoutHandle>& d);

    std::string control;  ///< the layout id it moves
    engine::Ref<SettingsScreen> owner;

    void OnPress(engine::PointerEvent& e) override;
    void OnDrag(engine::PointerEvent& e) override;
    void OnDragEnd(engine::PointerEvent& e) override;
    bool WantsUpdates() const override { return false; }

private:
    engine::Vector2 Local(engine::Vector2 screen) const;
};

void RegisterSettingsTypes();

}  // namespace triad
