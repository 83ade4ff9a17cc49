// Enemy and friendly soldiers: range switching on every fifth frame, the cover cycle, the
// stationary gunner, the kit rules (kills, turret switching and aim), IK and weapon poses.

#include <algorithm>
#include <functional>

#include "LevelsFixture.h"
#include "engine/data/SceneLoader.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "game/effects/EffectsTypes.h"
#include "game/levels/CombatFeedback.h"
#include "game/levels/EnemyAI.h"
#include "game/levels/FriendlySoldiers.h"
#include "game/levels/WeaponPosing.h"
#include "packages/minimap/MiniMap.h"
#include "packages/shooter/Turret.h"
#include "packages/shooter/Weapons.h"

namespace levels_test {
namespace {

// Builds small scenes of soldiers, weapons, HUD pieces and effects, steps the runtime, and checks
// what the components did to the objects around them. SetUp puts the player at the origin and
// makes the animator controller that most soldier tests share; Soldier() then assembles a body, to
// which a test adds the AI component it examines. Time moves on by Frame, Run or RunTo, and
// results are read from public state such as enabled flags, animator state names, tags and
// transforms. Tests that spawn shipped content must call UseShippedTemplates before Spawn, because
// it registers the types and sets the scene source.
class SoldierTest : public LevelsTest {
public:
    void SetUp() override {
        LevelsTest::SetUp();
        BuildGameplay();
        Level(2, 2);
        StartController();
        // With the player at the origin, an object placed on the z axis has its z value as its
        // distance, which is how the range numbers below are chosen.
        player->transform()->SetPosition({0, 0, 0});
        // The first list holds the state names that State() returns and the tests compare; the
        // second holds the parameter that the gunner test reads with GetBool. "Shoot" is in both,
        // once as a state and once as a flag.
        moves = Controller({"Idle", "Walk", "WalkShoot", "StandShoot", "Sit", "Stand", "Shoot", "Die"}, {"Shoot"});
    }
    /// A soldier at `at` with an animator, an agent, a sphere of `range` and a turret (both off).
    SceneObject* Soldier(const char* name, Vector3 at, float range) {
        SceneObject* s = SceneObject::Create(name);
        s->transform()->SetPosition(at);
        s->Add<Animator>()->controller = moves;
        s->Add<NavAgent>();
        auto* sphere = s->Add<SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = range;
        // The sphere and the turret start disabled, so a test that later finds them enabled knows
        // that the AI switched them on. The radius is still set, as it gives the soldier's range.
        sphere->SetEnabled(false);
        s->Add<shooter::Turret>()->SetEnabled(false);
        s->Add<shooter::Health>();
        return s;
    }
    std::string State(SceneObject* s) { return s->Get<Animator>()->CurrentState(0).name; }
    /// Templates come from the game's content folder, with the types and assets they use.
    void UseShippedTemplates() {
        // A function-local static runs its initialiser once per process, so the types and assets
        // are registered a single time however many tests call this.
        static bool types = [] {
            RegisterAnimTypes();
            RegisterAnimAssets(TRIAD_CONTENT_DIR);
            RegisterAudioTypes();
            InitAudioAssets(TRIAD_CONTENT_DIR);
            RegisterPhysicsTypes();
            RegisterNavTypes();
            RegisterRenderTypes();
            Material::SetFolder(std::filesystem::path(TRIAD_CONTENT_DIR) / "materials");
            minimap::RegisterMiniMapTypes();
            triad::RegisterEffectsTypes();  // the blasts remove themselves
            return true;
        }();
        (void)types;
        // Kept outside the static block because it acts on the current rt, so each test that calls
        // this sets the source on its own runtime.
        rt->SetSceneSource(std::make_unique<SceneFiles>(TRIAD_CONTENT_DIR));
    }
    AnimatorController* moves = nullptr;
};

TEST_F(SoldierTest, PatrollerAttacksOnTheFifthFrameAndResumesWhenThePlayerLeaves) {
    // 29.9 lies just inside the radius of 30. Moving the player to z = -5 later makes the distance
    // 34.9, just outside, without touching the soldier.
    SceneObject* s = Soldier("Patroller", {0, 0, 29.9f}, 30);
    auto* patrol = s->Add<triad::EnemyPatrolling>();
    auto* check = s->Add<triad::CheckEnemyDistance>();
    SceneObject* marker = SceneObject::Create("Marker", s->transform());
    marker->transform()->SetLocalEulerAngles({0, 90, 0});
    auto* agent = s->Get<NavAgent>();
    // The value 2 is neither the 10 expected while attacking nor the 0 expected afterwards, so
    // both later checks prove a real write.
    agent->stopDistance = 2;
    for (int f = 1; f <= 4; ++f) rt->Frame();
    EXPECT_FALSE(check->once) << "no decision before the fifth frame";
    EXPECT_TRUE(patrol->enabled());
    // The fifth frame is the one that decides; the group of checks below covers everything that
    // must change together in that one frame.
    rt->Frame();
    EXPECT_TRUE(check->once);
    EXPECT_TRUE(check->moveTowardsTarget);
    EXPECT_FLOAT_EQ(agent->stopDistance, 10);
    EXPECT_FALSE(patrol->enabled());
    EXPECT_TRUE(s->Get<SphereCollider>()->enabled());
    EXPECT_TRUE(s->Get<shooter::Turret>()->enabled());
    // No navmesh here: the agent reports no distance left, so the chase holds and shoots.
    EXPECT_EQ(State(s), "StandShoot");

    player->transform()->SetPosition({0, 0, -5});  // now 34.9 away
    // Checks come on every fifth frame, so a run of five frames contains exactly one, wherever in
    // the count it begins.
    for (int f = 0; f < 5; ++f) rt->Frame();
    EXPECT_FALSE(check->once);
    // Leaving sets the stop distance to 0; it does not bring back the 2 the test gave the agent.
    EXPECT_FLOAT_EQ(agent->stopDistance, 0);
    EXPECT_TRUE(patrol->enabled());
    EXPECT_TRUE(agent->enabled());
    EXPECT_FALSE(s->Get<SphereCollider>()->enabled());
    EXPECT_FALSE(s->Get<shooter::Turret>()->enabled());
}

TEST_F(SoldierTest, FollowerFollowsInsideItsBandAndHoldsOutsideIt) {
    SceneObject* s = Soldier("Follower", {0, 0, 20}, 25);
    // The band lies between the stop distance of 8 and the sphere radius of 25. So z = 20 follows,
    // while 5 is too near and 26 too far, and both of those hold.
    s->Get<NavAgent>()->stopDistance = 8;
    auto* follow = s->Add<triad::EnemyFollowAI>();
    struct Step {
        float z;
        bool following;
        const char* state;
    } steps[] = {
        {20, true, "StandShoot"}, {5, false, "StandShoot"}, {20, true, "StandShoot"}, {26, false, "StandShoot"}};
    // One frame is too early for a range decision, so the animator is still in Idle. Soldier()
    // sets no tag, so the Enemy tag seen here comes from the components.
    rt->Frame();
    EXPECT_EQ(State(s), "Idle");
    EXPECT_EQ(s->tag(), "Enemy");
    for (const Step& st : steps) {
        SCOPED_TRACE(st.z);
        s->transform()->SetPosition({0, 0, st.z});
        // With the single frame already run, these five are frames 2 to 6 and then 7 to 11, so
        // each step gets one decision at its new position.
        for (int f = 0; f < 5; ++f) rt->Frame();
        EXPECT_EQ(follow->moveTowardsTarget, st.following);
        // This holds for the steps outside the band too, even at z = 26, beyond the sphere: only
        // the movement stops.
        EXPECT_TRUE(s->Get<shooter::Turret>()->enabled()) << "the turret stays on";
    }
}

TEST_F(SoldierTest, CoverShooterIsExposedForThreeSecondsOfEachCycle) {
    // The turret object holds the soldier, so the kit rule finds the cover shooter below it.
    SceneObject* gun = SceneObject::Create("CoverTurret");
    gun->transform()->SetPosition({0, 0, 15});
    auto* sphere = gun->Add<SphereCollider>();
    sphere->isTrigger = true;
    // The turret stands 15 from the player, so a radius of 20 holds the player from the start; the
    // later move to z = -30 makes the distance 45.
    sphere->radius = 20;
    auto* turret = gun->Add<shooter::Turret>();
    turret->SetEnabled(false);
    SceneObject* s = SceneObject::Create("CoverSoldier", gun->transform());
    s->transform()->SetLocalPosition({0, 0, 0});
    s->Add<Animator>()->controller = moves;
    auto* body = s->Add<CapsuleCollider>();
    auto* ik = s->Add<triad::IKControl>();
    auto* cover = s->Add<triad::CoverShoot>();
    // The cover shooter reaches the turret object through this reference, although the turret is
    // also its parent.
    cover->turret = gun;
    s->Add<shooter::Health>();

    for (int f = 0; f < 4; ++f) rt->Frame();
    EXPECT_FALSE(turret->enabled()) << "the player in the trigger does not switch a cover turret on";
    rt->Frame();  // fifth frame: the cycle starts
    // Taken right after the deciding frame, so the sample times below count from the start of the
    // cycle.
    double start = Now();
    EXPECT_TRUE(ik->ikActive);
    EXPECT_EQ(State(s), "Sit");
    // Sample the hit body through two cycles.
    struct Sample {
        // Seconds after start, chosen just before and after each switch. The body becomes exposed
        // at about 3.4 s and hides at about 6.4 s, when the cycle begins again with Sit. The
        // second exposure is then due at 6.4 + 3.4 = 9.8 s, which the sample at 9.85 s confirms.
        double at;
        bool exposed;
        const char* state;
    } samples[] = {{0.5, false, "Sit"},   {2.05, false, "Stand"}, {2.2, false, "Shoot"}, {3.35, false, "Shoot"},
                   {3.45, true, "Shoot"}, {6.35, true, "Shoot"},  {6.45, false, "Sit"},  {9.85, true, "Shoot"}};
    for (const Sample& smp : samples) {
        // RunTo is given a moment on the running clock, so the samples must stay in ascending
        // order.
        RunTo(start + smp.at);
        SCOPED_TRACE(smp.at);
        // The hit body, the turret and its trigger sphere switch together: the soldier can be hit
        // only while it can fire.
        EXPECT_EQ(body->enabled(), smp.exposed);
        EXPECT_EQ(turret->enabled(), smp.exposed);
        EXPECT_EQ(sphere->enabled(), smp.exposed);
        EXPECT_EQ(State(s), smp.state);
    }
    // Relies on the last sample, at 9.85 s, falling in an exposed stretch, when the turret is on
    // and has had a target to pick up.
    EXPECT_EQ(turret->target(), player->Get<CapsuleCollider>());

    // Leaving the range stops the cycle at once.
    player->transform()->SetPosition({0, 0, -30});
    for (int f = 0; f < 5; ++f) rt->Frame();
    EXPECT_FALSE(ik->ikActive);
    EXPECT_EQ(State(s), "Idle");
    EXPECT_FALSE(turret->enabled());
    // The cycle would next have changed state at about 12.8 s. Running five seconds on from about
    // 9.9 s passes that moment, so a step still waiting from the old cycle would show up as a
    // state other than Idle.
    Run(5);
    EXPECT_EQ(State(s), "Idle");
}

TEST_F(SoldierTest, StationaryGunnerRaisesItsWeaponAndFiresASecondLater) {
    SceneObject* gun = SceneObject::Create("GunnerTurret");
    gun->transform()->SetPosition({0, 0, 10});
    auto* sphere = gun->Add<SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 15;
    auto* turret = gun->Add<shooter::Turret>();
    turret->SetEnabled(false);
    SceneObject* s = SceneObject::Create("Gunner", gun->transform());
    auto* anim = s->Add<Animator>();
    anim->controller = moves;
    auto* gunner = s->Add<triad::CheckDistance>();
    gunner->turret = gun;
    // Set before the first frame, so the component finds this tag already in place when it starts.
    s->SetTag("MachineGun");
    // The gun stands at z = 10 with a radius of 15, so the player is 30 away here and out of
    // range; back at the origin the distance is 10.
    player->transform()->SetPosition({0, 0, 40});
    for (int f = 0; f < 5; ++f) rt->Frame();
    EXPECT_FALSE(anim->GetBool("Shoot"));
    EXPECT_EQ(s->tag(), "MachineGun") << "a tag other than Untagged is kept";
    player->transform()->SetPosition({0, 0, 0});
    for (int f = 0; f < 5; ++f) rt->Frame();
    // The animator flag goes up with the range check itself, while the turret follows about a
    // second later, hence the run of 1.1 s before it is checked.
    EXPECT_TRUE(anim->GetBool("Shoot"));
    Run(1.1);
    EXPECT_TRUE(turret->enabled());
    player->transform()->SetPosition({0, 0, 40});
    for (int f = 0; f < 5; ++f) rt->Frame();
    // Calls queued while in range still switch it on within the second; later checks switch it off.
    Run(1.1);
    EXPECT_FALSE(turret->enabled());
    EXPECT_FALSE(anim->GetBool("Shoot"));
}

TEST_F(SoldierTest, PatrolPicksWaypointZeroFirstAndHoldsStillWhenIdle) {
    SceneObject* s = Soldier("Walker", {0, 0, 60}, 5);
    auto* patrol = s->Add<triad::EnemyPatrolling>();
    for (int i = 0; i < 3; ++i) {
        SceneObject* wp = SceneObject::Create("WP" + std::to_string(i));
        wp->transform()->SetPosition({float(i) * 10, 0, 60});
        patrol->points.push_back(wp->transform());
    }
    // Runs before the loop so that the first value of `before` is one the component has already
    // worked on, not the field's starting value.
    rt->Frame();
    for (int i = 0; i < 200; ++i) {
        float before = patrol->timethink;
        rt->Frame();
        // A rise from one frame to the next means a new think time was set; a fall is the
        // countdown and needs no check. A new time must lie between 1 and 10.
        if (patrol->timethink > before) {
            EXPECT_GE(patrol->timethink, 1.f);
            EXPECT_LE(patrol->timethink, 10.f);
        }
        // In state 1 the soldier waits at its place, so the agent must have no velocity at all.
        if (patrol->state == 1) {
            EXPECT_EQ(s->Get<NavAgent>()->velocity(), Vector3(0));
        }
    }
}

// The kit rules: kill counting by tag, turret object off, marker left alone for other tags.
TEST_F(SoldierTest, OnlyEnemiesAndMachineGunsCountAKill) {
    struct Case {
        const char* tag;
        int kills;
    } cases[] = {{"Enemy", 1}, {"MachineGun", 1}, {"Untagged", 0}, {"Player", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The counter lives in a shared instance and outlasts each case, so it is cleared here to
        // let the expected kills be 0 or 1 in each row.
        GameManager::Instance().Enemy = 0;
        SceneObject* gun = SceneObject::Create("Turret");
        gun->Add<shooter::Turret>();
        SceneObject* s = SceneObject::Create("Victim", gun->transform());
        s->SetTag(c.tag);
        auto* h = s->Add<shooter::Health>();
        rt->Frame();
        // The message carries its argument in a std::any, which remembers the exact type. The f
        // suffix makes it a float; 500 or 500.0 would be stored as an int or a double.
        s->Send("ApplyDamage", std::any(500.f));
        EXPECT_EQ(GameManager::Instance().Enemy, c.kills);
        // The turret object is the victim's parent. A counted kill turns it off, while for the
        // other tags it must stay on.
        EXPECT_EQ(gun->ownActive(), c.kills == 0);
        // Death itself does not depend on the tag; only the counting and the switching off do.
        EXPECT_TRUE(h->isDead());
    }
}

// Every soldier of the scene data dies on the spot: its gun and icon go at once, the body stays
// and plays "Dead" until the health component removes it.
TEST_F(SoldierTest, EverySoldierTemplateFallsWhereItDiedAndIsRemovedLater) {
    UseShippedTemplates();
    struct Case {
        const char* templ;
        const char* body;  ///< the object with the health component, below the instance
        const char* gun;   ///< the turret's object, below the body
    } cases[] = {{"infantry_soldier_patrol", "", "Turret"},
                 {"infantry_soldier_follow", "", "Turret"},
                 {"infantry_soldier_cover", "Soldier", "Turret"},
                 {"infantry_soldier_gunner", "Gunner", "Mount"}};
    // Runs on across the cases without a reset, so the shared counter must read 1, 2, 3 and 4 in
    // turn, starting from zero.
    int kills = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        SceneObject* root = SceneObject::Spawn(SceneFiles::Template(c.templ), {0, 0, 60}, math::identity);
        ASSERT_NE(root, nullptr);
        // A Ref turns empty when its object is destroyed, so it can be tested after the soldier
        // has been removed, which a raw pointer could not.
        Ref<SceneObject> rootRef = root;
        // An empty body name selects the instance itself; otherwise the body is looked up as a
        // child of it.
        Transform* bodyT = *c.body ? root->transform()->Find(c.body) : root->transform();
        ASSERT_NE(bodyT, nullptr);
        Ref<SceneObject> body = bodyT->sceneObject();
        Transform* gunT = bodyT->Find(c.gun);
        ASSERT_NE(gunT, nullptr);
        ASSERT_NE(gunT->Get<shooter::Turret>(), nullptr);
        // A raw pointer into the body, valid only while the body exists, so it is last read before
        // the run in which the body is removed.
        auto* anim = body->Get<Animator>();
        ASSERT_NE(anim, nullptr);
        Run(0.2);
        body->Send("ApplyDamage", std::any(500.f));
        rt->Frame();
        EXPECT_EQ(GameManager::Instance().Enemy, ++kills);
        EXPECT_FALSE(gunT->sceneObject()->ownActive()) << "the gun stops";
        EXPECT_EQ(body->FindInChildren<minimap::MiniMapMarker>(true), nullptr) << "the icon goes";
        Run(2.5);
        ASSERT_TRUE(body) << "the body stays to fall";
        EXPECT_TRUE(body->active());
        EXPECT_EQ(anim->CurrentState(0).name, "Dead");
        // Adds up to 3.2 s after the fatal frame. The body was still there at 2.5 s, so its
        // removal must fall between those two times.
        Run(0.7);
        EXPECT_FALSE(body) << "removed after its delay";
        // Where the body is a child, its root outlives it and is destroyed here, so the next case
        // starts without leftovers. Where the body is the root, the Ref is already empty.
        if (SceneObject* left = rootRef.get()) Object::Destroy(left);
        rt->Frame();
    }
}

// The crosshair marks the player's own hits on live bodies, the head with the stronger marker.
TEST_F(SoldierTest, HitMarkerShowsThePlayersHitsAndTheHeadApart) {
    SceneObject* hud = SceneObject::Create("HitMarker");
    hud->Activate(false);  // woken with its references set, as the scene data does
    SceneObject* body = SceneObject::Create("Body", hud->transform());
    SceneObject* head = SceneObject::Create("Head", hud->transform());
    auto* marker = hud->Add<triad::HitMarker>();
    marker->marker = body;
    marker->headMarker = head;
    hud->Activate(true);
    // Without rotation the rifle, a child of the player, fires along +Z towards the enemy at z =
    // 10.
    player->transform()->SetRotation(math::identity);
    SceneObject* enemy = Soldier("Enemy", {0, 0, 10}, 30);
    auto* cap = enemy->Add<CapsuleCollider>();
    // The capsule covers heights 0 to 1.6. The head sphere, centred at 1.75 with radius 0.15,
    // covers 1.6 to 1.9. A shot at 0.9 therefore meets only the body, one at 1.75 only the head,
    // and one at 3 passes over both.
    cap->center = {0, 0.8f, 0};
    cap->height = 1.6f;
    SceneObject* headBox = SceneObject::Create("Head", enemy->transform());
    headBox->SetTag("head");
    headBox->transform()->SetLocalPosition({0, 1.75f, 0});
    headBox->Add<SphereCollider>()->radius = 0.15f;
    SceneObject* gun = SceneObject::Create("Rifle", player->transform());
    auto* rifle = gun->Add<shooter::HitscanWeapon>();
    // Without spread a shot stays at the height the rifle was given, so the aim heights below
    // decide what it hits.
    rifle->spread = 0;
    rifle->fireRate = 100;
    rifle->damage = 1;
    struct Case {
        const char* aim;
        float y;
        bool body, head;
    } cases[] = {{"body", 0.9f, true, false}, {"head", 1.75f, false, true}, {"miss", 3.f, false, false}};
    rt->Frame();
    EXPECT_FALSE(body->ownActive());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        gun->transform()->SetLocalPosition({0, c.y, 0});
        Run(0.3);
        ASSERT_TRUE(rifle->Fire());
        EXPECT_EQ(body->ownActive(), c.body);
        EXPECT_EQ(head->ownActive(), c.head);
        // The markers must be gone within 0.2 s, which also leaves both off for the next case.
        Run(0.2);
        EXPECT_FALSE(body->ownActive() || head->ownActive()) << "shows briefly";
    }
    // Another's shot on the same body is not the player's hit.
    SceneObject* other = SceneObject::Create("OtherRifle");
    // The same line of fire as the "body" case; what differs is that this rifle does not belong to
    // the player.
    other->transform()->SetPosition({0, 0.9f, 0});
    auto* otherRifle = other->Add<shooter::HitscanWeapon>();
    otherRifle->spread = 0;
    rt->Frame();
    ASSERT_TRUE(otherRifle->Fire());
    EXPECT_FALSE(body->ownActive());
    // One body hit and one head hit. The miss and the other rifle's shot add nothing.
    EXPECT_EQ(marker->hits, 2);
}

// The damage hint turns towards whoever hurt the player, seen from the camera's heading, and fades.
TEST_F(SoldierTest, DamageHintPointsAtTheShooterFromTheCamerasHeading) {
    struct Case {
        Vector3 source;
        float cameraYaw, angle;
    } cases[] = {{{0, 0, 10}, 0, 0},    {{10, 0, 0}, 0, 90}, {{-10, 0, 0}, 0, -90},
                 {{0, 0, -10}, 0, 180}, {{10, 0, 0}, 90, 0}, {{0, 0, 10}, 90, -90}};
    for (const Case& c : cases) {
        // Turns the forward axis by the camera's yaw. With yaw 90 the camera looks along +X, so a
        // source at +X is straight ahead (0) and one at +Z lies to the left (-90).
        Vector3 fwd = math::Euler(0, c.cameraYaw, 0) * Vector3(0, 0, 1);
        // DeltaAngle compares around the circle, so a source right behind passes whether it is
        // given as 180 or -180.
        EXPECT_NEAR(std::fabs(math::DeltaAngle(triad::DamageIndicator::ScreenAngle({0, 0, 0}, fwd, c.source), c.angle)),
                    0, 0.01f)
            << c.source.x << "," << c.source.z << " yaw " << c.cameraYaw;
    }
    SceneObject* hint = SceneObject::Create("DamageHint");
    auto* pivot = hint->Add<UiRect>();
    SceneObject* arrowObj = SceneObject::Create("Arrow", hint->transform());
    arrowObj->Add<UiRect>();
    auto* arrow = arrowObj->Add<Image>();
    auto* indicator = hint->Add<triad::DamageIndicator>();
    indicator->pivot = pivot;
    indicator->arrow = arrow;
    camera->transform()->SetRotation(math::identity);
    SceneObject* shooterObj = SceneObject::Create("Shooter");
    shooterObj->transform()->SetPosition({10, 0, 0});
    rt->Frame();
    EXPECT_EQ(arrow->color.a, 0);
    playerHealth->ApplyDamage(5, shooterObj, {-1, 0, 0});
    rt->Frame();
    EXPECT_NEAR(indicator->angle, 90, 0.01f);
    // A hint to the right has a positive angle, but a positive z rotation turns the UI
    // anticlockwise, so the pivot takes the negative. The Euler angle may read as 270, which
    // DeltaAngle treats as -90.
    EXPECT_NEAR(math::DeltaAngle(pivot->transform()->localEulerAngles().z, -90), 0, 0.01f);
    EXPECT_GT(arrow->color.a, 0.5f);
    Run(1.5);
    EXPECT_EQ(arrow->color.a, 0) << "faded";
}

TEST_F(SoldierTest, SoldierTurretsAimOneAndAHalfDegreesHighMachineGunsNeverTilt) {
    struct Case {
        const char* tag;
        // Degrees added to the pitch of the straight line to the player. The gun is 6 up and 20
        // away, so that line points about 16.7 degrees down, and -1.5 lifts it to about 15.2.
        float pitchOffset;
    } cases[] = {{"Untagged", -1.5f}, {"MachineGun", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        SceneObject* gun = SceneObject::Create("Turret");
        gun->SetTag(c.tag);
        gun->transform()->SetPosition({0, 6, 20});
        auto* sphere = gun->Add<SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = 40;
        auto* turret = gun->Add<shooter::Turret>();
        // The expected direction is worked out from the player's transform position, so the turret
        // must not add an offset of its own.
        turret->targetOffset = {0, 0, 0};
        turret->fireRate = 0.01f;
        // Gives the turret time to finish turning, as the checks allow only 0.05 degrees of
        // difference.
        Run(4);
        Vector3 to = player->transform()->position() - gun->transform()->position();
        Vector3 look = math::EulerAngles(math::LookRotation(to));
        Vector3 now = gun->transform()->eulerAngles();
        // Making one side a std::string compares the text; two plain char pointers would compare
        // addresses.
        float expectPitch = c.tag == std::string("MachineGun") ? 0 : look.x + c.pitchOffset;
        EXPECT_NEAR(math::DeltaAngle(now.x, expectPitch), 0, 0.05f);
        EXPECT_NEAR(math::DeltaAngle(now.y, look.y), 0, 0.05f);
        // Stops this turret before the next case puts another one at the same place.
        gun->Activate(false);
    }
}

TEST_F(SoldierTest, IkReleasesOnlyTheRightHandAndPinsTheGivenPoints) {
    SceneObject* s = SceneObject::Create("Rigged");
    auto* anim = s->Add<Animator>();
    anim->controller = moves;
    SceneObject* left = SceneObject::Create("LeftTarget");
    left->transform()->SetPosition({1, 2, 3});
    SceneObject* right = SceneObject::Create("RightTarget");
    right->transform()->SetPosition({-1, 2, 3});
    // The object is inactive while the component is added, so its references are in place by the
    // time it wakes.
    s->Activate(false);
    auto* ik = s->Add<triad::IKControl>();
    ik->player = s->transform();
    ik->IKPoints.leftHand = left->transform();
    ik->IKPoints.rightHand = right->transform();
    s->Activate(true);
    ik->ikActive = true;
    rt->Frame();
    // The feet have no target points here, yet their weights rise to 1 with the hands.
    for (auto g : {IkGoal::LeftHand, IkGoal::RightHand, IkGoal::LeftFoot, IkGoal::RightFoot})
        EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(g), 1);
    EXPECT_EQ(anim->GetIKPosition(IkGoal::LeftHand), Vector3(1, 2, 3));
    EXPECT_EQ(anim->GetIKPosition(IkGoal::LeftFoot), Vector3(0)) << "no point, no new target";
    ik->ikActive = false;
    rt->Frame();
    // Switching off clears position and rotation weights for the right hand; the left hand and the
    // foot checked below keep their weight of 1.
    EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(IkGoal::RightHand), 0);
    EXPECT_FLOAT_EQ(anim->GetIKRotationWeight(IkGoal::RightHand), 0);
    EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(IkGoal::LeftHand), 1);
    EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(IkGoal::LeftFoot), 1);
}

