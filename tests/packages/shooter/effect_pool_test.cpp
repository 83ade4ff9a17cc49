// Shot effects come from a pool: after the first few, steady firing builds no new copies and
// takes no memory from the heap, and a reused copy starts as a fresh one (light at full
// strength, no particles left from before).

#include <atomic>
#include <cstdlib>
#include <new>

#include "ShooterFixture.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "packages/shooter/EffectPool.h"

// Heap allocations of the whole test program, counted while `gCounting` is set: in optimised
// builds without the sanitizers only, whose allocator must see every new and delete itself (and
// whose debug checks allocate as they go).
namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
#define TRIAD_COUNTS_ALLOCATIONS 1
// The replacements pair malloc with free, which GCC takes for a new matched with free once it
// inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace shooter_test {
namespace {

// A flash: a light the effect dims as it plays (as a muzzle light does) and lingering sparks.
SceneObject* FlashTemplate() {
    SceneObject* templ = SceneObject::CreateTemplate("Flash");
    templ->Add<Light>()->intensity = 3;
    auto* ps = templ->Add<ParticleSystem>();
    ps->looping = false;
    ps->duration = 0.05f;
    ps->rateOverTime = 600;
    ps->startLifetime = 5;  // outlives the copy, so a reuse must clear them
    return templ;
}

TEST_F(ShooterTest, SteadyFiringReusesItsEffectsAndEachStartsFresh) {
    SceneObject* templ = FlashTemplate();
    const EffectPool::Counts before = EffectPool::counts();
    SceneObject* last = nullptr;
    for (int frame = 0; frame < 300; ++frame) {
        if (frame % 5 == 0) {
            last = EffectPool::Spawn(templ, {float(frame), 0, 0}, math::identity, 0.2f);
            ASSERT_NE(last, nullptr);
            EXPECT_TRUE(last->active());
            EXPECT_FLOAT_EQ(last->Get<Light>()->intensity, 3) << "frame " << frame;
            EXPECT_EQ(last->Get<ParticleSystem>()->particleCount(), 0) << "frame " << frame;
            EXPECT_EQ(last->transform()->position(), Vector3(float(frame), 0, 0));
        }
        rt.Frame();
        for (Light* l : Runtime::Enabled<Light>()) l->intensity = 0;  // the effect dims its light
    }
    const EffectPool::Counts after = EffectPool::counts();

    // Steady firing once the pool is warm: spawning, playing and handing back take nothing from
    // the heap.
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 5 == 0) EffectPool::Spawn(templ, {float(frame), 0, 0}, math::identity, 0.2f);
        rt.Frame();
    }
    gCounting = false;
#ifdef TRIAD_COUNTS_ALLOCATIONS
    EXPECT_EQ(gAllocations.load(), 0);
#endif
    EXPECT_EQ(EffectPool::counts().made, after.made);
    // 0.2 s at 60 frames a second is 12 frames: at most three copies live at once.
    EXPECT_LE(after.made - before.made, 4);
    EXPECT_GE(after.reused - before.reused, 56);

    RunSeconds(0.3);
    EXPECT_FALSE(last->active()) << "switched off after its lifetime";
    EXPECT_EQ(EffectPool::FreeCount(templ), after.made - before.made);

    // Kept effects (no lifetime) are plain copies outside the pool.
    SceneObject* kept = EffectPool::Spawn(templ, {}, math::identity, 0);
    EXPECT_EQ(kept->Get<PooledEffect>(), nullptr);
    RunSeconds(1);
    EXPECT_TRUE(kept->active());
}

TEST_F(ShooterTest, RiflesAndTurretsTakeTheirShotEffectsFromThePool) {
    Soldier("Target", {0, 0, 10}, 1e6f);
    SceneObject* flash = FlashTemplate();
    SceneObject* mark = SceneObject::CreateTemplate("Mark");
    SceneObject* gun = SceneObject::Create("Rifle");
    gun->transform()->SetPosition({0, 1.75f, 0});
    auto* rifle = gun->Add<HitscanWeapon>();
    rifle->spread = 0;
    rifle->muzzleFlash = flash;
    rifle->hitEffect = mark;
    rifle->effectLifetime = 6;  // marks stay a while
    rt.Frame();
    ASSERT_TRUE(rifle->Fire());
    ASSERT_NE(SceneObject::Find("Mark(Clone)"), nullptr);
    EXPECT_NE(SceneObject::Find("Mark(Clone)")->Get<PooledEffect>(), nullptr);
    RunSeconds(1);
    EXPECT_EQ(EffectPool::FreeCount(flash), 1) << "the flash is back after 0.2 s";
    EXPECT_EQ(EffectPool::FreeCount(mark), 0) << "the mark still shows";
    RunSeconds(5.5);
    EXPECT_EQ(EffectPool::FreeCount(mark), 1);

    // A soldier's turret flashes from the same pool: the waiting copy serves shot after shot.
    Player({0, 0, -10});
    SceneObject* mount = SceneObject::Create("Turret");
    mount->transform()->SetPosition({0, 1, 0});
    mount->Add<SphereCollider>()->isTrigger = true;
    mount->Get<SphereCollider>()->radius = 20;
    auto* turret = mount->Add<Turret>();
    turret->fireRate = 2;
    turret->damage = 0;
    turret->muzzleFlash = flash;
    const EffectPool::Counts start = EffectPool::counts();
    RunSeconds(3);
    EXPECT_GE(turret->shotsFired, 4);
    EXPECT_EQ(EffectPool::counts().made, start.made);
    EXPECT_EQ(EffectPool::counts().reused - start.reused, turret->shotsFired);
}

}  // namespace
}  // namespace shooter_test
