// Transforms, lookups and copies.

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

// A component holding two object references and one plain number. The copy test reads all three
// back from a spawned object, and the lookup test uses the type as something to search for.
class Holder : public Behaviour {
    TRIAD_COMPONENT(Holder, Behaviour)

public:
    static void Describe(Describer<Holder>& d) {
        d.Field("target", &Holder::target).Field("outside", &Holder::outside).Field("hp", &Holder::hp);
    }
    Ref<SceneObject> target;
    Ref<SceneObject> outside;
    int hp = 100;
};

// Compares component by component within 0.0001, because values that went through rotations carry
// float rounding. The checks are EXPECT, so one wrong component does not hide the others.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// googletest builds a new fixture object for each test, so each gets its own Runtime. The empty
// scene is made before the test body runs, which lets tests expect exact root and tag lists.
class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override { rt.NewEmptyScene(); }
    Runtime rt;
};

TEST_F(ObjectTest, WorldValuesFollowTheHierarchy) {
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* child = SceneObject::Create("Child", parent->transform());
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    child->transform()->SetLocalPosition({0, 0, 1});
    // +Z turned 90 degrees about Y is +X; scaled by 2.
    ExpectNear(child->transform()->position(), {12, 0, 0});
    ExpectNear(child->transform()->forward(), {1, 0, 0});
    // A world position is turned back into a local one through the parent: the offset from {10, 0,
    // 0} is {0, 5, 0}, the turn about Y leaves it alone, and dividing by the scale of 2 gives {0,
    // 2.5, 0}.
    child->transform()->SetPosition({10, 5, 0});
    ExpectNear(child->transform()->localPosition(), {0, 2.5f, 0});

    child->transform()->SetParent(nullptr, true);  // keeps its world place
    ExpectNear(child->transform()->position(), {10, 5, 0});
    // The child's own scale was 1 and the parent's was 2. With the parent gone, the local scale
    // has to take over that factor for the world size to stay the same.
    ExpectNear(child->transform()->localScale(), {2, 2, 2});
    EXPECT_EQ(child->transform()->parent(), nullptr);
}

TEST_F(ObjectTest, EulerAnglesRoundTripAndLookAt) {
    Transform* t = SceneObject::Create("T")->transform();
    t->SetEulerAngles({30, 45, 10});
    ExpectNear(t->eulerAngles(), {30, 45, 10});
    // Angles read back in positive form: -90 + 360 = 270.
    t->SetEulerAngles({0, -90, 0});
    ExpectNear(t->eulerAngles(), {0, 270, 0});
    t->SetPosition({0, 0, 0});
    // The offset to the target has length 5, but forward() is a unit vector, so {0, 0, -5} is
    // expected back as {0, 0, -1}.
    t->LookAt(Vector3{0, 0, -5});
    ExpectNear(t->forward(), {0, 0, -1});
}

// Physics and renderers look again only when a version moves: a pose written as it was moves
// none, a changed one moves the subtree's once, with world values as two separate writes give.
TEST_F(ObjectTest, PoseWritesCountOneChangeAndNoneWhenNothingDiffers) {
    Transform* parent = SceneObject::Create("P")->transform();
    parent->SetPosition({1, 2, 3});
    parent->SetEulerAngles({0, 30, 0});
    Transform* t = SceneObject::Create("T", parent)->transform();
    Transform* leaf = SceneObject::Create("Leaf", t)->transform();
    // The twin shares the parent and gets the same world pose through two separate setters, which
    // makes it the reference for the combined write below.
    Transform* twin = SceneObject::Create("Twin", parent)->transform();
    const Vector3 at{4, 0, -2};
    const Quaternion turn = math::Euler({10, 20, 0});
    twin->SetPosition(at);
    twin->SetRotation(turn);

    // The version is read from the leaf, not from the object written to, so the count also proves
    // that the change reaches descendants.
    uint64_t v = leaf->version();
    t->SetPositionAndRotation(at, turn);
    EXPECT_EQ(leaf->version(), v + 1);
    ExpectNear(t->position(), twin->position());
    // Rotations are compared by the angle between them, not by their quaternion components.
    EXPECT_LT(math::Angle(t->rotation(), twin->rotation()), 1e-3f);

    // Read again, since the combined write above has already moved the version by one.
    v = leaf->version();
    t->SetLocalPose(t->localPosition(), t->localRotation(), t->localScale());
    EXPECT_EQ(leaf->version(), v);
    // Position and rotation are written back as they were; the scale alone differs, and that is
    // enough to count as one change.
    t->SetLocalPose(t->localPosition(), t->localRotation(), {2, 2, 2});
    EXPECT_EQ(leaf->version(), v + 1);
}

