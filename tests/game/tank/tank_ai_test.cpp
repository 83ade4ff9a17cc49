// The enemy tank's driver: target choice, bursts and pauses with their weapon switches, the
// range limit on firing, standing at a near patrol point, the navigator's lifetime, and driving
// on the navigation mesh around a wall to attack the player.

#include "TankFixture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Options.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/flow/Difficulty.h"
#include "game/tank/TankAI.h"

namespace tanktest {
namespace {

using triad::TankAI;

class AiTest : public TankFixture {
protected:
    void SetUp() override {
        TankFixture::SetUp();
        nav = rt->AddSubsystem(std::make_unique<engine::NavSystem>());
        engine::Random::InitState(7);
    }
    static SceneObject* Box(const std::string& name, Vector3 at, Vector3 size) {
        SceneObject* g = SceneObject::Create(name);
        g->transform()->SetPosition(at);
        g->Add<engine::BoxCollider>()->size = size;
        return g;
    }
    /// An enemy tank with its driver, a collider on its root (what the sight line meets) and
    /// a navigator template when `navigate`.
    TankParts Enemy(const std::string& name, Vector3 at, bool navigate = false) {
        TankParts p = MakeTank(name, at, "Enemy");
        p.go()->Activate(false);
        auto* hull = p.go()->Add<engine::BoxCollider>();
        hull->size = {2, 1.5f, 3};
        hull->center = {0, 0.75f, 0};  // the hull stands on the tank's origin
        // The target aim raises the gun from its parent's up axis (90 degrees is level), so the
        // barrel, and the muzzle shots leave from, lie along the gun's local up.
        SceneObject* muzzle = SceneObject::Create("Muzzle", p.gun->transform());
        muzzle->transform()->SetLocalEulerAngles({-90, 0, 0});
        p.launcher->MissileOuter = muzzle->transform();
        auto* ai = p.go()->Add<TankAI>();
        ai->TargetTag = {"Player"};
        if (navigate) {
            SceneObject* t = SceneObject::CreateTemplate("Navigator");
            auto* agent = t->Add<engine::NavAgent>();
            agent->angularSpeed = 360;
            auto* ni = t->Add<triad::NavigatorInstance>();
            ni->Navigator = agent;
            ai->Navigator = ni;
        }
        p.go()->Activate(true);
        return p;
    }
    TankAI* Ai(const TankParts& p) { return p.go()->Get<TankAI>(); }
    engine::NavSystem* nav = nullptr;
};

TEST_F(AiTest, TheNearestObjectOfTheLastTagWithCandidatesIsAttacked) {
    TankParts e = Enemy("E", {0, 0, 0});
    Ai(e)->TargetTag = {"Player", "Base", "Nothing"};
    auto place = [](const char* name, const char* tag, Vector3 at) {
        SceneObject* g = SceneObject::Create(name);
        g->SetTag(tag);
        g->transform()->SetPosition(at);
        return g;
    };
    place("Near player", "Player", {5, 0, 0});
    place("Far base", "Base", {30, 0, 0});
    SceneObject* nearBase = place("Near base", "Base", {0, 0, 20});
    rt->RunFrames(2);
    EXPECT_EQ(Ai(e)->target(), nearBase);
}

TEST_F(AiTest, BurstsLastUpToFiveSecondsPausesUpToTenAndAboutHalfSwitchWeapons) {
    struct Case {
        float chance;
        float delay;                 // FiringDelay; short pauses make many bursts
        double lowShare, highShare;  // share of bursts that switched
    };
    for (Case c : {Case{49, 0.05f, 0.38, 0.58}, Case{0, 0.05f, 0, 0}, Case{100, 0.05f, 0.95, 1}, Case{49, 10, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "chance " << c.chance << " delay " << c.delay);
        rt->NewEmptyScene();
        SceneObject* target = Box("PlayerTank", {0, 0, 12}, {2, 1.5f, 3});
        target->SetTag("Player");
        TankParts e = Enemy("E", {0, 0, 0});
        e.launcher->InfinityAmmo = true;
        e.launcher->FireRate = 0;
        auto* second = e.gun->Add<weapons::WeaponLauncher>();
        second->InfinityAmmo = true;
        second->FireRate = 0;
        e.weapon->WeaponLists.push_back(second);
        TankAI* ai = Ai(e);
        ai->SwitchWeaponChance = c.chance;
        ai->FiringDelay = c.delay;
        rt->RunFrames(2);
        int bursts = 0, switches = 0;
        float lastPause = 0;
        int weapon = e.weapon->CurrentWeapon;
        for (int f = 0; f < 60 * 60; ++f) {
            rt->RunFrames(1);
            if (ai->pauseTime() > lastPause) {  // a new burst was drawn this frame
                ++bursts;
                EXPECT_LE(ai->burstTime(), 5.f);
                EXPECT_LE(ai->pauseTime(), c.delay);
                switches += e.weapon->CurrentWeapon != weapon;
            }
            lastPause = ai->pauseTime();
            weapon = e.weapon->CurrentWeapon;
        }
        ASSERT_GT(bursts, 3);
        double share = double(switches) / bursts;
        EXPECT_GE(share, c.lowShare);
        EXPECT_LE(share, c.highShare);
    }
}

TEST_F(AiTest, TheDifficultyScalesTheAimErrorAndThePausesBetweenBursts) {
    engine::OptionDef def;
    def.path = "gameplay.difficulty";
    def.kind = engine::OptionKind::Choice;
    def.defaultValue = 1;
    def.choices = {"easy", "normal", "hard"};
    engine::Options::Define(def);
    for (int i = 0; i < 3; ++i) {
        const std::string& name = def.choices[std::size_t(i)];
        SCOPED_TRACE(name);
        ASSERT_TRUE(engine::Options::SetForRun("gameplay.difficulty", i));
        const triad::Difficulty d = triad::DifficultyOf(name);
        rt->NewEmptyScene();
        SceneObject* target = Box("PlayerTank", {0, 0, 12}, {2, 1.5f, 3});
        target->SetTag("Player");
        TankParts e = Enemy("E", {0, 0, 0});
        e.launcher->InfinityAmmo = true;
        TankAI* ai = Ai(e);
        ai->FiringDelay = 1;
        ai->FiringDurationMax = 0.1f;
        ai->PatrolDurationMax = 1;  // a new aim error every frame or so
        ai->FiringSpread = 1000;    // up to a metre
        rt->RunFrames(2);
        float widest = 0, longest = 0;
        for (int f = 0; f < 60 * 60; ++f) {
            rt->RunFrames(1);
            widest = std::max({widest, std::abs(ai->aimError().x), std::abs(ai->aimError().z)});
            longest = std::max(longest, ai->pauseTime());
        }
        // Drawn many times over, the widest comes close to the scaled bound and never past it.
        EXPECT_LE(widest, d.spread + 1e-3f);
        EXPECT_GT(widest, d.spread * 0.9f);
        EXPECT_LE(longest, d.delay + 1e-3f);
        EXPECT_GT(longest, d.delay * 0.9f);
    }
}

TEST_F(AiTest, ATargetBeyondTheFireDistanceIsChasedButNeverFiredAt) {
    Box("Floor", {0, -0.5f, 0}, {120, 1, 120});
    ASSERT_TRUE(nav->Bake(rt->activeScene()));
    SceneObject* target = Box("PlayerTank", {0, 0.75f, 25}, {2, 1.5f, 3});
    target->SetTag("Player");
    TankParts e = Enemy("E", {0, 0, 0}, true);
    e.launcher->InfinityAmmo = true;
    Ai(e)->FireDistance = 20;
    Ai(e)->PatrolDurationMax = 1;  // a new attack point every frame: it keeps chasing
    int shots = 0;
    for (int f = 0; f < 60 * 4; ++f) {
        rt->RunFrames(1);
        EXPECT_FALSE(Ai(e)->SeesTarget() &&
                     engine::math::Distance(e.go()->transform()->position(), target->transform()->position()) > 20);
        shots += SceneObject::Find("Shell(Clone)") != nullptr;
        target->transform()->SetPosition(e.go()->transform()->position() + Vector3(0, 0.75f, 25));
    }
    EXPECT_EQ(shots, 0);
    EXPECT_GT(engine::math::Distance(e.go()->transform()->position(), Vector3(0, 0, 0)), 3) << "it drove";
}

TEST_F(AiTest, APatrolPointWithinTheStopDistanceLeavesTheTankStandingAndAiming) {
    Box("Floor", {0, -0.5f, 0}, {60, 1, 60});
    ASSERT_TRUE(nav->Bake(rt->activeScene()));
    TankParts e = Enemy("E", {0, 0, 0}, true);
    Ai(e)->PatrolDistance = 0;  // every patrol point is the ground under the tank
    rt->RunFor(3);
    EXPECT_EQ(Ai(e)->moveState(), 1);
    EXPECT_NEAR(engine::math::Distance(e.go()->transform()->position(), Vector3(0, 0, 0)), 0, 1e-4f);
    EXPECT_EQ(Ai(e)->target(), nullptr);
}

TEST_F(AiTest, TheNavigatorIsGoneTheFrameAfterItsTank) {
    Box("Floor", {0, -0.5f, 0}, {60, 1, 60});
    ASSERT_TRUE(nav->Bake(rt->activeScene()));
    TankParts e = Enemy("E", {0, 0, 0}, true);
    rt->RunFrames(2);
    triad::NavigatorInstance* n = Ai(e)->navigatorCopy();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Owner.get(), e.go());
    EXPECT_EQ(n->Navigator->speed, e.tank->TankSpeed);
    engine::Ref<SceneObject> navObj = n->sceneObject();
    engine::Object::Destroy(e.go());
    rt->RunFrames(1);  // the tank goes at the end of this frame
    EXPECT_TRUE(navObj);
    rt->RunFrames(1);  // the navigator sees it gone and goes at the end of this one
    EXPECT_FALSE(navObj);
}

TEST_F(AiTest, AnEnemyDrivesAroundAWallOnTheNavMeshFindsThePlayerAndHitsIt) {
    Box("Floor", {0, -0.5f, 0}, {80, 1, 80});
    Box("Wall", {0, 1.5f, 0}, {1, 3, 16});  // x = 0, z -8..8
    ASSERT_TRUE(nav->Bake(rt->activeScene()));
    TankParts player = MakeTank("PlayerTank", {12, 0, 0}, "Player");
    auto* hull = player.go()->Add<engine::BoxCollider>();
    hull->size = {2, 1.5f, 3};
    hull->center = {0, 0.75f, 0};
    TankParts e = Enemy("E", {-12, 0, 0}, true);
    Ai(e)->FireDistance = 10;
    e.launcher->Ammo = e.launcher->AmmoMax = 1000;
    bool crossedThroughWall = false;
    float prevX = -12;
    for (int f = 0; f < 60 * 40 && player.tank->HP == 100; ++f) {
        rt->RunFrames(1);
        Vector3 p = e.go()->transform()->position();
        if ((prevX < -1 && p.x >= -1) && std::abs(p.z) < 8) crossedThroughWall = true;
        prevX = p.x;
    }
    EXPECT_FALSE(crossedThroughWall);
    EXPECT_EQ(Ai(e)->target(), player.go());
    EXPECT_LT(player.tank->HP, 100) << "the enemy found, aimed at and hit the player";
    EXPECT_EQ(player.tank->LatestHit.get(), e.go());
}

}  // namespace
}  // namespace tanktest
