// The weapon system: shots that never tunnel through thin walls and credit their owner, the
// launcher's fire rate, ammunition and reload progress, the controller's weapon list, the damage
// receiver's hits and death routine, explosions, the object pool and the cursor lock.

#include <gtest/gtest.h>

#include <any>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Controls.h"
#include "engine/physics/PhysicsWorld.h"
#include "packages/weapons/CursorLock.h"
#include "packages/weapons/DamageReceiver.h"
#include "packages/weapons/GunRecoil.h"
#include "packages/weapons/ObjectPool.h"
#include "packages/weapons/WeaponController.h"
#include "packages/weapons/WeaponLauncher.h"
#include "packages/weapons/WeaponProjectile.h"

using namespace engine;
using namespace weapons;

namespace {

/// Counts the "OnDead" messages its object receives.
class DeathLog : public Behaviour {
    TRIAD_COMPONENT(DeathLog, Behaviour)

public:
    // Binding the method under the name "OnDead" ties it to the message the damage receiver sends
    // by that name when its object dies.
    static void Describe(Describer<DeathLog>& d) { d.Op("OnDead", &DeathLog::OnDead); }
    int deaths = 0;
    bool destroyingWhenDead = false;
    void OnDead() { ++deaths; }
};

// GoogleTest builds a new fixture, and with it a new Runtime, for each test. The helpers below put
// their objects into the current scene, so a test that calls NewEmptyScene again must rebuild its
// wall, shooter and templates.
struct WeaponsFixture : ::testing::Test {
    Runtime rt;

    // Gravity and the reload observer are static, so they are set again here instead of being
    // taken over from whatever ran before.
    void SetUp() override {
        rt.AddSubsystem(std::make_unique<PhysicsWorld>());
        rt.NewEmptyScene();
        Physics::gravity = {0, -9.81f, 0};
        WeaponLauncher::reloadObserver = nullptr;
    }
    // A test's observer may capture its own locals by reference. Clearing it here keeps a later
    // reload from calling into a vector that no longer exists.
    void TearDown() override { WeaponLauncher::reloadObserver = nullptr; }