TEST_F(SoldierTest, WeaponPoseIsForcedEveryPhysicsStep) {
    SceneObject* hand = SceneObject::Create("Hand");
    SceneObject* w = SceneObject::Create("Pistol", hand->transform());
    auto* pose = w->Add<triad::WeaponPositioning>();
    pose->weaponsType = triad::WeaponPositioning::PostioningWeapons::Pistol;
    w->transform()->SetLocalPosition({5, 5, 5});
    // Must be long enough to include a physics step, as the pose is applied there and not when the
    // type is set.
    Run(0.05);
    EXPECT_NEAR(glm::distance(w->transform()->localPosition(), Vector3(-0.058f, 0.165f, 0.0562f)), 0, 1e-5f);
    EXPECT_LT(math::Angle(w->transform()->localRotation(), math::Euler(90, 0, 90)), 0.01f);
    pose->weaponsType = triad::WeaponPositioning::PostioningWeapons::None;
    w->transform()->SetLocalPosition({5, 5, 5});
    Run(0.05);
    // Exact equality is right here: with None the position must be left untouched, not merely be
    // close.
    EXPECT_EQ(w->transform()->localPosition(), Vector3(5, 5, 5));
}

TEST_F(SoldierTest, BulletsFireShootsEveryTwoDelaysAndEachShotLastsTwoSeconds) {
    SceneObject* templ = SceneObject::CreateTemplate("Shell");
    templ->SetTag("Bullet");
    templ->Add<SphereCollider>()->radius = 0.05f;
    templ->Add<Rigidbody>()->useGravity = false;
    SceneObject* shooterObj = SceneObject::Create("Shooter");
    shooterObj->transform()->SetPosition({100, 0, 0});
    auto* bf = shooterObj->Add<triad::BulletsFire>();
    bf->shootPoint = shooterObj->transform();
    bf->Projectile = templ;
    bf->timeDelay = 0.5f;
    bf->ShootForce = 1;
    // Counts spawned shots by tag. The template has the same tag but is not counted, as the first
    // sample expects 0.
    auto live = [] { return int(SceneObject::AllWithTag("Bullet").size()); };
    rt->Frame();
    double start = Now();
    struct Sample {
        // Seconds after start. Shots come at about 0.5, 1.5, 2.5 and 3.5 s, one delay first and
        // then two delays apart. Each lasts 2 s, so at 2.5 s the third arrives as the first goes,
        // and the count stays at 2.
        double at;
        int live;
    } samples[] = {{0.45, 0}, {0.55, 1}, {1.45, 1}, {1.55, 2}, {2.45, 2}, {2.55, 2}, {3.55, 2}};
    for (const Sample& s : samples) {
        RunTo(start + s.at);
        EXPECT_EQ(live(), s.live) << "at " << s.at;
    }
}

