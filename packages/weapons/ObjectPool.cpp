/*
 * Keeps switched-off copies in one free list per template id and hands them out again through
 * Spawn. A fresh copy is told its pool and template in Take. Release then leads back through that
 * handle to Return, which files the copy under the same key. Templates without a PoolObject, or a
 * scene without a pool, get plain spawning.
 */
#include "packages/weapons/ObjectPool.h"

namespace weapons {

namespace {
engine::Ref<ObjectPool>& Current() {
    static engine::Ref<ObjectPool> current;
    return current;
}
}  // namespace

void PoolObject::Describe(engine::Describer<PoolObject>& d) {
    d.Field("LifeTime", &PoolObject::LifeTime);
    d.Op("Release", &PoolObject::Release);
}

void PoolObject::OnEnabled() {
    if (LifeTime > 0 && !sceneObject()->isTemplate()) {
        // Restarts the countdown, so a call left from an earlier spawn cannot cut this one short.
        CancelCalls("Release");
        CallLater("Release", LifeTime);
    }
}

void PoolObject::Release() {
    // A release by hand may come before the timed one, which must not fire later on a waiting or
    // reused copy.
    CancelCalls("Release");
    if (ObjectPool* pool = pool_.get()) {
        pool->Return(*this);
        return;
    }
    Destroy(sceneObject());
}

void ObjectPool::Describe(engine::Describer<ObjectPool>& d) { d.Field("MaxPerTemplate", &ObjectPool::MaxPerTemplate); }

void ObjectPool::OnCreate() { Current() = this; }

void ObjectPool::OnRemoved() {
    // A newer pool may already have taken over, and its registration must survive this one's
    // removal.
    if (Current().get() == this) Current() = nullptr;
}

ObjectPool* ObjectPool::Get() { return Current().get(); }

bool ObjectPool::IsPoolable(const engine::SceneObject* original) {
    return original && original->Get<PoolObject>() != nullptr;
}

engine::SceneObject* ObjectPool::Spawn(const engine::SceneObject* original, const engine::Vector3& position,
                                       const engine::Quaternion& rotation) {
    if (!original) return nullptr;
    ObjectPool* pool = Get();
    if (pool && IsPoolable(original)) return pool->Take(original, position, rotation);
    return engine::SceneObject::Spawn(original, position, rotation);
}

engine::SceneObject* ObjectPool::Take(const engine::SceneObject* original, const engine::Vector3& position,
                                      const engine::Quaternion& rotation) {
    auto& list = free_[KeyOf(original->id())];
    while (!list.empty()) {
        engine::SceneObject* go = list.back().get();
        list.pop_back();
        if (!go) continue;  // destroyed while waiting (a scene switch, a script)
        // Posed before it is switched on, because OnEnabled code such as the projectile's reads
        // the transform's forward.
        go->transform()->SetPositionAndRotation(position, rotation);
        go->Activate(true);
        return go;
    }
    // A fresh copy wakes inside Spawn; its handle learns its pool right after, which is
    // early enough because the handle reads the pool only when it is released.
    engine::SceneObject* copy = engine::SceneObject::Spawn(original, position, rotation);
    if (!copy) return nullptr;
    if (auto* handle = copy->Get<PoolObject>()) {
        handle->pool_ = this;
        handle->original_ = original->id();
    }
    return copy;
}

int ObjectPool::FreeCount(const engine::SceneObject* original) const {
    auto it = free_.find(KeyOf(original->id()));
    if (it == free_.end()) return 0;
    int n = 0;
    // Entries whose object was destroyed while waiting stay in the list until Take pops them, so
    // only live ones count.
    for (auto& r : it->second) n += r ? 1 : 0;
    return n;
}

void ObjectPool::Return(PoolObject& handle) {
    engine::SceneObject* go = handle.sceneObject();
    auto& list = free_[KeyOf(handle.original_)];
    if (int(list.size()) >= MaxPerTemplate) {
        Destroy(go);
        return;
    }
    go->Activate(false);
    list.push_back(go);
}

}  // namespace weapons