    /// A wall `thickness` metres thick across the z axis at `z`, taking damage.
    DamageReceiver* Wall(float z, float thickness, int hp = 100) {
        SceneObject* w = SceneObject::Create("Wall");
        w->transform()->SetPosition({0, 0, z});
        w->Add<BoxCollider>()->size = {10, 10, thickness};
        auto* r = w->Add<DamageReceiver>();
        r->HP = hp;
        return r;
    }
    /// A shell template flying at `speed` with no gravity.
    SceneObject* Shell(float speed, int damage = 30) {
        // The template itself does not fly: launchers and Spawn make copies of it, which carry the
        // name "Shell(Clone)" that the tests search for.
        SceneObject* t = SceneObject::CreateTemplate("Shell");
        auto* p = t->Add<WeaponProjectile>();
        p->Speed = speed;
        p->Damage = damage;
        return t;
    }
    /// A tank-like body: a root with a Rigidbody and a box, a turret child holding the controller
    /// and one launcher of `shell` at the muzzle 1 m ahead.
    WeaponController* Shooter(SceneObject* shell, SceneObject** root = nullptr) {
        // The order matters to callers: the controller is added before its launcher, so the list
        // is filled by hand at the end. The Rigidbody sits on the hull, which is how ResolveOwner
        // finds the hull from the turret.
        SceneObject* hull = SceneObject::Create("Hull");
        hull->Add<BoxCollider>()->size = {3, 2, 4};
        auto* rb = hull->Add<Rigidbody>();
        // A kinematic body is not pulled down by gravity, so the tank keeps its place and aim
        // while a test runs for seconds.
        rb->isKinematic = true;
        SceneObject* turret = SceneObject::Create("Turret", hull->transform());
        auto* wc = turret->Add<WeaponController>();
        SceneObject* gun = SceneObject::Create("Gun", turret->transform());
        gun->transform()->SetLocalPosition({0, 0, 1});
        auto* l = gun->Add<WeaponLauncher>();
        l->Missile = shell;
        // Seconds between shots, so a second Shoot in the same frame is refused unless a test
        // lowers this.
        l->FireRate = 0.5f;
        if (root) *root = hull;
        // OnCreate already ran when the controller was added, before the launcher existed.
        wc->WeaponLists = {l};
        return wc;
    }
};

// ---- shots ----

TEST_F(WeaponsFixture, ShotsNeverPassThroughAThinWallAndCreditTheFiringTank) {
    struct Case {
        float speed;  // m/s; at 2000 one step covers 40 m, 800 times the wall
        float thickness;
    };
    // A step lasts 0.02 s (40 m at 2000 m/s). The slowest shell therefore moves 1 m a step,
    // already 20 times its wall, and the last case moves 40,000 times its wall.
    for (Case c : {Case{50, 0.05f}, Case{500, 0.05f}, Case{2000, 0.05f}, Case{2000, 0.001f}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " thickness " << c.thickness);
        // Each case starts from an empty scene, so the previous wall and tank can neither stop
        // this shell nor answer the searches by name.
        rt.NewEmptyScene();
        DamageReceiver* wall = Wall(30, c.thickness);
        SceneObject* hull = nullptr;
        WeaponController* wc = Shooter(Shell(c.speed), &hull);
        wc->LaunchWeapon();
        // Even the 50 m/s shell needs only about 0.6 s to reach the wall at 30 m.
        rt.RunFor(2);
        // 100 - 30 = 70 means exactly one hit: a shell that passed through leaves 100, and one
        // that counted twice leaves 40.
        EXPECT_EQ(wall->HP, 70);
        // The credit goes to the hull, not to the turret or gun that fired, because the owner is
        // resolved up to the body.
        EXPECT_EQ(wall->LatestHit.get(), hull);
        EXPECT_TRUE(SceneObject::AllWithTag("Untagged").size() >= 3u);
        EXPECT_EQ(SceneObject::Find("Shell(Clone)"), nullptr) << "the shell is gone after its hit";
    }
}

TEST_F(WeaponsFixture, AShotLeavingFromInsideItsOwnTankDoesNotStrikeIt) {
    SceneObject* hull = nullptr;
    WeaponController* wc = Shooter(Shell(100), &hull);
    auto* own = hull->Add<DamageReceiver>();
    // A hit on itself would take 30 and leave 20, so an unchanged 50 shows that the shell ignored
    // its own tank.
    own->HP = 50;
    // The muzzle sits inside the hull's box.
    wc->WeaponLists[0]->transform()->SetLocalPosition({0, 0, 0});
    // The wall proves that the shell really left the hull; without it, a shell that vanished
    // inside the box would also leave the tank unharmed.
    DamageReceiver* wall = Wall(20, 0.5f);
    wc->LaunchWeapon();
    rt.RunFor(1);
    EXPECT_EQ(own->HP, 50);
    EXPECT_EQ(wall->HP, 70);
}

TEST_F(WeaponsFixture, AShellArcsUnderGravityAndBurstsWhenItsLifeEnds) {
    SceneObject* t = Shell(20);
    t->Get<WeaponProjectile>()->UseGravity = true;
    t->Get<WeaponProjectile>()->LifeTime = 0.5f;
    SceneObject* shot = SceneObject::Spawn(t, {0, 10, 0}, math::identity);
    // The shot is spawned without a launcher, so the test must call Launch itself; null means that
    // nobody is credited.
    shot->Get<WeaponProjectile>()->Launch(nullptr);
    rt.RunFor(0.3);
    // After 0.3 s at 20 m/s the shell is about 6 m ahead and has dropped about 0.44 m (half of
    // 9.81 x 0.09), so both bounds leave room for step size.
    EXPECT_LT(shot->transform()->position().y, 10);
    EXPECT_GT(shot->transform()->position().z, 4);
    rt.RunFor(0.5);
    // 0.8 s have now passed against a life of 0.5 s. The scene holds no collider to hit, so only
    // the end of its life can have removed the shell.
    EXPECT_EQ(SceneObject::Find("Shell(Clone)"), nullptr);
}

TEST_F(WeaponsFixture, ASeekingMissileTurnsTowardATargetOfItsTags) {
    SceneObject* t = Shell(20);
    auto* p = t->Get<WeaponProjectile>();
    p->Seeking = true;
    p->TurnSpeed = 180;
    // The target lies atan(8/15), about 28 degrees, off the line of flight, so it is inside the
    // seek angle from the start.
    p->SeekAngle = 60;
    SceneObject* target = SceneObject::Create("Target");
    target->SetTag("Enemy");
    // The box spans x from 7 to 9 while an unguided shell stays at x = 0, so only a missile that
    // turns can score the hit. The 17 m take under a second at 20 m/s.
    target->transform()->SetPosition({8, 0, 15});
    target->Add<BoxCollider>()->size = {2, 2, 2};
    auto* r = target->Add<DamageReceiver>();
    SceneObject* shot = SceneObject::Spawn(t, {0, 0, 0}, math::identity);
    // No launcher is there to hand over the target tags, so they are set on the spawned copy.
    shot->Get<WeaponProjectile>()->TargetTag = {"Enemy"};
    shot->Get<WeaponProjectile>()->Launch(nullptr);
    rt.RunFor(2);
    EXPECT_EQ(r->HP, 70);
}

TEST_F(WeaponsFixture, AnExplosionHurtsAroundItLessWithDistanceSparesTheStruckObjectAndCreditsTheOwner) {
    SceneObject* owner = SceneObject::Create("Owner");
    auto place = [](const char* name, Vector3 at) {
        SceneObject* g = SceneObject::Create(name);
        g->transform()->SetPosition(at);
        // The radius is small but the expected losses use the distance between centres: Near loses
        // 40 x 3/4 = 30, where measuring to its surface at 0.8 m would give 32.
        g->Add<SphereCollider>()->radius = 0.2f;
        auto* r = g->Add<DamageReceiver>();
        r->HP = 100;
        return r;
    };
    DamageReceiver* near = place("Near", {1, 0, 0});
    DamageReceiver* far = place("Far", {3, 0, 0});
    DamageReceiver* outside = place("Outside", {6, 0, 0});
    // At 0.5 m this one would lose 40 x (1 - 0.5/4) = 35 if it were not passed to Detonate as the
    // object already struck.
    DamageReceiver* struck = place("Struck", {0, 0, 0.5f});
    SceneObject* boom = SceneObject::Create("Boom");
    auto* e = boom->Add<Explosion>();
    e->Radius = 4;
    e->Damage = 40;
    rt.RunFrames(1);  // colliders enter the world
    e->Detonate(owner, struck->sceneObject());
    EXPECT_EQ(near->HP, 70);  // 40 x (1 - 1/4)
    EXPECT_EQ(far->HP, 90);   // 40 x (1 - 3/4)
    EXPECT_EQ(outside->HP, 100);
    EXPECT_EQ(struck->HP, 100);
    EXPECT_EQ(near->LatestHit.get(), owner);
}

// ---- launcher ----

TEST_F(WeaponsFixture, TheLauncherKeepsItsFireRateCountsAmmunitionAndReloadsFromOneDownToZero) {
    WeaponController* wc = Shooter(Shell(100));
    WeaponLauncher* l = wc->WeaponLists[0];
    l->Ammo = l->AmmoMax = 2;
    l->ReloadTime = 1;
    std::vector<ReloadPhase> phases;
    // The observer is static and sees every launcher's reloads; it holds a reference to `phases`,
    // so it must not outlive this test.
    WeaponLauncher::reloadObserver = [&](WeaponLauncher&, ReloadPhase p) { phases.push_back(p); };

    EXPECT_TRUE(l->Shoot());
    EXPECT_FALSE(l->Shoot()) << "within the fire interval";
    // The refused shot cost nothing: only the first one took a round.
    EXPECT_EQ(l->Ammo, 1);
    rt.RunFor(0.55);
    EXPECT_TRUE(l->Shoot());
    EXPECT_EQ(l->Ammo, 0);
    // The last round starts the reload at once.
    ASSERT_TRUE(l->Reloading);
    // The value is the share of the reload still to go, so it starts at 1 and falls to 0.
    EXPECT_EQ(l->ReloadingProcess, 1);
    EXPECT_EQ(phases.front(), ReloadPhase::Started);
    rt.RunFor(0.6);
    EXPECT_TRUE(l->Reloading);
    EXPECT_FALSE(l->Shoot()) << "no shot while reloading";
    // 0.6 s of a 1 s reload leaves 1 - 0.6 = 0.4; the tolerance allows for whole frames.
    EXPECT_NEAR(l->ReloadingProcess, 0.4f, 0.02f);
    float last = l->ReloadingProcess;
    rt.RunFor(0.3);
    EXPECT_LT(l->ReloadingProcess, last);
    EXPECT_GT(l->ReloadingProcess, 0);
    // This brings the total to 1.1 s, just past the reload time, so the magazine is full again and
    // the progress rests at 0.
    rt.RunFor(0.2);
    EXPECT_FALSE(l->Reloading);
    EXPECT_EQ(l->Ammo, 2);
    EXPECT_EQ(l->ReloadingProcess, 0);
    EXPECT_EQ(phases.back(), ReloadPhase::Finished);
    EXPECT_TRUE(l->Shoot());
}

TEST_F(WeaponsFixture, InfiniteAmmunitionNeverReloadsAndSpreadStaysWithinItsCone) {
    WeaponController* wc = Shooter(Shell(10));
    WeaponLauncher* l = wc->WeaponLists[0];
    l->InfinityAmmo = true;
    l->Ammo = 0;
    // With no interval, both shots below can leave in the same frame.
    l->FireRate = 0;
    l->Spread = 5;
    l->NumBullet = 4;
    EXPECT_TRUE(l->Shoot());
    EXPECT_TRUE(l->Shoot());
    EXPECT_FALSE(l->Reloading);
    int shells = 0;
    for (SceneObject* go : SceneObject::AllWithTag("Untagged"))
        if (auto* p = go->Get<WeaponProjectile>()) {
            ++shells;
            // The bound is above 5 because being 5 degrees off on two axes at once adds up to
            // about 5 x 1.414 = 7.07 degrees.
            EXPECT_LE(math::Angle(p->velocity(), math::forward), 7.1f);
        }
    // Two shots of NumBullet = 4 each; no frame has run, so none of the shells has moved or
    // expired yet.
    EXPECT_EQ(shells, 8);
}

// ---- controller ----

TEST_F(WeaponsFixture, TheControllerSwitchesCyclicallyAndByNumberAndIgnoresBadNumbers) {
    WeaponController* wc = Shooter(Shell(10));
    auto* second = wc->WeaponLists[0]->sceneObject()->Add<WeaponLauncher>();
    auto* third = wc->WeaponLists[0]->sceneObject()->Add<WeaponLauncher>();
    wc->WeaponLists.push_back(second);
    wc->WeaponLists.push_back(third);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        wc->SwitchWeapon();
        seen.push_back(wc->CurrentWeapon);
    }
    // The selection starts at 0, and after the last index, 2, it wraps back to 0.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // 3 is the first index past a list of three. A bad number must leave the selection where the
    // loop above left it, at 1, and not clamp it.
    for (int bad : {-1, 3, 99}) {
        wc->SwitchWeapon(bad);
        EXPECT_EQ(wc->CurrentWeapon, 1);
        wc->LaunchWeapon(bad);  // nothing to fire, nothing breaks
    }
    wc->SwitchWeapon(2);
    EXPECT_EQ(wc->Current(), third);
    // CurrentWeapon still holds 2 here, so Current must check the index against the list, and the
    // cyclic switch must cope with a length of zero.
    wc->WeaponLists.clear();
    EXPECT_EQ(wc->Current(), nullptr);
    wc->SwitchWeapon();
    wc->LaunchWeapon();
}

