#pragma once
// Motions handed to the tweening facility on the object's first frame: spinning props, bobbing
// boats, the boat gate, the camera fly-in, pulsing and wobbling buttons and hint arrows. Each
// requests its tween once and never stops it; the tween lives as long as the object.

#include <array>

#include "engine/core/Behaviour.h"
#include "engine/core/Codec.h"

namespace triad {

/// The axis and direction of a LoopRotate spin. Values outside the list spin nothing.
enum class rotateType : int { xRotate = 0, yRotate, zRotate, xRotateOpposite, yRotateOpposite, zRotateOpposite };
/// The axis a boatEffect bobs on. Values outside the list bob nothing.
enum class moveType : int { xMove = 0, yMove, zMove };

}  // namespace triad

template <>
struct engine::EnumNames<triad::rotateType> {
    static constexpr std::array<const char*, 6> values{"xRotate",         "yRotate",         "zRotate",
                                                       "xRotateOpposite", "yRotateOpposite", "zRotateOpposite"};
};
template <>
struct engine::EnumNames<triad::moveType> {
    static constexpr std::array<const char*, 3> values{"xMove", "yMove", "zMove"};
};

namespace triad {

/// Spins endlessly about one local axis at `speed` degrees a second: a tween to ∓150000 degrees
/// (negative for the plain axes, positive for the opposite ones), restarting when it ends.
class LoopRotate : public engine::Behaviour {
    TRIAD_COMPONENT(LoopRotate, engine::Behaviour)

public:
    static void Describe(engine::Describer<LoopRotate>& d);

    rotateType movement = rotateType::xRotate;  ///< axis and direction
    float speed = 0;                            ///< degrees per second

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// Tilts 5 degrees about local z once, then turns about world y to -1080 in 0.8 s, again and
/// again from the start.
class Rotation : public engine::Behaviour {
    TRIAD_COMPONENT(Rotation, engine::Behaviour)

public:
    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// Bobs back and forth on one local axis: 0.07 units on x or z, 0.1 on y, `time` seconds each way.
class boatEffect : public engine::Behaviour {
    TRIAD_COMPONENT(boatEffect, engine::Behaviour)

public:
    static void Describe(engine::Describer<boatEffect>& d);

    moveType movement = moveType::xMove;  ///< axis
    float time = 1;                       ///< seconds each way

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// Opens the boat gate once: local x rotation to -20 degrees over 6 s, after `delay` seconds.
class OpenBoatGate : public engine::Behaviour {
    TRIAD_COMPONENT(OpenBoatGate, engine::Behaviour)

public:
    static void Describe(engine::Describer<OpenBoatGate>& d);

    float delay = 5;  ///< seconds before the gate moves

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// The camera fly-in: after 2 s it moves (local) to (728, 8.51, 132.78) at 18 units a second,
/// then enables the Look_At of its object, which starts disabled.
class StartCameraMover : public engine::Behaviour {
    TRIAD_COMPONENT(StartCameraMover, engine::Behaviour)

public:
    static void Describe(engine::Describer<StartCameraMover>& d);

    /// Completion of the fly-in: switches this object's Look_At on.
    void StartMoveCamera();

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// A hint arrow breathing on x: local scale x to 0.98 and back, at 0.1 a second.
class ArrowEffect : public engine::Behaviour {
    TRIAD_COMPONENT(ArrowEffect, engine::Behaviour)

public:
    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// A button wobbling: tilted 5 degrees about local z once, then world z to -5 and back at
/// 45 degrees a second.
class ButtonEffect : public engine::Behaviour {
    TRIAD_COMPONENT(ButtonEffect, engine::Behaviour)

public:
    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// A hint arrow pointing down: to 0.2 below its start and back (world, z to 0), 0.5 s each way,
/// easing out.
class DownArrowEffect : public engine::Behaviour {
    TRIAD_COMPONENT(DownArrowEffect, engine::Behaviour)

public:
    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// A hint arrow pointing right: to 0.2 right of its start and back (world, z to 0), 0.5 s each
/// way, easing out.
class LeftArrowEffect : public engine::Behaviour {
    TRIAD_COMPONENT(LeftArrowEffect, engine::Behaviour)

public:
    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// A pulsing button: local scale x and y to 1.1 and back, 0.5 s each way, with an elastic ease.
class ScaleBtnEffect : public engine::Behaviour {
    TRIAD_COMPONENT(ScaleBtnEffect, engine::Behaviour)

public:
    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

/// Turns `rotation` degrees about its local x axis every `duration` seconds, linearly, each turn
/// restarting from the start pose (a turn about an axis, not to an angle).
class RotationHelper : public engine::Behaviour {
    TRIAD_COMPONENT(RotationHelper, engine::Behaviour)

public:
    static void Describe(engine::Describer<RotationHelper>& d);

    float duration = 0;  ///< seconds per turn
    int rotation = 0;    ///< degrees per turn

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace triad
