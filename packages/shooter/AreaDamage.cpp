/*
 * Applies one blast on the object's first frame: it gathers the colliders within the radius,
 * scales damage and push by distance, and serves each health component and rigid body once.
 */
#include "packages/shooter/AreaDamage.h"

#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "packages/shooter/Health.h"

namespace shooter {

using namespace engine;

void AreaDamage::Describe(Describer<AreaDamage>& d) {
    d.Field("radius", &AreaDamage::radius)
        .Field("damage", &AreaDamage::damage)
        .Field("minFraction", &AreaDamage::minFraction)
        .Field("force", &AreaDamage::force);
}

void AreaDamage::OnFirstFrame() {
    Vector3 centre = transform()->position();
    // Each body once, however many of its colliders the sphere meets.
    std::vector<const Object*> hurt, pushed;
    // Records what it is asked about, so it must stay the last term of the conditions below.
    auto first = [](std::vector<const Object*>& seen, const Object* o) {
        for (const Object* s : seen)
            if (s == o) return false;
        seen.push_back(o);
        return true;
    };
    for (Collider* c : Physics::OverlapSphere(centre, radius)) {
        Vector3 to = c->transform()->position() - centre;
        float d = glm::length(to);
        // With radius 5 and minFraction 0.2, a collider 2.5 away gets share 0.6, so 100 damage
        // becomes 60.
        float share = math::Lerp(1.f, math::Clamp01(minFraction), math::Clamp01(d / std::max(radius, 1e-3f)));
        if (Health* h = c->FindInParents<Health>(); h && !h->isDead() && first(hurt, h))
            h->ApplyDamage(damage * share, sceneObject(), d > 1e-3f ? to / d : Vector3(0));
        if (Rigidbody* rb = c->attachedRigidbody(); rb && !rb->isKinematic && first(pushed, rb))
            rb->AddForce((d > 1e-3f ? to / d : math::up) * force * share, ForceMode::VelocityChange);
    }
}

}  // namespace shooter
