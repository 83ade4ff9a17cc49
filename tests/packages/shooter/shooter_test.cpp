// The kit's physics-facing behaviour: projectiles that never tunnel, headshots, the turret's
// aim and fire rate, the death path, the camera's pull-in and the character's collisions.

#include <functional>
#include <vector>

#include "ShooterFixture.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "packages/shooter/AreaDamage.h"
#include "packages/shooter/HitFlinch.h"

namespace shooter_test {
namespace {

// A small fast body fired at a 5 cm wall from 20 m away must stop at the wall's near face,
// whatever its speed and the time scale.
TEST_F(ShooterTest, ProjectilesNeverPassThroughAThinWall) {
    // Metres per second and time scale. At 60 frames a second, 20 m/s already covers 0.33 m a
    // frame, more than the wall's 5 cm, and 20000 m/s covers 333 m, so checking positions once a
    // frame would miss the wall in every case. The slowed cases shrink the step (20000 at 0.05 is
    // still about 17 m).
    struct Case {
        float speed;
        float timeScale;
    } cases[] = {{20, 1}, {300, 1}, {3000, 1}, {20000, 1}, {300, 0.05f}, {3000, 0.05f}, {20000, 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " time scale " << c.timeScale);
        rt.NewEmptyScene();
        // Centred on z 20, so the near face is at 19.975 and the far face at 20.025.
        SceneObject* wall = Box("Wall", {0, 1, 20}, {6, 6, 0.05f});
        auto* wallHealth = wall->Add<Health>();
        // wallHealth is a raw pointer read after the flight, so the wall must outlive whatever
        // damage it takes.
        wallHealth->destroyOnDeath = false;

        SceneObject* templ = SceneObject::CreateTemplate("Bullet");
        templ->Add<SphereCollider>()->radius = 0.02f;
        auto* rb = templ->Add<Rigidbody>();
        rb->useGravity = false;
        rb->mass = 0.01f;
        templ->Add<Projectile>()->damage = 7;

        Clock::scale = c.timeScale;
        Projectile* p = LaunchProjectile(templ, {0, 1, 0}, math::forward, c.speed, nullptr);
        ASSERT_NE(p, nullptr);
        // The projectile belongs to its object and goes with it. The Ref turns null when that
        // happens, which is why the loop tests bullet before it touches p.
        Ref<SceneObject> bullet(p->sceneObject());
        float furthest = 0;
        // The slowest case, 300 m/s at scale 0.05, needs about 80 frames for the 20 m. The limit
        // only ends a run in which the bullet never strikes.
        for (int frame = 0; frame < 6000 && bullet && !p->spent(); ++frame) {
            rt.Frame();
            if (bullet) furthest = std::max(furthest, bullet->transform()->position().z);
        }
        // A bullet that has gone may also have run out its lifetime, so this alone does not prove
        // a strike. The wall's health below does.
        ASSERT_TRUE(!bullet || p->spent()) << "never struck";
        EXPECT_LE(furthest, 20.05f);
        // 100 - 7: exactly one hit. A bullet that counted the wall twice would leave 86.
        EXPECT_FLOAT_EQ(wallHealth->currentHealth, 93);
        // The scale is static and outlives the scene. The last case leaves it at 0.05, which would
        // slow whatever runs next.
        Clock::scale = 1;
    }
}

// A projectile that flies out its life tells the expiry hook once and is removed; one that
// strikes a wall never does.
TEST_F(ShooterTest, ProjectileExpiryIsToldOnlyWhenNothingWasStruck) {
    for (bool wallAhead : {false, true}) {
        SCOPED_TRACE(wallAhead ? "wall ahead" : "open sky");
        rt.NewEmptyScene();
        if (wallAhead) Box("Wall", {0, 1, 10}, {6, 6, 0.5f});
        int expired = 0;
        Hooks().onExpire = [&](Projectile& p) {
            ++expired;
            // The projectile is marked spent before the hook runs, so a hook can rely on that
            // state.
            EXPECT_TRUE(p.spent());
        };
        SceneObject* templ = SceneObject::CreateTemplate("Bullet");
        templ->Add<SphereCollider>()->radius = 0.02f;
        templ->Add<Rigidbody>()->useGravity = false;
        templ->Add<Projectile>()->lifetime = 1;
        // At 50 m/s the wall's face at z 9.75 is reached in about 0.2 s, well inside the lifetime
        // of 1 s. With open sky the lifetime runs out first.
        Ref<SceneObject> bullet(LaunchProjectile(templ, {0, 1, 0}, math::forward, 50, nullptr)->sceneObject());
        for (int frame = 0; frame < 120; ++frame) rt.Frame();
        // Holds for both cases: the bullet is removed after a strike as well as after expiry, and
        // only the hook count tells the two apart.
        EXPECT_FALSE(bullet) << "still flying after its lifetime";
        EXPECT_EQ(expired, wallAhead ? 0 : 1);
        // The hook refers to this pass's local counter, so it is cleared before that counter goes
        // out of scope.
        Hooks().onExpire = nullptr;
    }
}

// Fires level shots at three heights at a soldier 10 m away. From 100 health the body shot leaves
// 100 - 10 = 90, the head shot 100 - 10 * 4 = 60, and the one at 3 m passes overhead.
TEST_F(ShooterTest, HitscanHeadshotTakesTheMultiplier) {
    struct Case {
        const char* aim;
        float y;
        float left;
    } cases[] = {{"body", 0.9f, 90}, {"head", 1.75f, 60}, {"miss", 3.f, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        rt.NewEmptyScene();
        SceneObject* target = Soldier("Target", {0, 0, 10});
        SceneObject* gun = SceneObject::Create("Rifle");
        gun->transform()->SetPosition({0, c.y, 0});
        auto* rifle = gun->Add<HitscanWeapon>();
        // Without spread the ray follows the gun's forward exactly, so the gun's height alone
        // decides what is struck.
        rifle->spread = 0;
        rifle->damage = 10;
        rifle->headshotMultiplier = 4;
        rt.Frame();
        EXPECT_TRUE(rifle->Fire());
        // No time passes between the two calls, so the second is refused. Had it gone through, the
        // health below would be 80 or 20 instead of 90 or 60.
        EXPECT_FALSE(rifle->Fire()) << "fire rate";
        EXPECT_FLOAT_EQ(target->Get<Health>()->currentHealth, c.left);
    }
}

// The hook records the target's health at the moment it is called: still 100, while after Fire
// returns it is lower. A hook can therefore look at the target as it was before the shot.
TEST_F(ShooterTest, HitscanHookRunsBeforeTheDamage) {
    SceneObject* target = Soldier("Target", {0, 0, 10});
    SceneObject* gun = SceneObject::Create("Rifle");
    gun->transform()->SetPosition({0, 1.75f, 0});
    auto* rifle = gun->Add<HitscanWeapon>();
    rifle->spread = 0;
    std::vector<float> seen;
    Hooks().onHitscanHit = [&](Weapon&, const RayHit& hit) {
        seen.push_back(target->Get<Health>()->currentHealth);
        EXPECT_TRUE(hit.collider->HasTag("head"));
    };
    rt.Frame();
    rifle->Fire();
    // Comparing the whole list also checks that one shot calls the hook once.
    EXPECT_EQ(seen, std::vector<float>{100});
    EXPECT_LT(target->Get<Health>()->currentHealth, 100);
}

// A shot shows a tracer from the muzzle to where it hit (or far along the ray on a miss) for its
// lifetime; a turret mounted on a body turns the body with its yaw only.
TEST_F(ShooterTest, ShotsLeaveATracerToTheHitAndAMountedTurretTurnsItsBody) {
    struct Case {
        const char* aim;
        float y;
        // The body shot ends on the near side of the capsule, 0.35 m before its axis at z 10. A
        // miss gets the fixed length instead.
        float length;
    } cases[] = {{"body", 0.9f, 10 - 0.35f}, {"miss", 3.f, kTracerMissLength}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        rt.NewEmptyScene();
        Soldier("Target", {0, 0, 10});
        SceneObject* templ = SceneObject::Create("Tracer");
        templ->transform()->SetLocalScale({0.05f, 0.05f, 1});
        SceneObject* gun = SceneObject::Create("Rifle");
        gun->transform()->SetPosition({0, c.y, 0});
        auto* rifle = gun->Add<HitscanWeapon>();
        rifle->spread = 0;
        // Each shot shows a clone of this object, found below by its "(Clone)" name. The clone
        // keeps the template's x scale of 0.05 and has its z scale set to the length of the shot.
        rifle->tracer = templ;
        rifle->tracerLifetime = 0.1f;
        rt.Frame();
        ASSERT_TRUE(rifle->Fire());
        Ref<SceneObject> tracer = SceneObject::Find("Tracer(Clone)");
        ASSERT_TRUE(tracer);
        EXPECT_NEAR(tracer->transform()->localScale().z, c.length, 0.01f);
        EXPECT_FLOAT_EQ(tracer->transform()->localScale().x, 0.05f);
        // The tracer is stretched about its centre, so its position has to be half way along the
        // shot for its ends to meet the muzzle and the hit.
        Vector3 mid = tracer->transform()->position();
        EXPECT_NEAR(mid.z, c.length / 2, 0.01f);
        EXPECT_NEAR(mid.y, c.y, 0.01f);
        EXPECT_LT(math::Angle(tracer->transform()->forward(), Vector3(0, 0, 1)), 0.1f);
        RunSeconds(0.2);
        EXPECT_FALSE(tracer && tracer->active()) << "gone after its lifetime (back in its pool)";
    }

    rt.NewEmptyScene();
    SceneObject* player = Player({10, 0, 10});
    SceneObject* body = SceneObject::Create("Body");
    SceneObject* gun = SceneObject::Create("Gun", body->transform());
    // The gun sits on the body's vertical axis, so turning the body does not move the gun and the
    // expected direction can be worked out once, after the turn.
    gun->transform()->SetLocalPosition({0, 1.5f, 0});
    auto* turret = gun->Add<Turret>();
    turret->yawBase = body->transform();
    turret->targetOffset = {0, 4, 0};  // above the gun: the gun pitches up, the body stays level
    auto* sphere = gun->Add<SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 30;
    // Turning closes a share of the remaining angle at each step, so it needs time to come within
    // the half degree allowed below.
    RunSeconds(3);
    ASSERT_EQ(turret->target(), player->Get<CapsuleCollider>());
    // The direction is split into its angles: the yaw must show up on the body and the pitch on
    // the gun. With the player at x 10, z 10 the yaw is about 45 degrees.
    Vector3 look = math::EulerAngles(math::LookRotation(turret->AimPoint() - gun->transform()->position()));
    EXPECT_NEAR(math::DeltaAngle(body->transform()->eulerAngles().y, look.y), 0, 0.5f);
    EXPECT_NEAR(math::DeltaAngle(body->transform()->eulerAngles().x, 0), 0, 0.01f);
    EXPECT_NEAR(math::DeltaAngle(gun->transform()->eulerAngles().x, look.x), 0, 0.5f);
}

// Follows a turret from taking a target to losing it. The trigger sphere decides who is a target,
// TurnTowardsTarget closes the angle, and the fire rate spaces the shots.
TEST_F(ShooterTest, TurretTakesATargetTurnsBySlerpAndFiresAtItsRate) {
    Ground();
    SceneObject* player = Player({0, 0, 10});
    SceneObject* gun = SceneObject::Create("Turret");
    gun->transform()->SetPosition({0, 1, 0});
    gun->transform()->SetEulerAngles({0, 90, 0});  // looking away along +x
    gun->Add<SphereCollider>()->isTrigger = true;
    gun->Get<SphereCollider>()->radius = 20;
    auto* turret = gun->Add<Turret>();
    turret->fireRate = 2;
    turret->damage = 1;
    // No scatter, so once the turret has come round every shot should land and hits can be
    // compared with shots.
    turret->accuracy = 0;
    turret->rotationSpeed = 5;
    // Starts switched off: the sphere must still notice the player and take it as the target, and
    // taking it switches the turret on.
    turret->SetEnabled(false);

    rt.Frame();  // first step: the player is inside the sphere
    rt.Frame();
    ASSERT_EQ(turret->target(), player->Get<CapsuleCollider>());
    EXPECT_TRUE(turret->enabled()) << "switches itself on";

    // One turning step is exactly a slerp by frame time x rotation speed.
    Quaternion before = gun->transform()->rotation();
    // The step is passed in by hand, which makes the share exact: 5 / 60, a twelfth of the angle
    // that is left. The rotation before it has to be read first, since the call overwrites it.
    float dt = 1.f / 60;
    Quaternion look = math::LookRotation(turret->AimPoint() - gun->transform()->position());
    turret->TurnTowardsTarget(dt);
    Quaternion expect = math::Slerp(before, look, dt * 5);
    EXPECT_LT(math::Angle(gun->transform()->rotation(), expect), 0.01f);

    RunSeconds(1);  // turned round and firing
    int shots0 = turret->shotsFired;
    RunSeconds(5);
    // 5 s at 2 shots a second is 10. One either way allows for where in its firing interval the
    // turret was when counting began.
    EXPECT_NEAR(turret->shotsFired - shots0, 10, 1);
    EXPECT_GE(turret->hitsLanded, turret->shotsFired - 1);  // the first may leave while still turning
    EXPECT_LT(player->Get<Health>()->currentHealth, 100);

    // The player leaving the sphere drops the target.
    player->transform()->SetPosition({0, 0, 40});
    // The player now stands 40 m away, outside the 20 m sphere. The target is dropped by leaving
    // it, not by death or by switching the turret off.
    RunSeconds(0.1);
    EXPECT_EQ(turret->target(), nullptr);
}

// With both hooks set, the turret still takes its target but stays off when the first returns
// false, and it turns towards the rotation returned by the second instead of the direct line to
// the target.
TEST_F(ShooterTest, TurretHooksDecideSwitchingAndAim) {
    Ground();
    SceneObject* player = Player({0, 0, 10});
    SceneObject* gun = SceneObject::Create("Turret");
    // High above the player with no target offset, so the direct line slopes down. Without the aim
    // hook the gun would tilt and the last check would fail.
    gun->transform()->SetPosition({0, 3, 0});
    auto* sphere = gun->Add<SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 20;
    auto* turret = gun->Add<Turret>();
    turret->targetOffset = {0, 0, 0};
    turret->SetEnabled(false);
    Hooks().turretSwitchOn = [](Turret&, Collider&) { return false; };
    Hooks().turretAimGoal = [](Turret&, const Quaternion& look) {
        // Keeps only the yaw of the wanted rotation.
        return math::Euler(0, math::EulerAngles(look).y, 0);
    };
    RunSeconds(0.1);
    EXPECT_EQ(turret->target(), player->Get<CapsuleCollider>());
    EXPECT_FALSE(turret->enabled());
    // The target was kept while the turret was off, so switching it on by hand is enough to start
    // it turning.
    turret->SetEnabled(true);
    RunSeconds(3);
    EXPECT_NEAR(math::DeltaAngle(gun->transform()->eulerAngles().x, 0), 0, 0.01f) << "never tilts";
}

TEST_F(ShooterTest, TurretScaleHookScalesTurnDamageAndScatter) {
    Ground();
    SceneObject* player = Player({0, 0, 10});
    SceneObject* gun = SceneObject::Create("Turret");
    gun->transform()->SetPosition({0, 1, 0});
    gun->transform()->SetEulerAngles({0, 90, 0});
    gun->Add<SphereCollider>()->isTrigger = true;
    gun->Get<SphereCollider>()->radius = 20;
    auto* turret = gun->Add<Turret>();
    turret->fireRate = 4;
    turret->damage = 2;
    // One degree at 10 m is only about 0.17 m to the side.
    turret->accuracy = 1;  // at 10 m every shot strikes the body
    turret->rotationSpeed = 5;
    // Half damage, unchanged scatter, twice the turn time.
    TurretScale scale{0.5f, 1, 2};
    // Captured by reference, so the scatter changed further down reaches the turret without
    // setting the hook again.
    Hooks().turretScale = [&scale](const Turret&) { return scale; };
    rt.Frame();
    rt.Frame();
    ASSERT_EQ(turret->target(), player->Get<CapsuleCollider>());

    // Twice the turn time: half the slerp of a step.
    Quaternion before = gun->transform()->rotation();
    Quaternion look = math::LookRotation(turret->AimPoint() - gun->transform()->position());
    turret->TurnTowardsTarget(1.f / 60);
    // The share of 5 / 60 is divided by the turn time of 2, giving 1 / 24 of the remaining angle.
    EXPECT_LT(math::Angle(gun->transform()->rotation(), math::Slerp(before, look, 5.f / 60 / 2)), 0.01f);

    // 2 s at 4 shots a second gives about 8, which leaves room for a few that miss while the
    // turret is still coming round.
    RunSeconds(2);
    auto* health = player->Get<Health>();
    ASSERT_GT(turret->hitsLanded, 4);
    // Each hit costs 2 * 0.5 = 1 point, so the health lost equals the number of hits. Even if
    // every shot of the test landed, the player would keep most of its 100.
    EXPECT_FLOAT_EQ(health->currentHealth, 100 - turret->hitsLanded * 1.f) << "half of each hit's 2 points";

    // Thirty times the scatter (30 degrees round the aim): most shots miss a body at 10 m.
    scale.scatter = 30;
    // Counted from here, as the totals already hold the accurate shots of the first part.
    const int shots0 = turret->shotsFired, hits0 = turret->hitsLanded;
    RunSeconds(5);
    const int shots = turret->shotsFired - shots0, hits = turret->hitsLanded - hits0;
    // About 20 shots are due in 5 s. Without this floor a turret that had stopped firing would
    // make the comparison below meaningless.
    ASSERT_GT(shots, 15);
    EXPECT_LT(hits, shots / 2);
}

// Takes a soldier through damage, invincibility, death and removal. The turret sits on a child
// object, so the death handling has to reach below the object that holds the health.
TEST_F(ShooterTest, DeathPlaysOnceStopsTheBodyAndRemovesIt) {
    SceneObject* s = Soldier("Enemy", {0, 0, 0});
    auto* gunObj = SceneObject::Create("Gun", s->transform());
    auto* turret = gunObj->Add<Turret>();
    auto* h = s->Get<Health>();
    h->removeDelay = 2;
    int listener = 0, hook = 0;
    std::vector<float> hooked;
    h->AddDeathListener([&](Health&) { ++listener; });
    Hooks().onDeath = [&](Health& dying) {
        ++hook;
        EXPECT_TRUE(dying.isDead());
        // The hook already finds the turret switched off, so it can change the outcome of the
        // kit's handling without being overwritten by it.
        EXPECT_FALSE(turret->enabled()) << "the kit's own handling comes first";
    };
    rt.Frame();
    // The message path carries the amount as a float inside std::any and ends in the same health:
    // 100 - 60 = 40.
    s->Send("ApplyDamage", std::any(60.f));
    EXPECT_FLOAT_EQ(h->currentHealth, 40);
    h->invincible = true;
    h->ApplyDamage(100);
    EXPECT_FLOAT_EQ(h->currentHealth, 40);
    h->invincible = false;
    h->ApplyDamage(100);
    // A second blow to a dead body must not report the death again; the counts of 1 below depend
    // on it. Health also stops at 0 instead of going to 40 - 100 = -60.
    h->ApplyDamage(100);
    EXPECT_FLOAT_EQ(h->currentHealth, 0);
    EXPECT_EQ(listener, 1);
    EXPECT_EQ(hook, 1);
    EXPECT_FALSE(s->Get<CapsuleCollider>()->enabled());
    Ref<SceneObject> ref(s);
    // 1.9 s and then 2.1 s lie either side of the removeDelay of 2. The Ref is needed because s
    // itself dangles once the object is removed.
    RunSeconds(1.9);
    EXPECT_TRUE(ref);
    RunSeconds(0.2);
    EXPECT_FALSE(ref);
}

// A payload of the wrong type leaves the health alone and logs one error, so a mistaken sender is
// noticed without stopping the game.
TEST_F(ShooterTest, ApplyDamageMessageRejectsANonNumber) {
    SceneObject* s = Soldier("Enemy", {0, 0, 0});
    Log::Capture cap;
    s->Send("ApplyDamage", std::any(std::string("lots")));
    EXPECT_FLOAT_EQ(s->Get<Health>()->currentHealth, 100);
    EXPECT_EQ(cap.errors.size(), 1u);
}

// Measures the camera from its pivot, pivotHeight above the target's origin. With no pitch it
// hangs straight behind at z -4 until a wall comes between them.
TEST_F(ShooterTest, CameraIsPulledInFrontOfAWall) {
    SceneObject* player = Player({0, 0, 0});
    SceneObject* rig = SceneObject::Create("Camera");
    rig->Add<Camera>();
    auto* cam = rig->Add<CameraHandler>();
    cam->target = player->transform();
    cam->offset = {0, 0, 0};
    cam->pitch = 0;
    cam->distance = 4;
    rt.Frame();
    Vector3 pivot = player->transform()->position() + math::up * cam->pivotHeight;
    EXPECT_NEAR(math::Distance(rig->transform()->position(), pivot), 4, 1e-3f) << "free view";

    Box("Wall", {0, 1.6f, -2}, {4, 4, 0.1f});  // between the pivot and the camera
    rt.Frame();
    rt.Frame();
    Vector3 at = rig->transform()->position();
    EXPECT_GT(at.z, -2 + 0.05f) << "in front of the wall";
    // The wall's face towards the player is at -2 + 0.05 = -1.95, and the camera stays its
    // collision radius in front of that, so the view does not cut into the wall.
    EXPECT_NEAR(at.z, -2 + 0.05f + cam->collisionRadius, 0.01f);

    // The zoom state has its own field of view and distance.
    cam->isZoom = true;
    RunSeconds(1);
    // After a second the field of view must have arrived at the zoom value, not merely be
    // approaching it.
    EXPECT_FLOAT_EQ(rig->Get<Camera>()->fieldOfView, cam->zoomFieldOfView);
    EXPECT_TRUE(cam->zoomed());
}

// The same look input turns the zoomed view by the ratio of the fields of view (15 of 60: a
// quarter), and the normal view again at full speed once zoomed out.
TEST_F(ShooterTest, ZoomedViewTurnsSlowerByItsFieldOfView) {
    SceneObject* player = Player({0, 0, 0});
    SceneObject* rig = SceneObject::Create("Camera");
    rig->Add<Camera>();
    auto* cam = rig->Add<CameraHandler>();
    cam->target = player->transform();
    cam->fieldOfView = 60;
    cam->zoomFieldOfView = 15;
    Vector2 input{0, 0};
    // Stands in for the player's input device: the look is whatever `input` holds when the camera
    // asks for it.
    Hooks().lookInput = [&](CameraHandler&, Vector2& look) {
        look = input;
        return true;
    };
    // Gives one frame of full sideways look and returns the yaw it caused. The input is zeroed
    // again afterwards, otherwise the seconds spent zooming would go on turning the view.
    auto turn = [&] {
        float before = cam->yaw;
        input = {1, 0};
        rt.Frame();
        input = {0, 0};
        return cam->yaw - before;
    };
    rt.Frame();
    // One unit of input turns by the whole sensitivity, with no frame time in it.
    EXPECT_NEAR(turn(), cam->yawSensitivity, 1e-4f) << "normal view";
    cam->isZoom = true;
    RunSeconds(1);
    EXPECT_NEAR(turn(), cam->yawSensitivity * 0.25f, 1e-4f) << "zoomed in";
    cam->isZoom = false;
    RunSeconds(1);
    EXPECT_NEAR(turn(), cam->yawSensitivity, 1e-4f) << "zoomed out";
}

// Walks forward for 2 s in four levels, about 8 m when nothing is in the way. The final z tells
// whether the character was stopped, and y whether it climbed.
TEST_F(ShooterTest, CharacterWalksClimbsStepsAndStopsAtWalls) {
    struct Case {
        const char* what;
        std::function<void(ShooterTest&)> level;
        // The wall's face is at z 2.9 and the step and ledge begin at z 2, so a blocked character
        // ends a little short of those, by about its own radius. The 0.3 m step is climbed and
        // stays underfoot to z 12; the 1 m ledge blocks.
        float minZ, maxZ, y;
    } cases[] = {
        {"open ground", [](ShooterTest&) {}, 7.5f, 8.5f, 0},
        {"wall at z 3",
         [](ShooterTest& t) {
             t.Box("Wall", {0, 1.5f, 3}, {10, 3, 0.2f});
         },
         2.4f, 2.6f, 0},
        {"0.3 m step",
         [](ShooterTest& t) {
             t.Box("Step", {0, 0.15f, 7}, {10, 0.3f, 10});
         },
         7.5f, 8.5f, 0.3f},
        {"1 m ledge",
         [](ShooterTest& t) {
             t.Box("Ledge", {0, 0.5f, 7}, {10, 1, 10});
         },
         1.4f, 1.65f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt.NewEmptyScene();
        Ground();
        // Built after the scene is emptied, since anything placed earlier would be gone.
        c.level(*this);
        SceneObject* p = Player({0, 0, 0});
        auto* mover = p->Add<CharacterMovement>();
        mover->cameraTransform = p->transform();  // moves along its own forward (+z)
        Hooks().movementInput = [](CharacterMovement&, Vector2& m) {
            m = {0, 1};
            return true;
        };
        RunSeconds(2);
        Vector3 at = p->transform()->position();
        EXPECT_GE(at.z, c.minZ);
        EXPECT_LE(at.z, c.maxZ);
        EXPECT_NEAR(at.y, c.y, 0.02f);
        EXPECT_TRUE(mover->grounded());
    }
}

// Falling 5 m takes about a second under normal gravity, so 2 s leave time to land. The first
// check makes sure the character really starts in the air.
TEST_F(ShooterTest, CharacterFallsUnderGravityAndLands) {
    Ground();
    SceneObject* p = Player({0, 5, 0});
    auto* mover = p->Add<CharacterMovement>();
    rt.Frame();
    EXPECT_FALSE(mover->grounded());
    RunSeconds(2);
    EXPECT_NEAR(p->transform()->position().y, 0, 0.01f);
    EXPECT_TRUE(mover->grounded());
}

// The hook logs each switch together with whether the second item is on, which shows that it runs
// before either item changes.
TEST_F(ShooterTest, InventorySwitchesAndCallsTheHookFirst) {
    SceneObject* player = SceneObject::Create("Player");
    auto* inv = player->Add<Inventory>();
    SceneObject* a = SceneObject::Create("Rifle", player->transform());
    SceneObject* b = SceneObject::Create("Sniper", player->transform());
    inv->items = {Ref<SceneObject>(a), Ref<SceneObject>(b)};
    std::vector<std::string> log;
    Hooks().beforeSwitch = [&](Inventory& i, int from, int to) {
        log.push_back(std::to_string(from) + ">" + std::to_string(to) + (b->ownActive() ? " b on" : " b off"));
    };
    // The first frame turns on item 0 and turns off the rest. This choice is not told to the hook:
    // the log below holds only the two later switches.
    rt.Frame();
    EXPECT_TRUE(a->ownActive());
    EXPECT_FALSE(b->ownActive());
    inv->NextItem();
    EXPECT_TRUE(b->ownActive());
    EXPECT_FALSE(a->ownActive());
    inv->SwitchTo(5);  // out of range: nothing
    // From the last item it wraps round to the first, hence "1>0".
    inv->NextItem();
    EXPECT_EQ(log, (std::vector<std::string>{"0>1 b off", "1>0 b on"}));
}

// Three soldiers at growing distance from a blast of radius 5: one beside it, one inside, one
// beyond its reach.
TEST_F(ShooterTest, AreaDamageHurtsEachBodyOnceWithFalloff) {
    SceneObject* near = Soldier("Near", {0, 0, 0});  // capsule and head: two colliders, one body
    SceneObject* far = Soldier("Far", {0, 0, 4});
    SceneObject* out = Soldier("Out", {0, 0, 9});
    rt.Frame();
    SceneObject* blast = SceneObject::Create("Blast");
    blast->transform()->SetPosition({0, 0.8f, 0});
    auto* e = blast->Add<AreaDamage>();
    e->radius = 5;
    e->damage = 50;
    // With no minimum share, the damage falls in a straight line to nothing at the radius.
    e->minFraction = 0;
    // The damage is dealt during this frame, not when the component is added, so the fields set
    // above are the ones that count.
    rt.Frame();
    // 50 * (1 - 0.8 / 5) = 42, leaving 58. Counting the capsule and the head separately would take
    // more.
    EXPECT_NEAR(near->Get<Health>()->currentHealth, 100 - 50 * (1 - 0.8f / 5), 1e-3f);  // measured to its body
    float farLeft = far->Get<Health>()->currentHealth;
    EXPECT_GT(farLeft, 50);
    EXPECT_LT(farLeft, 100);
    EXPECT_FLOAT_EQ(out->Get<Health>()->currentHealth, 100);
}

}  // namespace
}  // namespace shooter_test

namespace shooter_test {

TEST_F(ShooterTest, AHitMakesTheBodyLeanAwayForAMomentAndADeathDoesNot) {
    SceneObject* s = Soldier("Flincher", {0, 0, 0}, 100);
    // The name must match the "Body" entry in the pose below, as that is how the animation finds
    // the part it moves.
    Transform* body = SceneObject::Create("Body", s->transform())->transform();
    body->SetLocalPosition({0, 1, 0});
    auto* anim = s->Add<Animator>();
    anim->controller = static_cast<AnimatorController*>(
        Assets::Add(typeid(AnimatorController), "flinch_test",
                    AnimatorController::FromJson(
                        R"({"states": {"Idle": {"pose": {"Body": {"rotation": [0, 0, 0]}}}}})"_json, "flinch.json")));
    s->Add<HitFlinch>();
    // The body is looked at again after the fatal hit, so it must not be removed.
    s->Get<Health>()->destroyOnDeath = false;
    App::SetHeadless(false);  // as in a window: headless runs draw nothing and leave the pose
    // Puts headless mode back however the test ends, since the setting is static and would carry
    // over to later tests.
    struct Restore {
        ~Restore() { App::SetHeadless(true); }
    } restore;
    rt.Frame();
    // Where the body's own up direction points. Its z is the sine of the lean, so 0.15 is nearly 9
    // degrees.
    auto lean = [&] { return body->rotation() * Vector3(0, 1, 0); };
    s->Get<Health>()->ApplyDamage(10, nullptr, {0, 0, 1});  // a shot travelling along +Z
    rt.RunFrames(10);                                       // near the height of the flinch
    EXPECT_GT(lean().z, 0.15f) << "leans along the shot";
    rt.RunFrames(20);  // over, the pose is the animation's again
    EXPECT_NEAR(lean().z, 0, 1e-4f);

    // 200 is more than the 90 health left, so this hit kills.
    s->Get<Health>()->ApplyDamage(200, nullptr, {0, 0, 1});  // the death fall, not a flinch
    rt.RunFrames(10);
    EXPECT_NEAR(lean().z, 0, 1e-4f);
}

}  // namespace shooter_test
