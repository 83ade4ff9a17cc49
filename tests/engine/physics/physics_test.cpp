// The physics service: bodies landing, contacts reported once to both sides, ray casts and
// layers, colliders leaving the world at once, force modes and repeatable runs.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/DebugDraw.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

/// Records the contact callbacks its object receives.
class ContactLog : public Behaviour {
    TRIAD_COMPONENT(ContactLog, Behaviour)

public:
    // One entry for each callback in the order received, as a verb and the name of the other
    // object. Comparing the whole list therefore checks count, order and partner at once.
    std::vector<std::string> events;
    // A copy of the newest collision, so that a test can look at it after the callback has
    // returned.
    Collision last;
    void OnTriggerBegin(Collider& other) override { events.push_back("enter " + other.sceneObject()->name()); }
    void OnTriggerEnd(Collider& other) override { events.push_back("exit " + other.sceneObject()->name()); }
    void OnContactBegin(Collision& c) override {
        events.push_back("hit " + c.sceneObject->name());
        last = c;
    }
};

struct PhysicsFixture : ::testing::Test {
    Runtime rt;
    // Points into rt, which owns the world.
    PhysicsWorld* world = nullptr;

    // The world is added before any object exists, since colliders register with it as they are
    // enabled and not at the next step.
    void SetUp() override {
        world = rt.AddSubsystem(std::make_unique<PhysicsWorld>());
        rt.NewEmptyScene();
    }

    /// A static 40 x 1 x 40 slab whose top is at y = 0.
    SceneObject* Ground() {
        SceneObject* g = SceneObject::Create("Ground");
        g->transform()->SetPosition({0, -0.5f, 0});
        g->Add<BoxCollider>()->size = {40, 1, 40};
        return g;
    }
    // A dynamic body with the component's default settings; tests change mass, gravity or
    // isKinematic afterwards.
    SceneObject* Ball(const std::string& name, Vector3 at, float radius = 0.5f) {
        SceneObject* b = SceneObject::Create(name);
        b->transform()->SetPosition(at);
        b->Add<SphereCollider>()->radius = radius;
        b->Add<Rigidbody>();
        return b;
    }
    static float Y(SceneObject* go) { return go->transform()->position().y; }
};

TEST_F(PhysicsFixture, DynamicBodiesFallAndRestOnABox) {
    Ground();
    SceneObject* ball = Ball("Ball", {0, 5, 0});
    SceneObject* crate = SceneObject::Create("Crate");
    crate->transform()->SetPosition({3, 4, 0});
    crate->Add<BoxCollider>()->size = {1, 2, 1};
    crate->Add<Rigidbody>()->mass = 20;

    // Half a second. Free fall covers 0.5 * 9.81 * 0.25 = 1.23, so the ball should be near 3.77;
    // the 0.2 allows for the coarseness of fixed steps.
    rt.RunFrames(30);
    EXPECT_LT(Y(ball), 5.f - 0.5f * 9.81f * 0.25f + 0.2f) << "falls under gravity";
    rt.RunFor(3);
    // At rest the centre stands half the shape's height above the ground: 0.5 for the ball's
    // radius, 1.0 for the crate of height 2.
    EXPECT_NEAR(Y(ball), 0.5f, 0.03f);
    EXPECT_NEAR(Y(crate), 1.0f, 0.03f);
    EXPECT_LT(glm::length(ball->Get<Rigidbody>()->velocity()), 0.05f);
}

TEST_F(PhysicsFixture, ChildCollidersMoveWithTheirBody) {
    Ground();
    SceneObject* body = Ball("Body", {0, 3, 0});
    SceneObject* foot = SceneObject::Create("Foot", body->transform());
    foot->transform()->SetLocalPosition({0, -1, 0});
    foot->Add<BoxCollider>()->size = {1, 1, 1};
    rt.RunFor(3);
    // The foot (bottom 1.5 below the body's centre) holds the body up.
    EXPECT_NEAR(Y(body), 1.5f, 0.05f);
    RayHit hit;
    // At rest the foot spans y 0 to 1 and the body's own sphere 1 to 2, so a ray at y 0.5 can only
    // meet the foot.
    ASSERT_TRUE(Physics::CastRay({0, 0.5f, -5}, {0, 0, 1}, hit));
    // The collider tells which part was hit, while rigidbody and transform name the body that
    // carries it. Code that wants the whole object uses the latter two.
    EXPECT_EQ(hit.collider->sceneObject(), foot);
    EXPECT_EQ(hit.rigidbody.get(), body->Get<Rigidbody>());
    EXPECT_EQ(hit.transform.get(), body->transform());
}

