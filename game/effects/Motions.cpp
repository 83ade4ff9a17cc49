/*
 * Moves objects from their own Update or FixedUpdate hooks, without tweens. ArrowAnimation is the
 * exception in form: its Update only launches a coroutine, and the isRunning flag keeps one cycle
 * from overlapping the next. UISlideIn depends on hook order, since Awake records the resting
 * place that OnEnable and Update work from.
 */
#include "game/effects/Motions.h"

#include <algorithm>

#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/core/Time.h"

namespace triad {

using engine::Time;
using engine::Vector2;
using engine::Vector3;

// ---------------------------------------------------------------- ArrowAnimation

void ArrowAnimation::Describe(engine::Describer<ArrowAnimation>& d) {
    d.Field("objects", &ArrowAnimation::objects)
        .Field("speed", &ArrowAnimation::speed)
        .Field("attractorMode", &ArrowAnimation::attractorMode)
        .Field("isRunning", &ArrowAnimation::isRunning)
        .Field("currentIndex", &ArrowAnimation::currentIndex);
}

void ArrowAnimation::Start() {
    attractorMode = true;
    // Hides the whole chain first, so that only the object of the current cycle is visible.
    for (auto& o : objects) o->SetActive(false);
}

void ArrowAnimation::Update() {
    if (attractorMode && !isRunning) StartCoroutine(Cycle());
}

engine::Routine ArrowAnimation::Cycle() {
    // Raised before the wait, so that Update does not start a second cycle while this one is
    // suspended.
    isRunning = true;
    engine::Ref<engine::GameObject> shown = objects[std::size_t(currentIndex)];
    shown->SetActive(true);
    co_await engine::WaitForSeconds{speed};
    shown->SetActive(false);
    ++currentIndex;
    // Wraps to the start of the chain: with three objects the index runs 0, 1, 2, and 3 becomes 0.
    if (currentIndex >= objects.Length()) currentIndex = 0;
    isRunning = false;
}

// ---------------------------------------------------------------- spins and scrolls

void AxisRotator::Describe(engine::Describer<AxisRotator>& d) {
    d.Field("Axis", &AxisRotator::Axis).Field("smooth", &AxisRotator::smooth);
}

// Scaled by frame time: 90 degrees a second over a 0.02 s frame with smooth 1 turns 1.8 degrees.
void AxisRotator::Update() { transform()->Rotate(Axis * Time::deltaTime() * smooth); }

void AS_rotation::Describe(engine::Describer<AS_rotation>& d) { d.Field("Speed", &AS_rotation::Speed); }

// No frame time enters here, so 2 degrees a frame is 120 degrees a second at 60 frames a second
// but 60 at 30.
void AS_rotation::Update() { transform()->Rotate(Speed); }

void ScrollScript::Describe(engine::Describer<ScrollScript>& d) {
    d.Field("speed", &ScrollScript::speed).Field("direction", &ScrollScript::direction);
}

void ScrollScript::Update() {
    // With the default speed (3,0) and direction (-1,0), a 0.02 s frame moves the object -0.06
    // along its local x.
    transform()->Translate(Vector3(speed.x * direction.x, speed.y * direction.y, 0) * Time::deltaTime());
}

// ---------------------------------------------------------------- UISlideIn

void UISlideIn::Describe(engine::Describer<UISlideIn>& d) {
    d.Field("slideType", &UISlideIn::slideType)
        .Field("rectObject", &UISlideIn::rectObject)
        .Field("anchoredPosition", &UISlideIn::anchoredPosition)
        .Field("startingPosition", &UISlideIn::startingPosition)
        .Field("smooth", &UISlideIn::smooth)
        .Field("tempPosition", &UISlideIn::tempPosition);
}

void UISlideIn::Awake() {
    rectObject = GetComponent<engine::RectTransform>();
    anchoredPosition = rectObject->anchoredPosition;
    startingPosition = anchoredPosition;
}

void UISlideIn::OnEnable() {
    // One whole canvas off (the screen in canvas units), so it starts out of sight at any scale.
    float unit = 1;
    // Screen pixels divided by the root canvas's scale give canvas units: 1920 pixels at scale 2
    // are 960 units. The lower bound keeps a zero scale from dividing by zero.
    if (auto* canvas = GetComponentInParent<engine::Canvas>()) unit = std::max(canvas->rootCanvas()->scaleFactor(), 1e-3f);
    const float w = float(engine::Screen::width) / unit, h = float(engine::Screen::height) / unit;
    // Shifts one axis only; the other stays at its resting value. With a width of 960 units,
    // FromLeft moves an element resting at x 100 to -860.
    switch (slideType) {
        case SlideType::FromBottom: startingPosition.y -= h; break;
        case SlideType::FromTop: startingPosition.y += h; break;
        case SlideType::FromLeft: startingPosition.x -= w; break;
        case SlideType::FromRight: startingPosition.x += w; break;
    }
    rectObject->anchoredPosition = startingPosition;
}

void UISlideIn::Update() {
    switch (slideType) {
        case SlideType::FromLeft:
        case SlideType::FromRight:
            // The current position is fed back in as the start, so each frame closes a fixed share
            // of the remaining gap. With smooth 0.5 that share is half: -860, -380, -140 toward
            // 100. A smooth of 0 never moves it, and the pace follows the frame rate.
            startingPosition.x = engine::math::SmoothStep(startingPosition.x, anchoredPosition.x, smooth);
            break;
        case SlideType::FromBottom:
        case SlideType::FromTop:
            startingPosition.y = engine::math::SmoothStep(startingPosition.y, anchoredPosition.y, smooth);
            break;
    }
    rectObject->anchoredPosition = startingPosition;
}

// ---------------------------------------------------------------- UpdateRotation

void UpdateRotation::Describe(engine::Describer<UpdateRotation>& d) { d.Field("count", &UpdateRotation::count); }

void UpdateRotation::Start() { count = 0; }

void UpdateRotation::FixedUpdate() {
    ++count;
    // Acts on steps 5, 10, 15 and so on; the steps between leave the rotation alone.
    if (count % 5 != 0) return;
    const Vector3 e = transform()->localEulerAngles();
    transform()->SetLocalEulerAngles(Vector3(e.x, e.y, 0));
}

}  // namespace triad
