/*
 * Recycles short-lived effect objects, with one free list per template. A timed spawn pops a
 * waiting copy or builds one with a handle that stores its list's key. Arming queues a deferred
 * Release, which switches the copy off and appends it to that list. The lists hold handles, so a
 * copy destroyed elsewhere reads as null and is skipped.
 */
#include "packages/shooter/EffectPool.h"

#include <unordered_map>

#include "engine/core/Runtime.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"

namespace shooter {

using namespace engine;

namespace {

struct PoolState {
    std::unordered_map<uint64_t, std::vector<Ref<SceneObject>>> free;
    EffectPool::Counts counts;
};

PoolState& State() { return Runtime::Get().State<PoolState>(); }

// Generation in the high half, index in the low: generation 2, index 5 gives 0x200000005, so a
// reused index under a new generation gets its own list.
uint64_t KeyOf(const SceneObject* templ) {
    const ObjectId id = templ->id();
    return (uint64_t(id.generation) << 32) | id.index;
}

}  // namespace

void PooledEffect::Describe(Describer<PooledEffect>& d) { d.Op("Release", &PooledEffect::Release); }

void PooledEffect::OnEnabled() { Arm(); }

// Cancelling first leaves one pending release per copy. While lifetime_ is still 0, as when a
// handle is being added, nothing is queued; Spawn therefore arms a new copy itself.
void PooledEffect::Arm() {
    CancelCalls("Release");
    if (lifetime_ > 0) CallLater("Release", lifetime_);
}

void PooledEffect::Release() {
    CancelCalls("Release");
    auto& list = State().free[key_];
    // Must precede the size check, or dead entries would fill the cap and get live copies
    // destroyed.
    std::erase_if(list, [](const Ref<SceneObject>& r) { return !r; });  // copies gone with a scene
    if (int(list.size()) >= EffectPool::MaxFreePerTemplate) {
        Destroy(sceneObject());
        return;
    }
    sceneObject()->Activate(false);
    list.emplace_back(sceneObject());
}

void PooledEffect::Refresh() {
    for (auto& [light, intensity] : lights_)
        if (Light* l = light.get()) l->intensity = intensity;
    for (auto& system : systems_)
        if (ParticleSystem* ps = system.get()) ps->Clear();
}

SceneObject* EffectPool::Spawn(const SceneObject* templ, const Vector3& position, const Quaternion& rotation,
                               float lifetime) {
    if (!templ) return nullptr;
    if (lifetime <= 0) return SceneObject::Spawn(templ, position, rotation);
    PoolState& state = State();
    const uint64_t key = KeyOf(templ);
    auto& list = state.free[key];
    while (!list.empty()) {
        SceneObject* go = list.back().get();
        list.pop_back();
        if (!go) continue;  // gone with its scene
        auto* handle = go->Get<PooledEffect>();
        if (!handle) continue;
        // Set before Activate(true), because OnEnabled arms the release with this value.
        handle->lifetime_ = lifetime;
        handle->Refresh();
        go->transform()->SetPositionAndRotation(position, rotation);
        go->Activate(true);
        ++state.counts.reused;
        return go;
    }
    SceneObject* copy = SceneObject::Spawn(templ, position, rotation);
    if (!copy) return nullptr;
    ++state.counts.made;
    auto* handle = copy->Add<PooledEffect>();
    // Kept for the copy's whole life, so Release needs no access to the template.
    handle->key_ = key;
    handle->lifetime_ = lifetime;
    // A fresh copy holds the template's intensities; effects such as a fading muzzle light only
    // lower them from here.
    for (Light* l : copy->AllInChildren<Light>(true)) handle->lights_.emplace_back(l, l->intensity);
    for (ParticleSystem* ps : copy->AllInChildren<ParticleSystem>(true)) handle->systems_.emplace_back(ps);
    handle->Arm();
    return copy;
}

EffectPool::Counts EffectPool::counts() { return State().counts; }

int EffectPool::FreeCount(const SceneObject* templ) {
    if (!templ) return 0;
    auto it = State().free.find(KeyOf(templ));
    if (it == State().free.end()) return 0;
    int n = 0;
    // Counts live handles only; dead ones stay listed until Release or Spawn drops them.
    for (auto& r : it->second) n += r ? 1 : 0;
    return n;
}

}  // namespace shooter