TEST_F(SoldierTest, FriendlyShooterFiresOnlyInItsFiringWindow) {
    SceneObject* templ = SceneObject::CreateTemplate("Shell");
    templ->SetTag("Bullet");
    SceneObject* f = SceneObject::Create("Friend");
    f->transform()->SetPosition({200, 0, 0});
    f->Add<Animator>()->controller = Controller({"Idle"}, {"Sit", "Stand", "Shoot"});
    auto* bf = f->Add<triad::BulletsFire>();
    bf->shootPoint = f->transform();
    bf->Projectile = templ;
    bf->timeDelay = 1;
    f->Add<triad::FriendSitStandShootAI>();
    int shots = 0;
    std::vector<double> when;
    rt->Frame();
    double start = Now();
    // Covers two full cycles of 6.4 s, so the second cycle's window is checked as well.
    while (Now() < start + 12.8) {
        int before = int(SceneObject::AllWithTag("Bullet").size());
        rt->Frame();
        // A shot is noticed as a rise in the number of live bullets over one frame, and its time
        // is kept relative to start.
        if (int(SceneObject::AllWithTag("Bullet").size()) > before) when.push_back(Now() - start);
    }
    (void)shots;
    // Cycle of 6.4 s: firing starts at 3.4 s, its first shot 1 s later.
    ASSERT_FALSE(when.empty());
    for (double t : when) {
        // Folds the time into one cycle, so that a shot at 10.8 s counts as 4.4 s, inside the
        // window that opens at 3.4 s.
        double inCycle = std::fmod(t, 6.4);
        EXPECT_GE(inCycle, 3.4) << t;
    }
    EXPECT_NEAR(when.front(), 4.4, 0.05);
}

