/*
 * Counts hit points down and removes the object when they run out. OnCreate remembers the starting
 * HP and the pool handle, and OnEnabled uses both to restore a pooled object. ApplyDamage credits
 * the hit before it calls Dead, so LatestHit is already set when "OnDead" goes out.
 */
#include "packages/weapons/DamageReceiver.h"

#include "engine/core/Log.h"
#include "packages/weapons/ObjectPool.h"

namespace weapons {

void DamageReceiver::Describe(engine::Describer<DamageReceiver>& d) {
    d.Field("Effect", &DamageReceiver::Effect)
        .Field("HP", &DamageReceiver::HP, engine::Range::Above(0))
        .Field("LatestHit", &DamageReceiver::LatestHit);
    d.Op("ApplyDamage", &DamageReceiver::ApplyDamage).Op("Dead", &DamageReceiver::Dead);
}

void DamageReceiver::OnCreate() {
    poolHandle = Get<PoolObject>();
    spawnHP = HP;
}

void DamageReceiver::OnEnabled() {
    if (poolHandle && poolHandle->pooled()) HP = spawnHP;
}

void DamageReceiver::ApplyDamage(const std::any& arg) {
    DamagePack pack;
    if (!ReadDamage(arg, pack)) {
        engine::Log::Error("{}: \"ApplyDamage\" needs a damage pack or a number", Path());
        return;
    }
    if (HP < 0) return;
    // HP isn't held at 0: 10 points hit for 25 end at -15.
    HP -= pack.Damage;
    LatestHit = pack.Owner.get();
    if (HP <= 0) Dead();
}

void DamageReceiver::Dead() {
    engine::Transform* t = transform();
    // The effect takes its pose before the object is released or destroyed.
    if (Effect) ObjectPool::Spawn(Effect.get(), t->position(), t->rotation());
    PoolObject* handle = poolHandle.get();
    if (handle && handle->pooled()) handle->Release();
    else Destroy(sceneObject());
    sceneObject()->Send("OnDead", {}, false);
}

}  // namespace weapons
