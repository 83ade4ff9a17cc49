#pragma once
// Motions the components drive themselves, every frame or every physics step: the chain of hint
// objects, steady spins and scrolls, the slide-in of a screen element and the roll clearer.

#include <array>

#include "engine/core/Behaviour.h"
#include "engine/core/Codec.h"
#include "engine/ui/Canvas.h"

namespace triad {

/// Where a UISlideIn element comes in from.
enum class SlideType : int { FromBottom = 0, FromTop, FromLeft, FromRight };

}  // namespace triad

template <>
struct engine::EnumNames<triad::SlideType> {
    static constexpr std::array<const char*, 4> values{"FromBottom", "FromTop", "FromLeft", "FromRight"};
};

namespace triad {

/// Hint objects shown one at a time, in order, each for `speed` seconds of game time, for as
/// long as the component runs.
class ArrowAnimation : public engine::Behaviour {
    TRIAD_COMPONENT(ArrowAnimation, engine::Behaviour)

public:
    static void Describe(engine::Describer<ArrowAnimation>& d);

    engine::Array<engine::Ref<engine::SceneObject>> objects;  ///< the chain, shown in this order
    float speed = 1;                                          ///< seconds each object stays shown
    bool attractorMode = false;                               ///< cycles run while true (set on the first frame)
    bool isRunning = false;                                   ///< a cycle is under way
    int currentIndex = 0;                                     ///< index of the object shown next

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Routine Cycle();
};

/// Turns about its local axes by `Axis` degrees a second, times `smooth`.
class AxisRotator : public engine::Behaviour {
    TRIAD_COMPONENT(AxisRotator, engine::Behaviour)

public:
    static void Describe(engine::Describer<AxisRotator>& d);

    engine::Vector3 Axis{0, 0, 0};  ///< degrees per second about local x, y, z
    float smooth = 1;               ///< factor on the speed

    void OnFrame() override;
};

/// Turns about its local axes by `Speed` degrees every frame, whatever the frame time.
class AS_rotation : public engine::Behaviour {
    TRIAD_COMPONENT(AS_rotation, engine::Behaviour)

public:
    static void Describe(engine::Describer<AS_rotation>& d);

    engine::Vector3 Speed{0, 0, 0};  ///< degrees per frame about local x, y, z

    void OnFrame() override;
};

/// Slides along its local x and y axes at `speed` × `direction` units a second.
class ScrollScript : public engine::Behaviour {
    TRIAD_COMPONENT(ScrollScript, engine::Behaviour)

public:
    static void Describe(engine::Describer<ScrollScript>& d);

    engine::Vector2 speed{3, 0};       ///< units per second on x and y
    engine::Vector2 direction{-1, 0};  ///< sign (or factor) of each axis

    void OnFrame() override;
};

/// A screen element that slides in from one screen size off its resting place each time it is
/// shown, closing in by the smooth step of `smooth` every frame.
class UISlideIn : public engine::Behaviour {
    TRIAD_COMPONENT(UISlideIn, engine::Behaviour)

public:
    static void Describe(engine::Describer<UISlideIn>& d);

    SlideType slideType = SlideType::FromBottom;
    engine::Ref<engine::UiRect> rectObject;  ///< the element's rectangle (set on creation)
    engine::Vector2 anchoredPosition{0, 0};  ///< resting place (set on creation)
    engine::Vector2 startingPosition{0, 0};  ///< where it is during the slide
    float smooth = 0;                        ///< smooth-step factor per frame, 0..1
    engine::Vector2 tempPosition{0, 0};      ///< not used

    void OnCreate() override;
    void OnEnabled() override;
    void OnFrame() override;
};

/// Clears the roll (local z angle) on every fifth physics step, keeping pitch and yaw.
class UpdateRotation : public engine::Behaviour {
    TRIAD_COMPONENT(UpdateRotation, engine::Behaviour)

public:
    static void Describe(engine::Describer<UpdateRotation>& d);

    int count = 0;  ///< physics steps counted since the first frame

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
};

}  // namespace triad