TEST_F(WeaponsFixture, TheOwnerIsTheTankBodyUnlessTheDataNamesOne) {
    SceneObject* hull = nullptr;
    WeaponController* wc = Shooter(Shell(10), &hull);
    EXPECT_EQ(wc->ResolveOwner(), hull);
    SceneObject* named = SceneObject::Create("Named");
    // A named Owner wins over the search for a body, although the hull with its Rigidbody is still
    // above the controller.
    wc->Owner = named;
    EXPECT_EQ(wc->ResolveOwner(), named);
    // Without a body above it, the root of its hierarchy.
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* child = SceneObject::Create("Child", root->transform());
    auto* bare = child->Add<WeaponController>();
    EXPECT_EQ(bare->ResolveOwner(), root);
    // A launcher naming its own owner keeps it; the controller passes on its target tags.
    WeaponLauncher* l = wc->WeaponLists[0];
    SceneObject* own = SceneObject::Create("Own");
    l->Owner = own;
    wc->TargetTag = {"Player", "Base"};
    wc->LaunchWeapon();
    EXPECT_EQ(l->Owner.get(), own);
    EXPECT_EQ(l->TargetTag, (Array<std::string>{"Player", "Base"}));
}

TEST_F(WeaponsFixture, AnEmptyListIsFilledWithEveryLauncherBelowInOrder) {
    SceneObject* root = SceneObject::Create("Root");
    // The hierarchy is put together while inactive and switched on once complete, so both
    // launchers are in place when the controller looks for them.
    root->Activate(false);
    SceneObject* a = SceneObject::Create("A", root->transform());
    SceneObject* b = SceneObject::Create("B", root->transform());
    auto* la = a->Add<WeaponLauncher>();
    auto* lb = b->Add<WeaponLauncher>();
    auto* wc = root->Add<WeaponController>();
    root->Activate(true);
    ASSERT_EQ(wc->WeaponLists.size(), 2u);
    // The order follows the children, A before B, and decides which weapon each number selects.
    EXPECT_EQ(wc->WeaponLists[0].get(), la);
    EXPECT_EQ(wc->WeaponLists[1].get(), lb);
}

