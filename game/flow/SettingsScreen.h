#pragma once
// The settings screen, opened from the main menu and from the pause popup: five pages (controls,
// keys, touch layout, sound, display) whose rows are built from the player's options
// (GameSettings.h) out of ordinary UI buttons and labels, so the menus' focus navigation reaches
// them. Every change applies at once and is kept in the prefs store.
//
// Rows are named after their option ("controls.lookSensitivityX") with the buttons "Minus" and
// "Plus"; key rows after their action ("bind.fire") with "Key1", "Key2", "Pad1", "Pad2"; the
// touch layout's handles after their control ("joystick", "Fire1").

#include <map>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace triad {

class MainMenu;

class SettingsScreen : public engine::MonoBehaviour {
    TRIAD_COMPONENT(SettingsScreen, engine::MonoBehaviour)

public:
    static void Describe(engine::Describer<SettingsScreen>& d);

    enum Page { Controls = 0, Keys, Touch, Sound, Display, PageCount };

    engine::Ref<engine::GameObject> screen;        ///< shown while open
    engine::Ref<engine::RectTransform> rows;       ///< where a page's rows go
    engine::Ref<engine::Text> message;             ///< conflicts, "press a key", hints
    engine::Array<engine::Ref<engine::Image>> tabs;  ///< the page buttons, by page
    engine::Ref<engine::GameObject> touchEditor;   ///< the touch page's preview and rows
    engine::Ref<engine::RectTransform> preview;    ///< the HUD preview the handles sit on
    engine::Ref<engine::RectTransform> touchRows;  ///< size and opacity of the selected control
    engine::Ref<engine::Text> selectedLabel;       ///< which control the touch rows change
    engine::Ref<MainMenu> mainMenu;                ///< the main menu's, when opened there
    engine::Ref<engine::AudioSource> click;        ///< button click sound

    /// Opens on the controls page (not while a main menu panel is open).
    void BtnOpen();
    /// Closes; whatever was changed is already applied and stored.
    void BtnClose();
    /// Shows page `page` (0 controls .. 4 display).
    void BtnTab(int page);
    /// The shown page's options back to their defaults.
    void BtnReset();

    bool isOpen() const;
    int page() const { return page_; }
    /// The touch control the size and opacity rows change.
    const std::string& selectedControl() const { return selected_; }

    /// The touch page: `id` is selected; moved by `canvasDelta` (preview units) when given.
    void SelectControl(const std::string& id);
    void MoveControl(const std::string& id, engine::Vector2 previewDelta, bool store);

    void Update() override;
    void OnDisable() override;

private:
    void Build();
    void BuildControls();
    void BuildKeys();
    void BuildTouch();
    void BuildTouchRows();
    void BuildSound();
    void BuildDisplay();
    void Refresh();
    engine::GameObject* AddRow(const char* templateName, const std::string& name, const std::string& label,
                               engine::RectTransform* parent, int index);
    void AddOptionRow(const std::string& path, const std::string& label, engine::RectTransform* parent, int index);
    void AddSoundSwitchRow(int index);
    void StepOption(const std::string& path, int direction);
    void ToggleSound();
    void StartCapture(int action, bool pad, int slot);
    void EndCapture(const std::string& text);
    void Say(const std::string& text);
    void Click();

    int page_ = Controls;
    std::map<std::string, engine::Vector2> dragged_;  ///< moves of handles still being dragged
    std::string selected_ = "joystick";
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
class TouchLayoutHandle : public engine::MonoBehaviour,
                          public engine::IPointerDownHandler,
                          public engine::IDragHandler,
                          public engine::IEndDragHandler {
    TRIAD_COMPONENT(TouchLayoutHandle, engine::MonoBehaviour)

public:
    static void Describe(engine::Describer<TouchLayoutHandle>& d);

    std::string control;                 ///< the layout id it moves
    engine::Ref<SettingsScreen> owner;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    bool WantsUpdates() const override { return false; }

private:
    engine::Vector2 Local(engine::Vector2 screen) const;
};

void RegisterSettingsTypes();

}  // namespace triad
