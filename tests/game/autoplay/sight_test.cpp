// The bot's sight: what it reports as seen (in view, in range, a clear line, one sighting per
// figure however many of its parts carry the tag) and how soon a kept look gives way to the
// truth (a figure stepping out of cover, cover taken away while nothing moves, a death).

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/autoplay/common/Eyes.h"

namespace {

using autoplay::Eyes;
using autoplay::Sighting;
using engine::SceneObject;
using engine::Vector3;

struct Sight : ::testing::Test {
    engine::Runtime rt;

    void SetUp() override {
        rt.AddSubsystem(std::make_unique<engine::PhysicsWorld>());
        rt.NewEmptyScene("Sight");
        // The eye at head height on the origin, looking along +Z.
        SceneObject* cam = SceneObject::Create("Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 1.5f, 0});
        cam->Add<engine::Camera>();
        rt.RunFrames(1);
    }

    /// A soldier as the levels make one, every part of it tagged: a model holding the capsule
    /// body, a head, and a limb without a collider.
    static SceneObject* Soldier(const std::string& name, Vector3 at) {
        SceneObject* s = SceneObject::Create(name);
        s->SetTag("Enemy");
        s->transform()->SetPosition(at);
        SceneObject* model = SceneObject::Create("Model", s->transform());
        model->SetTag("Enemy");
        auto* body = model->Add<engine::CapsuleCollider>();
        body->center = {0, 0.85f, 0};
        body->height = 1.7f;
        body->radius = 0.35f;
        SceneObject* head = SceneObject::Create("Head", s->transform());
        head->SetTag("head");
        head->transform()->SetLocalPosition({0, 1.62f, 0});
        head->Add<engine::SphereCollider>()->radius = 0.16f;
        SceneObject* arm = SceneObject::Create("Arm", s->transform());
        arm->SetTag("Enemy");
        arm->transform()->SetLocalPosition({0.3f, 1.2f, 0});
        return s;
    }

    /// A wall across the view, 4 m wide and 3 m tall, `z` metres ahead.
    static SceneObject* Wall(float z) {
        SceneObject* w = SceneObject::Create("Wall");
        w->transform()->SetPosition({0, 1.5f, z});
        w->Add<engine::BoxCollider>()->size = {4, 3, 0.5f};
        return w;
    }

    /// Frames, looking once each, until `who` is seen (or `limit` frames went by); the count.
    int FramesUntilSeen(SceneObject* who, int limit) {
        for (int n = 1; n <= limit; ++n) {
            rt.RunFrames(1);
            for (const Sighting& s : Eyes::Visible("Enemy", 100))
                if (s.object.get() == who) return n;
        }
        return limit + 1;
    }
};

TEST_F(Sight, SeesFiguresInViewInRangeWithAClearLineEachOnce) {
    SceneObject* open = Soldier("Open", {-6, 0, 20});
    Wall(10);
    Soldier("Covered", {0, 0, 20});
    Soldier("Behind", {0, 0, -10});
    Soldier("Beyond", {8, 0, 150});
    Soldier("Aside", {40, 0, 5});  // off the screen's edge
    rt.RunFrames(1);
    // Twice: the kept looks answer as the first ones did.
    for (int look = 0; look < 2; ++look) {
        std::vector<Sighting> seen = Eyes::Visible("Enemy", 100);
        ASSERT_EQ(seen.size(), 1u) << "look " << look;
        EXPECT_EQ(seen[0].object.get(), open);
        EXPECT_NEAR(seen[0].aimPoint.y, 1.25f, 1e-4f) << "the chest first";
        EXPECT_NEAR(seen[0].distance, glm::length(Vector3(-6, 1.25f, 20) - Vector3(0, 1.5f, 0)), 1e-3f);
        rt.RunFrames(1);
    }
}

TEST_F(Sight, AFigureSteppingOutOfCoverIsSeenSoonNearAndFar) {
    struct Case {
        float distance;
        int withinFrames;
    } cases[] = {{20, 8}, {80, 40}};
    for (const Case& c : cases) {
        SceneObject* wall = Wall(c.distance / 2);
        SceneObject* s = Soldier("Soldier", {0, 0, c.distance});
        EXPECT_GT(FramesUntilSeen(s, 60), 60) << c.distance << " m: hidden while covered";
        s->transform()->SetPosition({c.distance / 4, 0, c.distance});
        EXPECT_LE(FramesUntilSeen(s, 60), c.withinFrames) << c.distance << " m";
        engine::Object::Destroy(s);
        engine::Object::Destroy(wall);
        rt.RunFrames(1);
    }
}

TEST_F(Sight, KeptLooksGiveWayWhenCoverGoesOrTheFigureDiesThoughNothingMoves) {
    SceneObject* wall = Wall(10);
    SceneObject* s = Soldier("Soldier", {0, 0, 20});
    EXPECT_GT(FramesUntilSeen(s, 20), 20);
    engine::Object::Destroy(wall);
    EXPECT_LE(FramesUntilSeen(s, 60), 30) << "a look kept while nothing moves still ends";
    // Dead: its colliders go, and so does the sighting at once.
    for (auto* c : s->AllInChildren<engine::Collider>()) c->SetEnabled(false);
    rt.RunFrames(1);
    EXPECT_TRUE(Eyes::Visible("Enemy", 100).empty());
}

}  // namespace
