/*
 * Sets up a runtime with event and UI systems, builds canvases and elements in code, and logs the
 * pointer events they get. A test makes its objects, runs a frame, feeds pointer input through the
 * event system, runs another frame and compares what Take returns. The journal is shared by all
 * recorders, so it shows the order of events across objects as well as within one.
 */
#pragma once
// Small canvases built in code for the UI tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace ui_test {

using namespace engine;

/// Records every pointer event it gets as "Name.Event".
class Recorder : public MonoBehaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
    TRIAD_COMPONENT(Recorder, MonoBehaviour)

public:
    // Static, so it outlives the objects and scenes that wrote to it; SetUp clears it for each
    // test.
    static inline std::vector<std::string> journal;
    // Sum of the deltas of all Drag events since SetUp; Take does not reset it.
    static inline Vector2 dragged{0, 0};
    void Note(const char* what) { journal.push_back(gameObject()->name() + "." + what); }
    void OnPointerDown(PointerEventData&) override { Note("Down"); }
    void OnPointerUp(PointerEventData&) override { Note("Up"); }
    void OnPointerClick(PointerEventData&) override { Note("Click"); }
    void OnBeginDrag(PointerEventData&) override { Note("BeginDrag"); }
    void OnDrag(PointerEventData& e) override {
        Note("Drag");
        dragged += e.delta;
    }
    void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The initialiser of a static local runs once per process, so types and assets are
        // registered for the first test and kept for the others.
        static bool assets = [] {
            RegisterUiTypes();
            InitUiAssets();
            return true;
        }();
        (void)assets;
        Recorder::journal.clear();
        Recorder::dragged = {0, 0};
        rt.NewEmptyScene();
        events = rt.AddSubsystem(std::make_unique<EventSystem>());
        // The tests feed pointers themselves through PointerDown, PointerMove, PointerUp and the
        // Script calls.
        events->readInput = false;
        ui = rt.AddSubsystem(std::make_unique<UiSystem>());
    }

    static void SetScreen(int w, int h) {
        Screen::width = w;
        Screen::height = h;
    }
    // Hands over the journal and leaves it empty, so the next call returns just what came in
    // between.
    static std::vector<std::string> Take() { return std::exchange(Recorder::journal, {}); }

    GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return go;
    }
    /// An element with a RectTransform; centred anchors and pivot unless given.
    GameObject* MakeRect(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size,
                         Vector2 anchorMin = {0.5f, 0.5f}, Vector2 anchorMax = {0.5f, 0.5f}, Vector2 pivot = {0.5f, 0.5f}) {
        GameObject* go = GameObject::Create(name, parent->transform());
        // The underscore keeps it apart from the fixture's runtime, rt.
        auto* rt_ = go->AddComponent<RectTransform>();
        rt_->anchorMin = anchorMin;
        rt_->anchorMax = anchorMax;
        rt_->pivot = pivot;
        // With the default anchors this is the offset from the parent's centre, y up.
        rt_->anchoredPosition = pos;
        rt_->sizeDelta = size;
        return go;
    }
    /// A raycast-target image that records its events.
    GameObject* MakeTarget(const std::string& name, GameObject* parent, Vector2 pos = {0, 0}, Vector2 size = {200, 100}) {
        GameObject* go = MakeRect(name, parent, pos, size);
        go->AddComponent<Image>();
        go->AddComponent<Recorder>();
        return go;
    }
    /// Screen point (bottom-left origin) of a canvas position, for the 1280x720 reference screen.
    static Vector2 At(float x, float y) { return {640 + x, 360 + y}; }

    Runtime rt;
    // Both systems are owned by rt, which took them over in SetUp.
    EventSystem* events = nullptr;
    UiSystem* ui = nullptr;
};

}  // namespace ui_test
