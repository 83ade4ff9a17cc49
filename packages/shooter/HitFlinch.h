#pragma once
// A figure flinching when it is hit: for a moment after each hit its body bone leans away from
// the shot, over whatever the animation poses. It listens to the Health on its object and bends
// the bone in the IK pass, after the animation; it changes nothing but the pose, so headless
// runs, which draw nothing, leave the bone alone.

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace shooter {

class HitFlinch : public engine::Behaviour {
    TRIAD_COMPONENT(HitFlinch, engine::Behaviour)
public:
    static void Describe(engine::Describer<HitFlinch>& d);

    std::string bone = "Body";  ///< the bone that leans, found by name below this object
    float angle = 12;           ///< degrees at the height of the flinch
    float duration = 0.35f;     ///< seconds from the hit until it is over

    void OnEnabled() override;
    void OnDisabled() override;
    void OnIkPass(int layerIndex) override;
    bool WantsUpdates() const override { return false; }

private:
    int listener_ = 0;
    float since_ = -1;  ///< seconds since the last hit; below 0 when none is playing
    engine::Vector3 from_{0, 0, 0};
    engine::Ref<engine::Transform> bone_;
};

}  // namespace shooter
