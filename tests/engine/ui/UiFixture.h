#pragma once
// Small canvases built in code for the UI tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace ui_test {

using namespace engine;

/// Records every pointer event it gets as "Name.Event".
class Recorder : public Behaviour,
                 public PressTarget,
                 public ReleaseTarget,
                 public ClickTarget,
                 public DragBeginTarget,
                 public DragTarget,
                 public DragEndTarget {
    TRIAD_COMPONENT(Recorder, Behaviour)

public:
    static inline std::vector<std::string> journal;
    static inline Vector2 dragged{0, 0};
    void Note(const char* what) { journal.push_back(sceneObject()->name() + "." + what); }
    void OnPress(PointerEvent&) override { Note("Down"); }
    void OnRelease(PointerEvent&) override { Note("Up"); }
    void OnClick(PointerEvent&) override { Note("Click"); }
    void OnDragBegin(PointerEvent&) override { Note("BeginDrag"); }
    void OnDrag(PointerEvent& e) override {
        Note("Drag");
        dragged += e.delta;
    }
    void OnDragEnd(PointerEvent&) override { Note("EndDrag"); }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        events->readInput = false;
        ui = rt.AddSubsystem(std::make_unique<UiSystem>(uiOnDemand));
    }

    static void SetScreen(int w, int h) {
        Viewport::width = w;
        Viewport::height = h;
    }
    static std::vector<std::string> Take() { return std::exchange(Recorder::journal, {}); }

    SceneObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        SceneObject* go = SceneObject::Create(name);
        go->Add<Canvas>()->sortingOrder = sortingOrder;
        return go;
    }
    /// An element with a UiRect; centred anchors and pivot unless given.
    SceneObject* MakeRect(const std::string& name, SceneObject* parent, Vector2 pos, Vector2 size,
                          Vector2 anchorMin = {0.5f, 0.5f}, Vector2 anchorMax = {0.5f, 0.5f},
                          Vector2 pivot = {0.5f, 0.5f}) {
        SceneObject* go = SceneObject::Create(name, parent->transform());
        auto* rt_ = go->Add<UiRect>();
        rt_->anchorMin = anchorMin;
        rt_->anchorMax = anchorMax;
        rt_->pivot = pivot;
        rt_->offset = pos;
        rt_->size = size;
        return go;
    }
    /// A raycast-target image that records its events.
    SceneObject* MakeTarget(const std::string& name, SceneObject* parent, Vector2 pos = {0, 0},
                            Vector2 size = {200, 100}) {
        SceneObject* go = MakeRect(name, parent, pos, size);
        go->Add<Image>();
        go->Add<Recorder>();
        return go;
    }
    /// Screen point (bottom-left origin) of a canvas position, for the 1280x720 reference screen.
    static Vector2 At(float x, float y) { return {640 + x, 360 + y}; }

    Runtime rt;
    EventSystem* events = nullptr;
    UiSystem* ui = nullptr;
    bool uiOnDemand = false;  ///< set before SetUp: the UI laid out when asked, as in headless game runs
};

}  // namespace ui_test