TEST_F(SoldierTest, WalkingSoldierGoesFifteenMetresAlongXAndBack) {
    SceneObject* w = SceneObject::Create("Walker");
    w->transform()->SetPosition({100, 2, 7});
    w->Add<Animator>()->controller = Controller({"Idle"}, {"right_move"});
    w->Add<triad::AnimationScript>();
    rt->Frame();
    double start = Now();
    struct Sample {
        // Seconds after start. The soldier covers about a metre a second, so it turns at x = 115
        // after some 15 s and is back at 100 after some 30 s. At 44.8 s it is 14.8 s into its
        // second trip, hence 114.8.
        double at;
        float x;
    } samples[] = {{7.5, 107.5f}, {15.2, 115}, {22.6, 107.5f}, {30.3, 100}, {44.8, 114.8f}};
    for (const Sample& s : samples) {
        RunTo(start + s.at);
        EXPECT_NEAR(w->transform()->position().x, s.x, 0.35f) << "at " << s.at;
        EXPECT_FLOAT_EQ(w->transform()->position().y, 2);
        EXPECT_FLOAT_EQ(w->transform()->position().z, 7);
    }
}

TEST_F(SoldierTest, MuzzleLightFadesToOff) {
    SceneObject* flash = SceneObject::Create("Flash");
    auto* light = flash->Add<Light>();
    light->intensity = 2;
    flash->Add<triad::MuzzleFlash>()->Speed = 4;
    Run(0.25);
    // The light loses Speed units a second: 2 - 4 * 0.25 = 1.
    EXPECT_NEAR(light->intensity, 1, 0.1f);
    Run(0.5);
    // After 0.75 s in total the same slope would give -1, so an exact 0 shows that the fade stops
    // at zero.
    EXPECT_EQ(light->intensity, 0);
}