// ---- damage receiver ----

TEST_F(WeaponsFixture, TwoLethalHitsInOneFrameDieTwiceAtExactlyZeroAndOnceBelowIt) {
    struct Case {
        int hp, firstHit;
        int deaths;  // death routines run by two hits of `firstHit` and then 10
    };
    // A hit counts while HP is 0 or more, and death follows at 0 or less. 30 - 30 = 0 dies, then
    // the 10 leads to -10 and dies again; 30 - 31 = -1 dies once and ignores the 10; 30 - 10 - 10
    // = 10 survives.
    for (Case c : {Case{30, 30, 2}, Case{30, 31, 1}, Case{30, 10, 0}}) {
        SCOPED_TRACE(testing::Message() << "HP " << c.hp << " first hit " << c.firstHit);
        rt.NewEmptyScene();
        SceneObject* go = SceneObject::Create("Target");
        auto* r = go->Add<DamageReceiver>();
        auto* log = go->Add<DeathLog>();
        r->HP = c.hp;
        go->Send("ApplyDamage", std::any(DamagePack{c.firstHit, nullptr}));
        go->Send("ApplyDamage", std::any(DamagePack{10, nullptr}));
        // Read before the frame runs, because a dead object is removed by then and its DeathLog
        // goes with it. For the same reason the target is looked up by name afterwards.
        EXPECT_EQ(log->deaths, c.deaths);
        rt.RunFrames(1);
        EXPECT_EQ(SceneObject::Find("Target") == nullptr, c.deaths > 0);
    }
}

