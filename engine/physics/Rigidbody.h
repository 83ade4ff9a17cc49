#pragma once
// Rigid bodies: dynamic (simulated, moved by forces and contacts) or kinematic (moved by code,
// pushing dynamic bodies). The body's colliders are those on its object and its descendants
// that have no nearer Rigidbody.

#include <array>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace detail {
struct WorldImpl;
struct BodyEntry;
}  // namespace detail

/// How AddForce/AddTorque treat their vector.
enum class ForceMode {
    Force,           ///< newtons, applied over the next physics step (mass matters)
    Acceleration,    ///< m/s², over the next step, whatever the mass
    Impulse,         ///< N·s, at once (mass matters)
    VelocityChange,  ///< m/s, at once, whatever the mass
};

template <>
struct EnumNames<ForceMode> {
    static constexpr std::array<std::string_view, 4> values{"Force", "Acceleration", "Impulse", "VelocityChange"};
};

/// Bits of Rigidbody::constraints (one bit per axis: position x, y, z, then rotation x, y, z).
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 2;
inline constexpr int FreezePositionY = 4;
inline constexpr int FreezePositionZ = 8;
inline constexpr int FreezeRotationX = 16;
inline constexpr int FreezeRotationY = 32;
inline constexpr int FreezeRotationZ = 64;
inline constexpr int FreezePosition = 14;
inline constexpr int FreezeRotation = 112;
inline constexpr int FreezeAll = 126;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
    TRIAD_COMPONENT(Rigidbody, Component)

public:
    static void Describe(Describer<Rigidbody>& d);
    ~Rigidbody() override;

    // Settings; changes take effect at the next physics step.
    float mass = 1.f;           ///< kg, > 0
    float drag = 0.f;           ///< linear damping per second (v *= 1 - drag * dt)
    float angularDrag = 0.05f;  ///< angular damping per second
    bool useGravity = true;
    bool isKinematic = false;                      ///< moved only by code (transform, MovePosition)
    int constraints = RigidbodyConstraints::None;  ///< RigidbodyConstraints bits

    /// World linear velocity, m/s.
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    /// World angular velocity, radians per second.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// `force` in the body's local axes.
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    /// A kinematic body moves there during the next step (pushing what it meets); a dynamic one
    /// is placed there.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    Vector3 position() const;
    Quaternion rotation() const;
    /// A dynamic body at rest for a while sleeps: it costs the step nothing until something
    /// touches, moves or pushes it (or its settings change), which wakes it.
    bool IsSleeping() const;
    void WakeUp();

    bool WantsUpdates() const override { return false; }
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class PhysicsWorld;
    friend struct detail::WorldImpl;
    void applyLinear(const Vector3& v, ForceMode mode);
    void applyAngular(const Vector3& v, ForceMode mode);

    detail::BodyEntry* entry_ = nullptr;  ///< owned by the world while registered
    Vector3 velocity_{0, 0, 0};           ///< kept while no world holds the body
    Vector3 angularVelocity_{0, 0, 0};
};

}  // namespace engine