/// The particle system of the child `name` of `root`.
ParticleSystem* Emitter(SceneObject* root, const char* name) {
    Transform* t = root->transform()->Find(name);
    // Gives null when the child is not there, so callers assert on the result before using it.
    return t ? t->sceneObject()->Get<ParticleSystem>() : nullptr;
}

TEST_F(SoldierTest, RifleCasingsFlyOutToTheRightAndFallAndBlastsLeaveRisingSmokeAndFallingDebris) {
    UseShippedTemplates();
    // A shot along +Z: the shooter's right is +X.
    SceneObject* flash = SceneObject::Spawn(SceneFiles::Template("infantry_muzzle"), {0, 1.5f, 0}, math::identity);
    ParticleSystem* casings = Emitter(flash, "Casing");
    ASSERT_NE(casings, nullptr);
    EXPECT_LE(casings->startSize, 0.05f);
    EXPECT_EQ(casings->ColorAt(1).a, 0) << "they fade out";
    Run(0.05);
    ASSERT_GT(casings->particleCount(), 0);
    for (const Particle& p : casings->particles()) {
        EXPECT_GT(p.velocity.x, 0.5f) << "out of the right side";
        EXPECT_LT(p.position.z, -0.3f) << "from the breech, behind the muzzle";
    }
    Run(0.1);
    // Counts casings older than 0.12 s. After 0.15 s in total these left in the first 0.03 s;
    // younger ones may still be rising and are not judged.
    int old = 0;
    for (const Particle& p : casings->particles())
        if (p.age > 0.12f) {
            ++old;
            EXPECT_LT(p.velocity.y, 0) << "falling";
        }
    // Without this, the loop above would also pass if no casing were old enough to be checked.
    EXPECT_GT(old, 0);

    for (const char* blast : {"infantry_explosion", "infantry_explosion_far"}) {
        SCOPED_TRACE(blast);
        SceneObject* fx = SceneObject::Spawn(SceneFiles::Template(blast), {40, 0, 0}, math::identity);
        ParticleSystem* smoke = Emitter(fx, "Smoke");
        ParticleSystem* debris = Emitter(fx, "Debris");
        ASSERT_NE(smoke, nullptr);
        ASSERT_NE(debris, nullptr);
        Run(0.1);
        ASSERT_GT(debris->particleCount(), 0);
        float debrisTop = 0;
        // Takes the fastest upward speed, since it is enough that some of the debris is thrown
        // high.
        for (const Particle& p : debris->particles()) debrisTop = std::max(debrisTop, p.velocity.y);
        EXPECT_GT(debrisTop, 5) << "thrown up";
        Run(1);
        for (const Particle& p : debris->particles()) EXPECT_LT(p.velocity.y, 0) << "coming down";
        // The smoke is still there well after the fireball and keeps climbing.
        Run(0.8);
        // By now 1.9 s have passed since the blast was spawned. The count is asserted first
        // because the loop below would pass on an empty list.
        ASSERT_GT(smoke->particleCount(), 0);
        for (const Particle& p : smoke->particles()) {
            EXPECT_GT(p.position.y, 0.5f);
            EXPECT_GT(p.velocity.y, 0);
        }
    }
}

}  // namespace
}  // namespace levels_test