TEST_F(WeaponsFixture, APlainNumberIsThatManyPointsWithNoOwnerAndOtherArgumentsAreRefused) {
    SceneObject* go = SceneObject::Create("Target");
    auto* r = go->Add<DamageReceiver>();
    r->HP = 100;
    // An earlier hitter is set first, so that the null below shows the plain number cleared it.
    r->LatestHit = SceneObject::Create("Earlier");
    go->Send("ApplyDamage", std::any(25.f));
    EXPECT_EQ(r->HP, 75);
    EXPECT_EQ(r->LatestHit.get(), nullptr);
    go->Send("ApplyDamage", std::any(4.6));
    // 4.6 is rounded to 5, giving 75 - 5 = 70; cutting off the fraction would leave 71.
    EXPECT_EQ(r->HP, 70);
    // The capture must be in place before the bad message is sent, since the log watch fails a
    // test on an error line it did not expect.
    Log::Capture capture;
    go->Send("ApplyDamage", std::any(std::string("lots")));
    EXPECT_EQ(r->HP, 70);
    EXPECT_TRUE(capture.Contains("ApplyDamage"));
}

TEST_F(WeaponsFixture, TheDeathRoutineSpawnsTheEffectRemovesTheObjectThenSaysOnDead) {
    struct Case {
        bool pool, poolableEffect;
        int pooledEffects;  // effects waiting in the pool once they released themselves
    };
    // Only a scene with a pool and an effect with a PoolObject keep the wreck for reuse; in the
    // other cases nothing waits in a pool.
    for (Case c : {Case{false, false, 0}, Case{false, true, 0}, Case{true, false, 0}, Case{true, true, 1}}) {
        SCOPED_TRACE(testing::Message() << "pool " << c.pool << " poolable " << c.poolableEffect);
        rt.NewEmptyScene();
        ObjectPool* pool = c.pool ? SceneObject::Create("Pool")->Add<ObjectPool>() : nullptr;
        SceneObject* fx = SceneObject::CreateTemplate("Wreck");
        if (c.poolableEffect) fx->Add<PoolObject>()->LifeTime = 0.5f;
        SceneObject* go = SceneObject::Create("Target");
        go->transform()->SetPosition({4, 0, 2});
        auto* r = go->Add<DamageReceiver>();
        auto* log = go->Add<DeathLog>();
        r->HP = 5;
        r->Effect = fx;
        go->Send("ApplyDamage", std::any(5.f));
        // Checked before any frame has run: the message and the effect both come within the Send
        // itself, while the object's removal shows only after the next frame.
        EXPECT_EQ(log->deaths, 1);
        SceneObject* wreck = SceneObject::Find("Wreck(Clone)");
        ASSERT_NE(wreck, nullptr);
        EXPECT_EQ(wreck->transform()->position(), Vector3(4, 0, 2));
        rt.RunFrames(1);
        EXPECT_EQ(SceneObject::Find("Target"), nullptr);
        // Longer than the effect's 0.5 s life, so a poolable wreck has released itself by now.
        rt.RunFor(1);
        if (pool) {
            EXPECT_EQ(pool->FreeCount(fx), c.pooledEffects);
        }
    }
}

