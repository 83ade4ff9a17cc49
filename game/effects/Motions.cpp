/*
 * Moves objects by small per-frame or per-physics-step updates, with no tweening facility
 * involved. The hint chain is a coroutine that OnFrame restarts whenever the previous one has
 * finished, with isRunning as the handshake between them. The spins and scrolls keep no state and
 * add a step each frame. The slide-in records its resting place on creation, jumps off screen when
 * enabled and then eases back, so those three calls depend on that order.
 */
#include "game/effects/Motions.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Viewport.h"
#include "engine/ui/Canvas.h"

namespace triad {

using engine::Clock;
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

void ArrowAnimation::OnFirstFrame() {
    attractorMode = true;
    // Hides the whole chain first, so the only object visible is the one Cycle shows.
    for (auto& o : objects) o->Activate(false);
}

void ArrowAnimation::OnFrame() {
    if (attractorMode && !isRunning) StartSequence(Cycle());
}

engine::Routine ArrowAnimation::Cycle() {
    // Stays true across the wait below, which keeps OnFrame from starting a second cycle over this
    // one.
    isRunning = true;
    // Held in a local so that the object hidden after the wait is the one that was shown.
    engine::Ref<engine::SceneObject> shown = objects[std::size_t(currentIndex)];
    shown->Activate(true);
    co_await engine::Wait{speed};
    shown->Activate(false);
    ++currentIndex;
    // Wraps to the start: with three objects the index runs 0, 1, 2, 0.
    if (currentIndex >= objects.Length()) currentIndex = 0;
    isRunning = false;
}

// ---------------------------------------------------------------- spins and scrolls

void AxisRotator::Describe(engine::Describer<AxisRotator>& d) {
    d.Field("Axis", &AxisRotator::Axis).Field("smooth", &AxisRotator::smooth);
}

// Scaling by frame time keeps the rate steady: Axis y 90 with smooth 2 over a 0.02 s frame turns
// 3.6 degrees.
void AxisRotator::OnFrame() { transform()->Rotate(Axis * Clock::frameTime() * smooth); }

void AS_rotation::Describe(engine::Describer<AS_rotation>& d) { d.Field("Speed", &AS_rotation::Speed); }

void AS_rotation::OnFrame() { transform()->Rotate(Speed); }

void ScrollScript::Describe(engine::Describer<ScrollScript>& d) {
    d.Field("speed", &ScrollScript::speed).Field("direction", &ScrollScript::direction);
}

void ScrollScript::OnFrame() {
    // With the defaults, x moves 3 * -1 = -3 units a second, or -0.06 in a 0.02 s frame.
    transform()->Translate(Vector3(speed.x * direction.x, speed.y * direction.y, 0) * Clock::frameTime());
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

void UISlideIn::OnCreate() {
    rectObject = Get<engine::UiRect>();
    anchoredPosition = rectObject->offset;
    startingPosition = anchoredPosition;
}

void UISlideIn::OnEnabled() {
    // One whole canvas off (the screen in canvas units), so it starts out of sight at any scale.
    float unit = 1;
    // The lower bound keeps the division below from hitting zero; with no canvas above, unit stays
    // 1 and the sizes remain in pixels.
    if (auto* canvas = FindInParents<engine::Canvas>()) unit = std::max(canvas->rootCanvas()->scaleFactor(), 1e-3f);
    // A 1920 pixel wide viewport at scale factor 2 gives a w of 960 canvas units.
    const float w = float(engine::Viewport::width) / unit, h = float(engine::Viewport::height) / unit;
    switch (slideType) {
        case SlideType::FromBottom: startingPosition.y -= h; break;
        case SlideType::FromTop: startingPosition.y += h; break;
        case SlideType::FromLeft: startingPosition.x -= w; break;
        case SlideType::FromRight: startingPosition.x += w; break;
    }
    // Applied at once, so the element does not sit at its resting place until the next OnFrame.
    rectObject->offset = startingPosition;
}

void UISlideIn::OnFrame() {
    switch (slideType) {
        case SlideType::FromLeft:
        case SlideType::FromRight:
            // Each frame starts from the previous result, so the gap shrinks by a constant share:
            // with smooth 0.5, a gap of 800 becomes 400, then 200.
            startingPosition.x = engine::math::SmoothStep(startingPosition.x, anchoredPosition.x, smooth);
            break;
        case SlideType::FromBottom:
        case SlideType::FromTop:
            startingPosition.y = engine::math::SmoothStep(startingPosition.y, anchoredPosition.y, smooth);
            break;
    }
    rectObject->offset = startingPosition;
}

// ---------------------------------------------------------------- UpdateRotation

void UpdateRotation::Describe(engine::Describer<UpdateRotation>& d) { d.Field("count", &UpdateRotation::count); }

void UpdateRotation::OnFirstFrame() { count = 0; }

void UpdateRotation::OnPhysicsStep() {
    ++count;
    // Steps 1 to 4 return here and step 5 goes on, then 10, 15 and so on.
    if (count % 5 != 0) return;
    const Vector3 e = transform()->localEulerAngles();
    transform()->SetLocalEulerAngles(Vector3(e.x, e.y, 0));
}

}  // namespace triad
