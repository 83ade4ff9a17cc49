#pragma once
// Shot effects (muzzle flashes, hit sparks and marks, tracers) come many a second: each copy is
// switched off when its time is up and switched on again for the next spawn of its template,
// instead of building and tearing down a tree every shot. A reused copy starts as a fresh one
// would: its lights at the template's intensity, its particle systems empty.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class Light;
class ParticleSystem;
}  // namespace engine

namespace shooter {

/// Handle on each pooled effect copy: hands it back to the pool `lifetime` seconds after each
/// spawn (added by the pool; not for scene data).
class PooledEffect : public engine::Behaviour {
    TRIAD_COMPONENT(PooledEffect, engine::Behaviour)

public:
    static void Describe(engine::Describer<PooledEffect>& d);

    /// Switches the copy off and puts it back in its pool (or destroys it when the pool is full).
    void Release();

    void OnEnabled() override;
    bool WantsUpdates() const override { return false; }

private:
    friend class EffectPool;
    void Arm();
    void Refresh();
    float lifetime_ = 0;
    uint64_t key_ = 0;
    std::vector<std::pair<engine::Ref<engine::Light>, float>> lights_;  ///< each light and its start intensity
    std::vector<engine::Ref<engine::ParticleSystem>> systems_;
};

/// The pool of the running scene's shot effects (state of the run).
class EffectPool {
public:
    static constexpr int MaxFreePerTemplate = 64;  ///< switched-off copies kept; extra releases are destroyed

    /// A copy of `templ` at the pose, removed after `lifetime` seconds: a waiting copy switched
    /// on again, or a new one. With `lifetime` 0 a plain copy that stays. nullptr for no template.
    static engine::SceneObject* Spawn(const engine::SceneObject* templ, const engine::Vector3& position,
                                      const engine::Quaternion& rotation, float lifetime);

    struct Counts {
        int made = 0;    ///< copies built
        int reused = 0;  ///< spawns served by a waiting copy
    };
    static Counts counts();
    /// Switched-off copies waiting for `templ`.
    static int FreeCount(const engine::SceneObject* templ);
};

}  // namespace shooter