TEST_F(WeaponsFixture, APooledReceiverGoesBackToItsPoolAndReturnsWithItsHitPoints) {
    auto* pool = SceneObject::Create("Pool")->Add<ObjectPool>();
    SceneObject* crate = SceneObject::CreateTemplate("Crate");
    crate->Add<PoolObject>();
    crate->Add<DamageReceiver>()->HP = 10;
    SceneObject* a = ObjectPool::Spawn(crate, {0, 0, 0}, math::identity);
    // 10 - 15 = -5, so the 10 found on the reused copy must come from a reset and not from damage
    // that never landed.
    a->Send("ApplyDamage", std::any(15.f));
    rt.RunFrames(1);
    // `a` may still be used after its death because a pooled object is switched off, not
    // destroyed.
    EXPECT_FALSE(a->ownActive());
    EXPECT_EQ(pool->FreeCount(crate), 1);
    SceneObject* b = ObjectPool::Spawn(crate, {1, 0, 0}, math::identity);
    EXPECT_EQ(b, a) << "the released copy is reused";
    EXPECT_EQ(b->Get<DamageReceiver>()->HP, 10);
    EXPECT_EQ(b->transform()->position(), Vector3(1, 0, 0));
}

// ---- pool ----

TEST_F(WeaponsFixture, ThePoolKeepsAtMostItsLimitAndPlainTemplatesAreCopied) {
    auto* pool = SceneObject::Create("Pool")->Add<ObjectPool>();
    pool->MaxPerTemplate = 2;
    SceneObject* flash = SceneObject::CreateTemplate("Flash");
    flash->Add<PoolObject>();
    std::vector<SceneObject*> copies;
    // All three copies are out at once although the limit is 2: the limit counts copies waiting in
    // the pool, not those in use.
    for (int i = 0; i < 3; ++i) copies.push_back(ObjectPool::Spawn(flash, {0, 0, 0}, math::identity));
    for (SceneObject* c : copies) c->Get<PoolObject>()->Release();
    rt.RunFrames(1);
    EXPECT_EQ(pool->FreeCount(flash), 2);
    // The first copy released is one of the two kept, so its pointer is still good; the copy
    // beyond the limit is not touched after the frame.
    EXPECT_FALSE(copies[0]->ownActive());

    SceneObject* plain = SceneObject::CreateTemplate("Plain");
    SceneObject* p1 = ObjectPool::Spawn(plain, {0, 0, 0}, math::identity);
    // What makes a template poolable is its PoolObject component; without one, Spawn still returns
    // a plain copy even though a pool exists.
    EXPECT_FALSE(ObjectPool::IsPoolable(plain));
    EXPECT_EQ(p1->Get<PoolObject>(), nullptr);
    EXPECT_EQ(ObjectPool::Spawn(nullptr, {0, 0, 0}, math::identity), nullptr);
}

