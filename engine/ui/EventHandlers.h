#pragma once
// Pointer events and the interfaces components implement to receive them. A component takes an
// event by also deriving from the handler interface:
//     class Joystick : public engine::Behaviour, public engine::DragTarget { ... };
// Positions are screen pixels from the bottom-left corner, y up (as engine::Controls gives them).

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Graphic;

/// What the pointer hit: the topmost raycast target under it.
struct UiHit {
    Ref<SceneObject> sceneObject;  ///< the object of the graphic hit
    Ref<Graphic> graphic;
    Vector2 screenPosition{0, 0};
    int sortingOrder = 0;  ///< of the graphic's root canvas
    bool isValid() const { return bool(sceneObject); }
};

/// One pointer (a touch, the mouse or a script's pointer) as the handlers see it.
struct PointerEvent {
    /// -1 the mouse; 0, 1... touches (their finger ids); 1000 on the pointers of input scripts.
    int pointerId = -1;
    Vector2 position{0, 0};       ///< now, screen pixels (bottom-left origin)
    Vector2 delta{0, 0};          ///< since the pointer's last event
    Vector2 pressPosition{0, 0};  ///< where it went down
    bool dragging = false;        ///< a drag has begun
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0;               ///< real seconds of the last press
    Ref<SceneObject> pointerEnter;     ///< the object under the pointer
    Ref<SceneObject> pointerPress;     ///< the object that took the press (down or click handler)
    Ref<SceneObject> rawPointerPress;  ///< the object hit when pressed, handler or not
    Ref<SceneObject> pointerDrag;      ///< the object that takes the drag
    UiHit currentHit;
    UiHit pressHit;
    bool used = false;
    void Use() { used = true; }
};

struct PointerTarget {
    virtual ~PointerTarget() = default;
};
struct PressTarget : virtual PointerTarget {
    virtual void OnPress(PointerEvent& eventData) = 0;
};
struct ReleaseTarget : virtual PointerTarget {
    virtual void OnRelease(PointerEvent& eventData) = 0;
};
/// Called when the pointer goes down and comes up on the same object.
struct ClickTarget : virtual PointerTarget {
    virtual void OnClick(PointerEvent& eventData) = 0;
};
struct HoverBeginTarget : virtual PointerTarget {
    virtual void OnHoverBegin(PointerEvent& eventData) = 0;
};
struct HoverEndTarget : virtual PointerTarget {
    virtual void OnHoverEnd(PointerEvent& eventData) = 0;
};
struct DragBeginTarget : virtual PointerTarget {
    virtual void OnDragBegin(PointerEvent& eventData) = 0;
};
struct DragTarget : virtual PointerTarget {
    virtual void OnDrag(PointerEvent& eventData) = 0;
};
struct DragEndTarget : virtual PointerTarget {
    virtual void OnDragEnd(PointerEvent& eventData) = 0;
};

}  // namespace engine
