#pragma once
// The object pool: copies of poolable templates (those carrying a PoolObject) are switched off
// instead of destroyed and switched on again for the next spawn, so shells, muzzle flashes and
// explosions do not build a new tree each shot.

#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"

namespace weapons {

class ObjectPool;

/// Marks a template as poolable and is the handle of each pooled copy: `Release` returns the copy
/// to its pool (or destroys it when it came from no pool or the pool is gone).
class PoolObject : public engine::Behaviour {
    TRIAD_COMPONENT(PoolObject, engine::Behaviour)

public:
    static void Describe(engine::Describer<PoolObject>& d);

    float LifeTime = 0;  ///< seconds from each spawn to its release; 0 keeps it until released

    /// Back to the pool (switched off) or, outside a pool, destroyed.
    void Release();
    /// True when this copy belongs to a live pool.
    bool pooled() const { return bool(pool_); }

    void OnEnabled() override;
    bool WantsUpdates() const override { return false; }

private:
    friend class ObjectPool;
    engine::Ref<ObjectPool> pool_;  ///< the pool that made this copy
    engine::ObjectId original_{};   ///< the template it is a copy of
};

/// The pool manager: one per scene, found through Get().
class ObjectPool : public engine::Behaviour {
    TRIAD_COMPONENT(ObjectPool, engine::Behaviour)

public:
    static void Describe(engine::Describer<ObjectPool>& d);

    int MaxPerTemplate = 64;  ///< switched-off copies kept per template; extra releases are destroyed

    /// The pool manager of the running scene (the one created last), or nullptr.
    static ObjectPool* Get();
    /// A copy of `original` at the pose: taken from the pool (or made for it) when a pool manager
    /// exists and the template is poolable, otherwise a plain copy. nullptr for no original.
    static engine::SceneObject* Spawn(const engine::SceneObject* original, const engine::Vector3& position,
                                      const engine::Quaternion& rotation);
    /// True when the template carries a PoolObject.
    static bool IsPoolable(const engine::SceneObject* original);

    /// A copy from this pool (switched on at the pose).
    engine::SceneObject* Take(const engine::SceneObject* original, const engine::Vector3& position,
                              const engine::Quaternion& rotation);
    /// Switched-off copies waiting for `original`.
    int FreeCount(const engine::SceneObject* original) const;

    void OnCreate() override;
    void OnRemoved() override;
    bool WantsUpdates() const override { return false; }

private:
    friend class PoolObject;
    void Return(PoolObject& handle);

    struct Key {
        uint64_t v;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<uint64_t>()(k.v); }
    };
    static Key KeyOf(engine::ObjectId id) { return {(uint64_t(id.generation) << 32) | id.index}; }
    std::unordered_map<Key, std::vector<engine::Ref<engine::SceneObject>>, KeyHash> free_;
};

}  // namespace weapons