TEST_F(WeaponsFixture, TheCursorLockHidesAndHoldsThePointerAndFreesIt) {
    CursorLock::SetLocked(true);
    EXPECT_TRUE(CursorLock::IsLocked());
    EXPECT_FALSE(Cursor::visible());
    CursorLock::SetLocked(false);
    EXPECT_FALSE(CursorLock::IsLocked());
    EXPECT_TRUE(Cursor::visible());
}

}  // namespace

namespace {

TEST_F(WeaponsFixture, AShotKicksTheBarrelBackAndItRunsOutAgainWhileTheMuzzleStays) {
    WeaponController* wc = Shooter(Shell(100));
    WeaponLauncher* l = wc->WeaponLists[0];
    l->Ammo = l->AmmoMax = 3;
    Transform* gun = l->transform();
    // The barrel is a sibling of the gun, not its parent, so pushing it back leaves the muzzle
    // where it is.
    Transform* barrel = SceneObject::Create("Barrel", gun->parent())->transform();
    barrel->SetLocalPosition({0, 0, 0.5f});
    auto* recoil = gun->parent()->sceneObject()->Add<GunRecoil>();
    recoil->launchers = {l};
    recoil->parts = {barrel};
    App::SetHeadless(false);  // as in a window: headless runs draw nothing and leave the parts
    struct Restore {
        // A failed ASSERT_TRUE returns from the test at once; the destructor still puts the static
        // headless setting back for the tests that follow.
        ~Restore() { App::SetHeadless(true); }
    } restore;
    rt.RunFrames(2);
    const Vector3 muzzle = gun->localPosition();
    ASSERT_TRUE(l->Shoot());
    rt.Frame();
    // One frame after the shot the barrel must be more than 0.3 m behind its rest at 0.5, that is
    // below 0.2.
    EXPECT_LT(barrel->localPosition().z, 0.5f - 0.3f) << "kicked back";
    EXPECT_EQ(gun->localPosition(), muzzle) << "shots leave where they did";
    rt.RunFor(0.6);
    EXPECT_NEAR(barrel->localPosition().z, 0.5f, 1e-5f) << "run out again";
}

}  // namespace