TEST_F(ObjectTest, FindByNamePathAndInactiveChildren) {
    SceneObject* canvas = SceneObject::Create("Canvas");
    SceneObject* pause = SceneObject::Create("Pause", canvas->transform());
    SceneObject* button = SceneObject::Create("Resume", pause->transform());
    button->Add<Holder>();
    // Switches off the middle of the chain. The button below keeps its own flag but becomes
    // inactive through its parent, which is what the last two checks tell apart.
    pause->Activate(false);
    EXPECT_EQ(SceneObject::Find("Canvas"), canvas);
    EXPECT_EQ(SceneObject::Find("Pause"), nullptr);  // only active objects by name
    // A lookup by path reaches inactive objects, unlike the lookup by name. The leading slash
    // starts at the roots, while the Transform search below takes a path relative to the canvas.
    EXPECT_EQ(SceneObject::FindByPath("/Canvas/Pause/Resume"), button);
    EXPECT_EQ(canvas->transform()->Find("Pause/Resume"), button->transform());
    // The one Holder sits under the inactive Pause, so the default search misses it and passing
    // true includes it.
    EXPECT_EQ(canvas->FindInChildren<Holder>(), nullptr);
    EXPECT_NE(canvas->FindInChildren<Holder>(true), nullptr);
    EXPECT_EQ(button->Path(), "/Canvas/Pause/Resume");
    EXPECT_FALSE(button->active());
    EXPECT_TRUE(button->ownActive());
}

TEST_F(ObjectTest, InstantiateCopiesFieldsAndRemapsReferencesInsideTheCopy) {
    SceneObject* elsewhere = SceneObject::Create("Elsewhere");
    SceneObject* tmpl = SceneObject::CreateTemplate("Soldier");
    SceneObject* gun = SceneObject::CreateTemplate("Gun");
    // Makes the gun part of the hierarchy being copied. That is the difference between the two
    // references: target points inside the template, outside points to a scene object beyond it.
    gun->transform()->SetParent(tmpl->transform(), false);
    auto* h = tmpl->Add<Holder>();
    h->target = gun;
    h->outside = elsewhere;
    h->hp = 42;
    tmpl->SetTag("Enemy");
    EXPECT_EQ(SceneObject::FindByTag("Enemy"), nullptr);  // templates are not in the scene

    SceneObject* copy = SceneObject::Spawn(tmpl, {1, 2, 3}, Quaternion(1, 0, 0, 0));
    auto* ch = copy->Get<Holder>();
    // An ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(copy->name(), "Soldier(Clone)");
    EXPECT_EQ(ch->hp, 42);
    // The copied reference must lead to the copy's own gun; still pointing at the template's gun
    // would be the failure.
    EXPECT_EQ(ch->target.get(), copy->transform()->GetChild(0)->sceneObject());
    EXPECT_EQ(ch->outside.get(), elsewhere);
    EXPECT_TRUE(copy->active());
    EXPECT_EQ(SceneObject::FindByTag("Enemy"), copy);
    ExpectNear(copy->transform()->position(), {1, 2, 3});
    // The copy has a single child, so index 5 is out of range and reported by an exception.
    EXPECT_THROW(copy->transform()->GetChild(5), MissingReference);
}

TEST_F(ObjectTest, StaleIdsDoNotFindReusedSlots) {
    SceneObject* a = SceneObject::Create("A");
    Ref<SceneObject> ref = a;
    // The id is taken while the object still exists, as it is needed after the destruction.
    ObjectId old = a->id();
    Object::Destroy(a);
    // Destruction is completed by the frame; the objects created next may then take over the freed
    // slot, and the old id must not resolve to any of them.
    rt.Frame();
    for (int i = 0; i < 10; ++i) SceneObject::Create("B" + std::to_string(i));
    EXPECT_EQ(Object::Lookup(old), nullptr);
    EXPECT_FALSE(ref);
}

TEST_F(ObjectTest, ArrayFieldIndexedOutOfRangeThrowsMissingReference) {
    Array<int> a{1, 2};
    EXPECT_EQ(a[1], 2);
    // With two elements the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(a[2], MissingReference);
}

TEST_F(ObjectTest, RootsAndTagsKeepTheirOrderThroughDestroysReparentingAndRetagging) {
    // Joins the one-letter names into a string, so that content and order are checked in one
    // comparison.
    auto names = [](const std::vector<SceneObject*>& list) {
        std::string out;
        for (SceneObject* go : list) out += go->name();
        return out;
    };
    std::vector<SceneObject*> made;
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) {
        made.push_back(SceneObject::Create(n));
        made.back()->SetTag("Enemy");
    }
    Scene& scene = rt.activeScene();
    // Destroyed objects stay listed until the frame ends, while reparenting and retagging count at
    // once. So b and e still appear in the first two lists, but c has already left the roots and f
    // the Enemy list.
    Object::Destroy(made[1]);
    Object::Destroy(made[4]);
    made[2]->transform()->SetParent(made[0]->transform());  // leaves the roots
    made[5]->SetTag("Player");
    // Read between the changes of one frame: the lists close up on demand.
    EXPECT_EQ(names(scene.roots()), "abdef");
    EXPECT_EQ(names(SceneObject::AllWithTag("Enemy")), "abcde");
    rt.Frame();
    EXPECT_EQ(names(scene.roots()), "adf");
    // c is no longer a root but keeps its tag, so it is still found here between a and d.
    EXPECT_EQ(names(SceneObject::AllWithTag("Enemy")), "acd");
    made[2]->transform()->SetParent(nullptr);  // a root again, last
    made[0]->SetTag("Untagged");
    // Losing the tag gives up the old place: a moves from the front of "acd" to the end, giving
    // "cda". Its place among the roots does not change.
    made[0]->SetTag("Enemy");  // tagged again, last
    EXPECT_EQ(names(scene.roots()), "adfc");
    EXPECT_EQ(names(SceneObject::AllWithTag("Enemy")), "cda");
    EXPECT_EQ(SceneObject::FindByTag("Player"), made[5]);
}

}  // namespace
