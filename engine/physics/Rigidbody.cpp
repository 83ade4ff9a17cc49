/*
 * Connects a body component to its Bullet counterpart through entry_, which is set while a physics
 * world holds the body. Setters and force calls write to the live Bullet body when there is an
 * entry and otherwise fall back to the stored velocities. Forces, torques and velocity writes
 * leave kinematic bodies' simulation state alone; those are steered by a target pose that
 * MovePosition and MoveRotation build up together. Position and rotation are read from the
 * transform, not from Bullet.
 */
#include "engine/physics/WorldInternal.h"

namespace engine {

void Rigidbody::Describe(Describer<Rigidbody>& d) {
    d.Field("mass", &Rigidbody::mass, Range::Above(0).In("kg"))
        .Field("drag", &Rigidbody::drag, Range::AtLeast(0))
        .Field("angularDrag", &Rigidbody::angularDrag, Range::AtLeast(0))
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity)
        .Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity);
}

Rigidbody::~Rigidbody() {
    // Without an entry there is nothing to unregister; the world itself may also be gone already,
    // hence the second test.
    if (entry_)
        if (PhysicsWorld* w = PhysicsWorld::current()) w->Unregister(this);
}

void Rigidbody::OnEnabled() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->Register(this);
}

void Rigidbody::OnDisabled() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->Unregister(this);
}

Vector3 Rigidbody::velocity() const { return entry_ ? detail::FromBt(entry_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(Vector3 v) {
    velocity_ = v;
    if (entry_ && !isKinematic) {
        entry_->body->setLinearVelocity(detail::ToBt(v));
        detail::WakeBody(*entry_);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    return entry_ ? detail::FromBt(entry_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    angularVelocity_ = w;
    if (entry_ && !isKinematic) {
        entry_->body->setAngularVelocity(detail::ToBt(w));
        detail::WakeBody(*entry_);
    }
}

// Force and Acceleration accumulate in Bullet until the step, while Impulse and VelocityChange
// alter the velocity at once, so a getter called right after sees them.
void Rigidbody::applyLinear(const Vector3& v, ForceMode mode) {
    if (isKinematic) return;
    if (!entry_) {
        // Without a world only the instant changes can be kept.
        if (mode == ForceMode::VelocityChange) velocity_ += v;
        // Force and Acceleration are dropped here, having no step to act over. An impulse of 6 on
        // a mass of 2 adds 3 m/s.
        if (mode == ForceMode::Impulse && mass > 0) velocity_ += v / mass;
        return;
    }
    btRigidBody& b = *entry_->body;
    // Bullet does not integrate a sleeping body, so it has to be awake for the push to move it.
    detail::WakeBody(*entry_);
    float m = mass > 0 ? mass : 1.f;
    switch (mode) {
        case ForceMode::Force: b.applyCentralForce(detail::ToBt(v)); break;
        // Bullet divides by mass again when integrating: 3 m/s² on 2 kg becomes 6 N, which yields
        // 3 m/s² once more.
        case ForceMode::Acceleration: b.applyCentralForce(detail::ToBt(v * m)); break;
        case ForceMode::Impulse:
            // Writing the velocity directly bypasses Bullet's own per-axis factor, so it is
            // applied by hand; an axis with factor 0 keeps its velocity.
            b.setLinearVelocity(b.getLinearVelocity() + detail::ToBt(v / m) * b.getLinearFactor());
            break;
        case ForceMode::VelocityChange:
            b.setLinearVelocity(b.getLinearVelocity() + detail::ToBt(v) * b.getLinearFactor());
            break;
    }
}

void Rigidbody::applyAngular(const Vector3& v, ForceMode mode) {
    if (isKinematic) return;
    if (!entry_) {
        if (mode == ForceMode::VelocityChange) angularVelocity_ += v;
        return;
    }
    btRigidBody& b = *entry_->body;
    detail::WakeBody(*entry_);
    btVector3 t = detail::ToBt(v);
    // The inertia tensor turns accelerations into torques and torques into accelerations.
    btMatrix3x3 invI = b.getInvInertiaTensorWorld();
    // A zero determinant means some axis has no inverse inertia and the matrix cannot be inverted;
    // identity keeps the torque finite.
    btMatrix3x3 I = invI.determinant() != 0 ? invI.inverse() : btMatrix3x3::getIdentity();
    switch (mode) {
        case ForceMode::Force: b.applyTorque(t); break;
        case ForceMode::Acceleration: b.applyTorque(I * t); break;
        case ForceMode::Impulse:
            b.setAngularVelocity(b.getAngularVelocity() + (invI * t) * b.getAngularFactor());
            break;
        case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor()); break;
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) { applyLinear(force, mode); }
// The vector is turned into world axes at the time of the call, so later turning of the body does
// not redirect it.
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { applyLinear(rotation() * force, mode); }
void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) { applyAngular(torque, mode); }
void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { applyAngular(rotation() * torque, mode); }

bool Rigidbody::IsSleeping() const {
    return entry_ && entry_->inWorld && !entry_->kinematic && !entry_->body->isActive();
}

void Rigidbody::WakeUp() {
    if (entry_) detail::WakeBody(*entry_);
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::MovePosition(const Vector3& p) {
    if (!entry_ || !isKinematic) {
        transform()->SetPosition(p);
        return;
    }
    // The first move since moveTo was last clear starts from the current pose; later ones keep the
    // target, so MovePosition and MoveRotation combine in either order instead of undoing each
    // other.
    if (!entry_->moveTo) entry_->target = entry_->body->getWorldTransform();
    entry_->moveTo = true;
    detail::NoteKinematicMove();
    entry_->target.setOrigin(detail::ToBt(p));
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!entry_ || !isKinematic) {
        transform()->SetRotation(q);
        return;
    }
    if (!entry_->moveTo) entry_->target = entry_->body->getWorldTransform();
    entry_->moveTo = true;
    detail::NoteKinematicMove();
    // Replaces the rotation part alone, leaving an origin set by MovePosition intact.
    entry_->target.setRotation(detail::ToBt(glm::normalize(q)));
}

}  // namespace engine