TEST_F(PhysicsFixture, TriggerEnteredOnceReportsOnceToBothSidesThenExits) {
    SceneObject* zone = SceneObject::Create("Zone");
    zone->transform()->SetPosition({0, 5, 0});
    auto* box = zone->Add<BoxCollider>();
    box->isTrigger = true;
    box->size = {4, 2, 4};
    auto* zoneLog = zone->Add<ContactLog>();
    zoneLog->SetEnabled(false);  // callbacks reach disabled components too

    SceneObject* ball = Ball("Ball", {0, 8, 0});
    auto* ballLog = ball->Add<ContactLog>();
    // The zone spans y 4 to 6. Two seconds of free fall cover about 19.6, so the ball goes right
    // through and ends far below it.
    rt.RunFor(2);  // falls through the trigger: no contact response

    // The zone has no body and the ball's collider is no trigger, yet both logs get the pair.
    // Exact lists also rule out repeats during the steps spent inside.
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Ball", "exit Ball"}));
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    EXPECT_LT(Y(ball), 0.f);
}

TEST_F(PhysicsFixture, LeavingTheWorldEndsTriggerContactsAtOnce) {
    struct Case {
        const char* what;
        std::function<void(SceneObject* ball, Runtime& rt)> leave;
    };
    std::vector<Case> cases = {
        {"collider disabled", [](SceneObject* b, Runtime&) { b->Get<SphereCollider>()->SetEnabled(false); }},
        {"object deactivated", [](SceneObject* b, Runtime&) { b->Activate(false); }},
        {"object destroyed",
         [](SceneObject* b, Runtime& r) {
             // Destroying gets a frame to take effect before the exit is expected. The other two
             // cases get none: their exit must arrive within the call itself.
             Object::Destroy(b);
             r.Frame();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the scene, so that each case starts with a zone and a ball of its own.
        rt.NewEmptyScene();
        SceneObject* zone = SceneObject::Create("Zone");
        auto* box = zone->Add<BoxCollider>();
        box->isTrigger = true;
        box->size = {4, 4, 4};
        auto* log = zone->Add<ContactLog>();
        SceneObject* ball = Ball("Ball", {0, 0, 0});
        // Without gravity the ball stays at the zone's centre, so an exit can only come from the
        // way it leaves.
        ball->Get<Rigidbody>()->useGravity = false;
        rt.RunFrames(3);
        ASSERT_EQ(log->events, std::vector<std::string>{"enter Ball"});
        c.leave(ball, rt);
        // Checked straight after leave(), with no step in between for the first two cases.
        EXPECT_EQ(log->events, (std::vector<std::string>{"enter Ball", "exit Ball"}));
        rt.RunFrames(3);
        EXPECT_EQ(log->events.size(), 2u) << "no second exit, no re-entry";
    }
}

TEST_F(PhysicsFixture, ATriggerMeetsOnlyTheLayersItNames) {
    SceneObject* zone = SceneObject::Create("Zone");
    // Both sides of each pair here are kinematic, so nothing moves and only the layer filter
    // decides who is met.
    zone->Add<Rigidbody>()->isKinematic = true;
    auto* sphere = zone->Add<SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 5;
    // A bit mask: 1 << 8 has only the bit of layer 8 set.
    sphere->triggerLayers = 1 << 8;
    auto* log = zone->Add<ContactLog>();
    auto place = [](const char* name, Vector3 at, int layer) {
        SceneObject* go = SceneObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(at);
        go->Add<BoxCollider>();
        return go;
    };
    place("Crate", {1, 0, 0}, 0)->Add<Rigidbody>()->isKinematic = true;  // another layer
    SceneObject* carrier = place("Carrier", {0, 1, 0}, 8);
    carrier->Add<Rigidbody>()->isKinematic = true;
    // The cargo becomes part of the carrier's body but keeps its own layer. The filter goes by the
    // collider's layer, not the body's, so the cargo must stay unreported while its carrier is
    // met.
    place("Cargo", {0, 0, 0}, 0)->transform()->SetParent(carrier->transform());  // a part on another layer
    rt.RunFrames(3);
    EXPECT_EQ(log->events, std::vector<std::string>{"enter Carrier"});

    // Widened, the trigger meets the rest from the next step on.
    sphere->triggerLayers = Physics::AllLayers;
    // Crate and Cargo were inside all along, so widening the mask must count as their entering.
    // The carrier, already met, is not reported again.
    rt.RunFrames(2);
    EXPECT_EQ(log->events, (std::vector<std::string>{"enter Carrier", "enter Crate", "enter Cargo"}));

    // A body that comes and goes takes its colliders along and hands them back.
    log->events.clear();
    // With the body disabled, its own collider and the cargo's remain in the world as static ones.
    carrier->Get<Rigidbody>()->SetEnabled(false);
    rt.RunFrames(2);
    // The zone and the crate still have their bodies.
    EXPECT_EQ(world->bodyCount(), 2);
    RayHit hit;
    // Straight down at x = 0, past the crate at x = 1. The zone is left out through the last
    // argument, as the ray starts right at its surface, 5 above its centre.
    ASSERT_TRUE(Physics::CastRay({0, 5, 0}, {0, -1, 0}, hit, 10, Physics::DefaultRayLayers, zone->transform()));
    EXPECT_FALSE(hit.rigidbody) << "the carrier's colliders are static now";
    carrier->Get<Rigidbody>()->SetEnabled(true);
    // No frame has run since the body was enabled, so its colliders must have been handed back
    // within SetEnabled.
    ASSERT_TRUE(Physics::CastRay({0, 5, 0}, {0, -1, 0}, hit, 10, Physics::DefaultRayLayers, zone->transform()));
    EXPECT_EQ(hit.rigidbody, carrier->Get<Rigidbody>());
}

TEST_F(PhysicsFixture, CollisionEnterReachesBothObjectsOncePerContactStart) {
    SceneObject* ground = Ground();
    auto* groundLog = ground->Add<ContactLog>();
    SceneObject* ball = Ball("Ball", {0, 1, 0});
    auto* ballLog = ball->Add<ContactLog>();
    // The ball drops 0.5, lands early and then lies there for the rest of the time. A contact that
    // lasts through many steps must still give a single event.
    rt.RunFor(2);
    EXPECT_EQ(groundLog->events, std::vector<std::string>{"hit Ball"});
    EXPECT_EQ(ballLog->events, std::vector<std::string>{"hit Ground"});
    EXPECT_EQ(ballLog->last.collider, ground->Get<BoxCollider>());
    // The ground has no body, so the ball sees a null rigidbody and has to go by the collider; the
    // ground sees the ball's.
    EXPECT_EQ(ballLog->last.rigidbody, nullptr);
    EXPECT_EQ(groundLog->last.rigidbody, ball->Get<Rigidbody>());
    ASSERT_FALSE(ballLog->last.contacts.empty());
    // The normal points towards the object that receives the callback, here up from the ground to
    // the ball.
    EXPECT_GT(ballLog->last.contacts[0].normal.y, 0.9f) << "points from the ground towards the ball";

    // Bounced up again by code: a new contact start.
    ball->Get<Rigidbody>()->SetVelocity({0, 5, 0});
    // At 5 upwards the ball is back after 2 * 5 / 9.81, about 1.02 seconds, so the second landing
    // falls well inside this run.
    rt.RunFor(2);
    EXPECT_EQ(ballLog->events.size(), 2u);
}

TEST_F(PhysicsFixture, StaticCollidersReportNothingToEachOther) {
    // Both boxes sit at the origin and overlap fully. With no body on either side the pair is not
    // reported, even though one of them is a trigger.
    SceneObject* zone = SceneObject::Create("Zone");
    zone->Add<BoxCollider>()->isTrigger = true;
    auto* log = zone->Add<ContactLog>();
    SceneObject::Create("Wall")->Add<BoxCollider>();
    rt.RunFrames(5);
    EXPECT_TRUE(log->events.empty());
}

TEST_F(PhysicsFixture, RaycastRespectsLayersAndIgnoresTriggers) {
    auto wall = [](const char* name, float z, int layer, bool trigger) {
        SceneObject* w = SceneObject::Create(name);
        w->SetLayer(layer);
        w->transform()->SetPosition({0, 0, z});
        auto* b = w->Add<BoxCollider>();
        b->size = {4, 4, 1};
        b->isTrigger = trigger;
        return w;
    };
    // Nearest of all and on a layer the rays do look at, so only its being a trigger keeps it out
    // of the results.
    wall("Mist", 2, 0, true);
    wall("Near", 5, 8, false);
    wall("Glass", 7, Physics::IgnoreRaysLayer, false);
    SceneObject* far = wall("Far", 10, 0, false);

    struct Case {
        int mask;
        float maxDistance;
        const char* expect;  // nullptr: no hit
        float distance;
    };
    // The walls are 1 thick, so each is hit 0.5 before its centre: Near at 4.5, Glass at 6.5, Far
    // at 9.5. Leaving out layer 8 uncovers Far under the default mask, which also skips Glass, but
    // Glass under AllLayers. A range of 4 ends before Near, and layer 3 is empty.
    const Case cases[] = {
        {Physics::DefaultRayLayers, Physics::Infinity, "Near", 4.5f},
        {~(1 << 8) & Physics::DefaultRayLayers, Physics::Infinity, "Far", 9.5f},
        {Physics::AllLayers & ~(1 << 8), Physics::Infinity, "Glass", 6.5f},
        {1 << 8, 4.f, nullptr, 0},
        {1 << 3, Physics::Infinity, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        RayHit hit;
        // The direction has length 2 on purpose: distance and maxDistance are in world units
        // whatever its length.
        bool got = Physics::CastRay({0, 0, 0}, {0, 0, 2}, hit, c.maxDistance, c.mask);
        ASSERT_EQ(got, c.expect != nullptr);
        // A case that expects no hit has nothing more to check, as hit was not filled by a
        // successful ray.
        if (!got) continue;
        EXPECT_EQ(hit.collider->sceneObject()->name(), c.expect);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
        EXPECT_FALSE(hit.rigidbody);
    }

    auto all = Physics::CastRayAll({0, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers);
    // Near, Glass and Far, sorted from near to far. The trigger stays out even with all layers
    // asked for.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].transform->sceneObject()->name(), "Near");
    EXPECT_EQ(all[2].transform.get(), far->transform());
    EXPECT_FALSE(Physics::CastRay({0, 0, 0}, {0, 0, 0})) << "a zero direction hits nothing";
}

TEST_F(PhysicsFixture, DisabledCollidersLeaveQueriesAtOnceAndMovedOnesFollow) {
    SceneObject* w = SceneObject::Create("Wall");
    w->transform()->SetPosition({0, 0, 5});
    auto* box = w->Add<BoxCollider>();
    EXPECT_TRUE(Physics::CastRay({0, 0, 0}, {0, 0, 1})) << "registered when enabled, before any step";
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::CastRay({0, 0, 0}, {0, 0, 1}));
    box->SetEnabled(true);
    // Moved after being enabled and with no step before the query, so the query itself has to
    // bring the collider up to date.
    w->transform()->SetPosition({0, 3, 5});
    RayHit hit;
    ASSERT_TRUE(Physics::CastRay({0, 3, 0}, {0, 0, 1}, hit)) << "a moved static collider follows its transform";
    EXPECT_FALSE(Physics::CastRay({0, 0, 0}, {0, 0, 1}));
    // The sphere around z = 4 reaches to z = 5 and so into the wall, which at y 3 is centred
    // there.
    EXPECT_EQ(Physics::OverlapSphere({0, 3, 4}, 1).size(), 1u);
    w->Activate(false);
    EXPECT_TRUE(Physics::OverlapSphere({0, 3, 4}, 1).empty());
    // Deactivating the object takes its colliders out of the world, not just out of the results.
    EXPECT_EQ(world->colliderCount(), 0);
}

TEST_F(PhysicsFixture, QueriesInARowSeeWhatMovedBetweenThem) {
    // Queries with nothing moved in between skip the look at every pose; a move inherited from
    // a parent or a re-parenting must still be seen by the very next query.
    SceneObject* rig = SceneObject::Create("Rig");
    SceneObject* plate = SceneObject::Create("Plate");
    plate->transform()->SetParent(rig->transform(), false);
    // The plate keeps this local position throughout. Its world position changes below only
    // through its parents, first by (0, 3, 0) and then by (10, 0, 0).
    plate->transform()->SetLocalPosition({0, 0, 5});
    plate->Add<BoxCollider>();
    SceneObject* post = SceneObject::Create("Post");
    post->transform()->SetPosition({10, 0, 0});
    EXPECT_TRUE(Physics::CastRay({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::CastRay({0, 0, 0}, {0, 0, 1})) << "the same answer with nothing moved";
    // Touches the rig's transform and nothing on the plate, so a check limited to the collider's
    // own object would miss the move.
    rig->transform()->SetPosition({0, 3, 0});
    EXPECT_FALSE(Physics::CastRay({0, 0, 0}, {0, 0, 1})) << "moved with its parent";
    EXPECT_TRUE(Physics::CastRay({0, 3, 0}, {0, 0, 1}));
    // The plate takes its local position over to the new parent and lands at (10, 0, 5). Neither
    // parent's pose changes here, so the re-parenting alone must make the next query look again.
    plate->transform()->SetParent(post->transform(), false);
    EXPECT_FALSE(Physics::CastRay({0, 3, 0}, {0, 0, 1})) << "re-parented";
    EXPECT_TRUE(Physics::CastRay({10, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsFixture, RaysCanLeaveOutABodyAndABatchPreparesTheWorldOnce) {
    // A body with a head and a crate carried in front of it, and a wall behind.
    SceneObject* body = Ball("Body", {0, 0, 0});
    body->Get<Rigidbody>()->isKinematic = true;
    SceneObject* head = SceneObject::Create("Head");
    head->transform()->SetParent(body->transform(), false);
    // Lies wholly inside the body's sphere, so it cannot be the first hit while the body counts.
    head->Add<SphereCollider>()->radius = 0.2f;
    SceneObject* crate = SceneObject::Create("Crate");
    crate->transform()->SetParent(body->transform(), false);
    // In the path of a ray coming from z = -5: the ray meets the crate first, then the body, then
    // the wall at z = 5.
    crate->transform()->SetLocalPosition({0, 0, -2});
    crate->Add<BoxCollider>();
    SceneObject* wall = SceneObject::Create("Wall");
    wall->transform()->SetPosition({0, 0, 5});
    wall->Add<BoxCollider>();
    struct Case {
        const char* what;
        // The ray skips this transform and all that hangs below it. Leaving out the crate uncovers
        // its parent; leaving out the body takes the head and crate with it.
        const Transform* ignore;
        const char* hits;
    } cases[] = {{"nothing left out", nullptr, "Crate"},
                 {"the crate alone", crate->transform(), "Body"},
                 {"the body with all below it", body->transform(), "Wall"}};
    for (const Case& c : cases) {
        RayHit hit;
        ASSERT_TRUE(Physics::CastRay({0, 0, -5}, {0, 0, 1}, hit, 20, Physics::DefaultRayLayers, c.ignore)) << c.what;
        EXPECT_EQ(hit.collider->sceneObject()->name(), c.hits) << c.what;
    }

    {
        Physics::QueryBatch batch;
        // The first query of the batch fixes the poses used until the batch ends. At this moment
        // the wall is still at y 0, below the ray.
        EXPECT_FALSE(Physics::CastRay({0, 3, 0}, {0, 0, 1}));
        wall->transform()->SetPosition({0, 3, 5});
        EXPECT_FALSE(Physics::CastRay({0, 3, 0}, {0, 0, 1})) << "a batch reads the world as its first query found it";
    }
    // The batch ended with its scope, so this query looks at the poses afresh. Code that moves
    // things and needs to see the result must not do so inside a batch.
    EXPECT_TRUE(Physics::CastRay({0, 3, 0}, {0, 0, 1})) << "after the batch, queries see the moved wall";
}

TEST_F(PhysicsFixture, IgnoredLayersPassThroughEachOther) {
    Ground();
    SceneObject* ghost = Ball("Ghost", {0, 2, 0});
    ghost->SetLayer(9);
    SceneObject* ball = Ball("Ball", {3, 2, 0});
    // Set before the first step, while both balls are still in the air. The ground and the other
    // ball are on layer 0, the ghost alone on 9.
    Physics::IgnoreLayerCollision(9, 0);
    // Asked in the opposite order: the setting belongs to the pair, not to one direction.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, 9));
    rt.RunFor(1.5);
    // The ball beside it must still land, which shows that only the pair of layers is ignored and
    // not the ground as a whole.
    EXPECT_LT(Y(ghost), -1.f);
    EXPECT_NEAR(Y(ball), 0.5f, 0.05f);
}

TEST(PhysicsPathCheck, SmallFastBodiesStopOnThinSurfacesInsteadOfPassingThrough) {
    // A grenade-sized ball (1.3 cm) moves several times its size in one step: without the path
    // check it sank through a ground plane (no thickness) or a slab thinner than a step's motion
    // between two steps. It must come to rest on the surface and report the contact there; on a layer that
    // ignores the ground it still falls through.
    struct Case {
        const char* surface;
        Vector3 velocity;
        bool ignored = false;
    };
    // At 7.5 downwards the ball moves 0.15 in a step of 0.02 s, about six times its diameter of
    // 0.0256 and more than the slab's thickness of 0.1. At 40 it moves 0.8. The slanted cases
    // check the path sideways as well as down.
    for (const Case& c : {Case{"plane", {7, -7.5f, 0}}, Case{"plane", {0, -30, 0}}, Case{"plane", {2, -12, 9}},
                          Case{"slab", {7, -7.5f, 0}}, Case{"slab", {0, -40, 0}}, Case{"plane", {0, -20, 0}, true}}) {
        SCOPED_TRACE(std::string(c.surface) + " at " + std::to_string(c.velocity.y) + (c.ignored ? " ignored" : ""));
        // A fresh runtime for each case, so the layer pair ignored in the last case belongs to
        // that case's setup.
        Runtime rt;
        rt.AddSubsystem(std::make_unique<PhysicsWorld>());
        rt.NewEmptyScene();
        SceneObject* ground = SceneObject::Create("Ground");
        if (std::string(c.surface) == "plane") {
            ground->transform()->SetLocalScale({30, 1, 30});
            ground->Add<MeshCollider>()->mesh = "Plane";
        } else {
            // Half the slab's thickness below zero, which puts its top at y 0 like the plane's, so
            // one set of checks serves both surfaces.
            ground->transform()->SetPosition({0, -0.05f, 0});  // a roof's thickness
            ground->Add<BoxCollider>()->size = {300, 0.1f, 300};
        }
        SceneObject* ball = SceneObject::Create("Grenade");
        ball->transform()->SetPosition({0, 1.3f, 0});
        ball->Add<SphereCollider>()->radius = 0.0128f;
        ball->Add<Rigidbody>()->SetVelocity(c.velocity);
        auto* log = ball->Add<ContactLog>();
        // Done before the first frame: at these speeds the ball reaches the ground within a few
        // steps.
        if (c.ignored) {
            ball->SetLayer(9);
            Physics::IgnoreLayerCollision(9, 0);
        }
        float lowest = 1e9f;
        for (int f = 0; f < 120; ++f) {
            rt.Frame();
            // Kept over all frames, so that a ball which dips below the surface and is pushed back
            // up still fails.
            lowest = std::min(lowest, ball->transform()->position().y);
        }
        if (c.ignored) {
            // The path check must honour ignored layers too: the ball falls on and no contact is
            // reported.
            EXPECT_LT(lowest, -2.f);
            EXPECT_TRUE(log->events.empty());
            continue;
        }
        EXPECT_GT(lowest, 0.f) << "it passed through";
        // Resting on the surface puts the centre one radius above it.
        EXPECT_NEAR(ball->transform()->position().y, 0.0128f, 0.01f);
        ASSERT_FALSE(log->events.empty());
        // The stop has to show up as an ordinary contact, so that game code waiting for the hit is
        // told.
        EXPECT_EQ(log->events[0], "hit Ground");
    }
}

TEST_F(PhysicsFixture, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float amount;
        float expectVz;  // after one 0.02 s step, mass 2
    };
    // With a mass of 2, VelocityChange takes 5 as it is and Impulse gives 10 / 2 = 5. Both act at
    // once, while the other two modes are spread over the step and depend on its length.
    const Case cases[] = {
        {ForceMode::VelocityChange, 5, 5},
        {ForceMode::Impulse, 10, 5},
        {ForceMode::Force, 100, 1},        // 100 N / 2 kg * 0.02 s
        {ForceMode::Acceleration, 50, 1},  // 50 m/s² * 0.02 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SceneObject* b = Ball("B", {0, 100, 0});
        auto* rb = b->Get<Rigidbody>();
        rb->mass = 2;
        // Gravity is switched off so that only the pushes change the velocity.
        rb->useGravity = false;
        rb->angularDrag = 0;
        rt.Frame();
        // The local direction is turned into a world one at the time of the call. This push goes
        // along +Z and keeps that direction although the body is turned before the step.
        rb->AddRelativeForce({0, 0, c.amount}, c.mode);
        b->transform()->SetRotation(math::Euler(0, 90, 0));  // relative: now along +X
        rb->AddRelativeForce({0, 0, c.amount}, c.mode);
        rt.RunFrames(2);  // one fixed step of 0.02 s in two frames of 1/60 s
        EXPECT_NEAR(rb->velocity().z, c.expectVz, 1e-3f);
        // The same amount on both axes: the two pushes add up and neither replaces the other.
        EXPECT_NEAR(rb->velocity().x, c.expectVz, 1e-3f);
        Object::Destroy(b);
        // Runs the removal through before the next case puts its ball in the same place.
        rt.Frame();
    }
}

TEST_F(PhysicsFixture, KinematicBodiesMoveOnlyByCodeAndPushDynamicOnes) {
    Ground();
    SceneObject* pusher = SceneObject::Create("Pusher");
    pusher->transform()->SetPosition({-3, 0.5f, 0});
    pusher->Add<BoxCollider>();
    auto* prb = pusher->Add<Rigidbody>();
    prb->isKinematic = true;
    SceneObject* ball = Ball("Ball", {0, 0.5f, 0});
    for (int i = 0; i < 120; ++i) {
        // Aims 0.05 beyond where the pusher is now. The ball ahead of it must be carried along by
        // the contact, as no force is applied to it.
        prb->MovePosition(pusher->transform()->position() + Vector3(0.05f, 0, 0));
        rt.Frame();
    }
    // Its height is unchanged after two seconds, neither pulled down by gravity nor lifted by the
    // ball it pushes.
    EXPECT_NEAR(pusher->transform()->position().y, 0.5f, 1e-4f) << "no gravity on a kinematic body";
    EXPECT_GT(ball->transform()->position().x, 1.f);
}

TEST_F(PhysicsFixture, BadMeshDataIsReportedAndSkipped) {
    Log::Capture cap;
    SceneObject* m = SceneObject::Create("Rock");
    auto* mesh = m->Add<MeshCollider>();
    // Disabled while its data is filled in, so that the collider is built once from the complete
    // arrays when it is enabled again.
    mesh->SetEnabled(false);
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three vertices allow the indices 0 to 2, so the 7 in slot 2 is out of range.
    mesh->triangles = {0, 1, 7};
    mesh->SetEnabled(true);
    rt.RunFrames(3);
    EXPECT_TRUE(cap.Contains("/Rock#MeshCollider: triangles[2] = 7 is not a vertex index"));
    // The ray passes over (0.2, 0.2), inside the triangle the vertices would form, so a miss shows
    // that the mesh was left out as a whole.
    EXPECT_FALSE(Physics::CastRay({0.2f, 1, 0.2f}, {0, -1, 0}));

    auto* plane = SceneObject::Create("Floor")->Add<MeshCollider>();
    // Named after the collider was added and enabled; the query below must already see the mesh.
    plane->mesh = "Plane";
    RayHit hit;
    ASSERT_TRUE(Physics::CastRay({2, 1, 2}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 1.f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);
}

TEST_F(PhysicsFixture, DebugViewOutlinesCollidersAndTypesAreRegistered) {
    SceneObject* w = SceneObject::Create("Wall");
    w->Add<BoxCollider>();
    // The line list is static and may hold lines from elsewhere, so it is emptied before it is
    // counted.
    DebugDraw::lines().clear();
    rt.Frame();
    EXPECT_TRUE(DebugDraw::lines().empty()) << "nothing while the view is off";
    DebugDraw::enabled = true;
    rt.Frame();
    // Switched off before the checks; the lines drawn in that one frame stay in the list until it
    // is cleared.
    DebugDraw::enabled = false;
    EXPECT_EQ(DebugDraw::lines().size(), 12u) << "a box's edges";
    DebugDraw::lines().clear();

    RegisterPhysicsTypes();
    for (const char* name : {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "Rigidbody"}) {
        const TypeInfo* t = TypeRegistry::Find(name);
        // Stops here if the type is missing, since the next line reads through the pointer.
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(t->create) << name;
    }
    EXPECT_NE(TypeRegistry::Find("BoxCollider")->FindField("isTrigger"), nullptr);
    EXPECT_NE(TypeRegistry::Find("Rigidbody")->FindField("velocity"), nullptr);
}

/// A pile of bodies dropped together; returns every position and velocity, bit for bit.
std::vector<float> DropPile() {
    // A runtime of its own, so the second call starts from the same state as the first.
    Runtime rt;
    rt.AddSubsystem(std::make_unique<PhysicsWorld>());
    rt.NewEmptyScene();
    SceneObject* g = SceneObject::Create("Ground");
    g->transform()->SetPosition({0, -0.5f, 0});
    g->Add<BoxCollider>()->size = {40, 1, 40};
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 20; ++i) {
        SceneObject* b = SceneObject::Create("B" + std::to_string(i));
        // A tower from y 1 up to 21.9, shifted sideways by a pattern that repeats. The bodies land
        // on one another off-centre and make many contacts, where a change in the order of solving
        // would soon show.
        b->transform()->SetPosition({0.3f * float(i % 3), 1.f + 1.1f * float(i), 0.2f * float(i % 2)});
        b->transform()->SetRotation(math::Euler(float(i) * 7, float(i) * 13, 0));
        // Boxes and spheres take turns, so contacts between box and box, box and sphere, and
        // either with the ground can all come up.
        if (i % 2) b->Add<SphereCollider>();
        else b->Add<BoxCollider>();
        bodies.push_back(b->Add<Rigidbody>());
    }
    rt.RunFor(4);
    std::vector<float> out;
    for (Rigidbody* rb : bodies) {
        Vector3 p = rb->transform()->position(), v = rb->velocity();
        Quaternion q = rb->transform()->rotation();
        // Ten values for each body in creation order: position, rotation and linear velocity.
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z});
    }
    return out;
}

TEST(PhysicsDeterminism, TwoRunsAreIdentical) {
    std::vector<float> a = DropPile(), b = DropPile();
    ASSERT_EQ(a.size(), b.size());
    // Compared bit by bit without tolerance. In a pile the smallest difference grows with each
    // contact, so a near match would already mean that the runs had parted.
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
}

// A body at rest sleeps, and each way the game or the world can disturb it wakes it.
TEST(PhysicsSleep, RestingBodiesSleepAndWakeWhenDisturbed) {
    struct Case {
        const char* name;
        // Runs once on a ball known to be asleep; woke then judges the outcome half a second later
        // by what happened, not by asking IsSleeping().
        std::function<void(SceneObject* ground, SceneObject* ball)> poke;
        std::function<bool(SceneObject* ball, ContactLog* log)> woke;
    };
    // The ball rests at y 0.5, so 0.7 and 0.3 are clear of any settling in either direction.
    auto rose = [](SceneObject* b, ContactLog*) { return b->transform()->position().y > 0.7f; };
    auto fell = [](SceneObject* b, ContactLog*) { return b->transform()->position().y < 0.3f; };
    auto rolled = [](SceneObject* b, ContactLog*) { return std::fabs(b->transform()->position().x) > 0.2f; };
    const Case cases[] = {
        {"velocity",
         [](SceneObject*, SceneObject* b) {
             // After half a second the ball is at about 0.5 + 1.5 - 1.23 = 0.77, still above the
             // 0.7 that counts as risen.
             b->Get<Rigidbody>()->SetVelocity({0, 3, 0});
         },
         rose},
        {"impulse",
         [](SceneObject*, SceneObject* b) {
             b->Get<Rigidbody>()->AddForce({0, 3, 0}, ForceMode::Impulse);
         },
         rose},
        {"teleport",
         [](SceneObject*, SceneObject* b) {
             // A body that stayed asleep would hang in the air at y 3. Awake, it falls about 1.2
             // in the half second.
             b->transform()->SetPosition({0, 3, 0});
         },
         [](SceneObject* b, ContactLog*) { return b->transform()->position().y < 2.9f; }},
        {"ground gone", [](SceneObject* g, SceneObject*) { g->Get<BoxCollider>()->SetEnabled(false); }, fell},
        {"ground moved away",
         [](SceneObject* g, SceneObject*) {
             // The ground is static and the ball is not touched, so the change must reach the
             // bodies that rest on it. The new top is at y -4.5, too low to catch the ball within
             // the half second.
             g->transform()->SetPosition({0, -5, 0});
         },
         fell},
        {"gravity",
         [](SceneObject*, SceneObject*) {
             // A sideways pull on a ball lying on the ground. Rolling, a solid ball gains 5/7 of
             // 3, which takes it about 0.27 in half a second, past the 0.2 asked for.
             Physics::gravity = {3, -9.81f, 0};
         },
         rolled},
        {"trigger moved onto it",
         [](SceneObject*, SceneObject*) {
             SceneObject* zone = SceneObject::Create("Zone");
             // Starts well away from the ball and gets two frames to become part of the world. The
             // event must then come from moving the static trigger, not from creating it.
             zone->transform()->SetPosition({10, 0.5f, 0});
             auto* box = zone->Add<BoxCollider>();
             box->isTrigger = true;
             box->size = {2, 2, 2};
             Runtime::Get().RunFrames(2);
             zone->transform()->SetPosition({0, 0.5f, 0});
         },
         [](SceneObject*, ContactLog* log) { return log->events == std::vector<std::string>{"enter Zone"}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        rt.AddSubsystem(std::make_unique<PhysicsWorld>());
        rt.NewEmptyScene();
        SceneObject* ground = SceneObject::Create("Ground");
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->Add<BoxCollider>()->size = {40, 1, 40};
        SceneObject* ball = SceneObject::Create("Ball");
        // Only 0.1 above its resting height, so the ball settles soon and is asleep by the end of
        // the 4 seconds.
        ball->transform()->SetPosition({0, 0.6f, 0});
        ball->Add<SphereCollider>();
        auto* rb = ball->Add<Rigidbody>();
        auto* log = ball->Add<ContactLog>();
        rt.RunFor(4);
        // Stops here if the ball is still awake, as the poke would then prove nothing.
        ASSERT_TRUE(rb->IsSleeping());
        Vector3 rest = ball->transform()->position();
        rt.RunFor(1);
        // Compared exactly: sleeping means that the pose is left untouched, not that it merely
        // drifts very little.
        EXPECT_EQ(ball->transform()->position(), rest) << "a sleeping body stays put";
        // Drops the landing's "hit Ground", so that the trigger case finds its own event and
        // nothing else.
        log->events.clear();
        c.poke(ground, ball);
        rt.RunFor(0.5);
        EXPECT_TRUE(c.woke(ball, log));
    }
}

}  // namespace
