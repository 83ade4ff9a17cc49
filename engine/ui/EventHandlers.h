#pragma once
// Pointer events and the interfaces components implement to receive them. A component takes an
// event by also deriving from the handler interface:
//     class Joystick : public engine::MonoBehaviour, public engine::IDragHandler { ... };
// Positions are screen pixels from the bottom-left corner, y up (as engine::Input gives them).

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class Graphic;

/// What the pointer hit: the topmost raycast target under it.
struct RaycastResult {
    Ref<GameObject> gameObject;  ///< the object of the graphic hit
    Ref<Graphic> graphic;
    Vector2 screenPosition{0, 0};
    int sortingOrder = 0;  ///< of the graphic's root canvas
    bool isValid() const { return bool(gameObject); }
};

/// One pointer (a touch, the mouse or a script's pointer) as the handlers see it.
struct PointerEventData {
    /// -1 the mouse; 0, 1... touches (their finger ids); 1000 on the pointers of input scripts.
    int pointerId = -1;
    Vector2 position{0, 0};       ///< now, screen pixels (bottom-left origin)
    Vector2 delta{0, 0};          ///< since the pointer's last event
    Vector2 pressPosition{0, 0};  ///< where it went down
    bool dragging = false;        ///< a drag has begun
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0;          ///< real seconds of the last press
    Ref<GameObject> pointerEnter;     ///< the object under the pointer
    Ref<GameObject> pointerPress;     ///< the object that took the press (down or click handler)
    Ref<GameObject> rawPointerPress;  ///< the object hit when pressed, handler or not
    Ref<GameObject> pointerDrag;      ///< the object that takes the drag
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool used = false;
    void Use() { used = true; }
};

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
/// Called when the pointer goes down and comes up on the same object.
struct IPointerClickHandler : virtual IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IPointerEnterHandler : virtual IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine
