#pragma once
// The event system: turns pointer input into events for the topmost raycast target under the
// pointer. Raycast targets are enabled Graphics with raycastTarget on, on active objects of
// enabled screen-space canvases, outside canvas groups that let the pointer through; the topmost
// is on the canvas of highest sortingOrder, then the latest in hierarchy order (later siblings
// and children draw over earlier ones). An event goes to the nearest object, from the hit one up
// through its parents, that has an active component implementing the event's handler.
//
// Positions: screen pixels from the bottom-left corner, y up, as engine::Controls gives them.
//
// Feeds: pushed pointer input (PointerDown/Move/Up) and input scripts (ScriptClick...) are queued
// and handled in BeginFrame, in the order given; script gestures that span frames (a drag) are
// spread over the next frames.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

/// A script action's outcome: false with a reason naming what went wrong.
struct UiResult {
    bool ok = true;
    std::string reason;
    explicit operator bool() const { return ok; }
    static UiResult Fail(std::string why) { return {false, std::move(why)}; }
};

class EventSystem : public Subsystem {
public:
    static constexpr int kMousePointer = -1;
    static constexpr int kFirstScriptPointer = 1000;

    /// The running frame loop's event system, or nullptr.
    static EventSystem* current();

    const char* name() const override { return "ui-events"; }
    void BeginFrame() override;
    void SceneUnloading(Scene& scene) override;

    /// Pixels a pressed pointer must move before a drag begins.
    float pixelDragThreshold = 10;
    /// Whether BeginFrame also reads the touches and mouse of engine::Controls.
    bool readInput = true;

    // ---- pushed input (window events, tests); handled in the next BeginFrame ----
    void PointerDown(int pointerId, Vector2 screenPos);
    void PointerMove(int pointerId, Vector2 screenPos);
    void PointerUp(int pointerId, Vector2 screenPos);

    // ---- input scripts: the element by path, hit at the centre of its screen rectangle ----
    /// Down and up on the element's centre (a click when nothing covers it).
    UiResult ScriptClick(std::string_view path);
    /// Down only; the pointer stays pressed until ScriptUp on the same path.
    UiResult ScriptDown(std::string_view path);
    /// Releases the pointer ScriptDown pressed on `path`, where it is now.
    UiResult ScriptUp(std::string_view path);
    /// Presses the centre, moves by (dx, dy) pixels (y up) over the next frames, and releases.
    /// The drag begins on the first move, whatever its length.
    UiResult ScriptDrag(std::string_view path, float dx, float dy);

    // ---- queries ----
    /// Where a click on the element at `path` would land: the centre of its screen rectangle,
    /// if the element is active, on the screen and not covered there by another target.
    UiResult ScriptTarget(std::string_view path, Vector2& centre) const;
    /// The topmost raycast target at a screen point; invalid when none.
    UiHit Raycast(Vector2 screenPos) const;
    /// Every raycast target at a screen point, topmost first.
    std::vector<UiHit> RaycastAll(Vector2 screenPos) const;
    /// True while the pointer is over a raycast target (touches only while pressed).
    bool IsPointerOverGameObject(int pointerId = kMousePointer) const;
    /// The state of a pointer the system knows, or nullptr.
    const PointerEvent* pointer(int pointerId) const;

private:
    struct Action {
        enum Kind { Down, Move, Up } kind;
        int pointerId;
        Vector2 pos;
        int delayFrames = 0;
        bool script = false;
        bool inPlace = false;  ///< an Up where the pointer is now
    };
    struct Pointer {
        PointerEvent data;
        bool down = false;
    };

    void Handle(const Action& a);
    void HandleMove(Pointer& p, Vector2 pos);
    void UpdateHover(Pointer& p, SceneObject* over);
    void ReadInput();

    std::deque<Action> queue_;
    std::map<int, Pointer> pointers_;
    std::map<std::string, int, std::less<>> held_;  ///< script path -> pointer pressed by ScriptDown
    int nextScriptPointer_ = kFirstScriptPointer;
    std::vector<int> inputTouches_;  ///< touches read from Input that are down
    bool inputMouseDown_ = false;
    Vector2 inputMousePos_{-1, -1};
};

}  // namespace engine
