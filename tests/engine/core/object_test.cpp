// Transforms, lookups and copies.

#include <gtest/gtest.h>

#include "engine/core/MonoBehaviour.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

// Holds one case of each kind that copying must tell apart: a reference into the copied tree, a
// reference out of it and a plain value. Describe registers all three by name.
class Holder : public MonoBehaviour {
    TRIAD_COMPONENT(Holder, MonoBehaviour)

public:
    static void Describe(Describer<Holder>& d) {
        d.Field("target", &Holder::target).Field("outside", &Holder::outside).Field("hp", &Holder::hp);
    }
    Ref<GameObject> target;
    Ref<GameObject> outside;
    int hp = 100;
};

// Compares each axis with a small tolerance, since rotations go through floating-point
// trigonometry and rarely land on exact values.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override { rt.NewEmptyScene(); }
    Runtime rt;
};

TEST_F(ObjectTest, WorldValuesFollowTheHierarchy) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent->transform());
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    child->transform()->SetLocalPosition({0, 0, 1});
    // +Z turned 90 degrees about Y is +X; scaled by 2.
    ExpectNear(child->transform()->position(), {12, 0, 0});
    ExpectNear(child->transform()->forward(), {1, 0, 0});
    // Setting the world place solves for the local one: (10, 5, 0) less the parent's (10, 0, 0) is
    // (0, 5, 0), which a turn about Y leaves alone, and halving for the scale of 2 gives 2.5.
    child->transform()->SetPosition({10, 5, 0});
    ExpectNear(child->transform()->localPosition(), {0, 2.5f, 0});

    child->transform()->SetParent(nullptr, true);  // keeps its world place
    ExpectNear(child->transform()->position(), {10, 5, 0});
    // The child's own scale was 1. It takes over the parent's 2 so that its size in the world does
    // not change when it is detached.
    ExpectNear(child->transform()->localScale(), {2, 2, 2});
    EXPECT_EQ(child->transform()->parent(), nullptr);
}

TEST_F(ObjectTest, EulerAnglesRoundTripAndLookAt) {
    Transform* t = GameObject::Create("T")->transform();
    t->SetEulerAngles({30, 45, 10});
    ExpectNear(t->eulerAngles(), {30, 45, 10});
    t->SetEulerAngles({0, -90, 0});
    // Angles read back in the positive range, so -90 returns as 270. Code that compares angles
    // must not expect the sign it wrote.
    ExpectNear(t->eulerAngles(), {0, 270, 0});
    t->SetPosition({0, 0, 0});
    t->LookAt(Vector3{0, 0, -5});
    ExpectNear(t->forward(), {0, 0, -1});
}

TEST_F(ObjectTest, FindByNamePathAndInactiveChildren) {
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* pause = GameObject::Create("Pause", canvas->transform());
    GameObject* button = GameObject::Create("Resume", pause->transform());
    button->AddComponent<Holder>();
    // Switches off the whole branch without touching the button's own flag, hence activeSelf stays
    // true below while activeInHierarchy is false.
    pause->SetActive(false);
    EXPECT_EQ(GameObject::Find("Canvas"), canvas);
    EXPECT_EQ(GameObject::Find("Pause"), nullptr);  // only active objects by name
    // Lookup by path reaches inactive objects, unlike Find by name. The path starts at the root
    // here, while Transform::Find takes one relative to its own transform.
    EXPECT_EQ(GameObject::FindByPath("/Canvas/Pause/Resume"), button);
    EXPECT_EQ(canvas->transform()->Find("Pause/Resume"), button->transform());
    // Inactive children are skipped unless the caller passes true.
    EXPECT_EQ(canvas->GetComponentInChildren<Holder>(), nullptr);
    EXPECT_NE(canvas->GetComponentInChildren<Holder>(true), nullptr);
    EXPECT_EQ(button->Path(), "/Canvas/Pause/Resume");
    EXPECT_FALSE(button->activeInHierarchy());
    EXPECT_TRUE(button->activeSelf());
}

TEST_F(ObjectTest, InstantiateCopiesFieldsAndRemapsReferencesInsideTheCopy) {
    GameObject* elsewhere = GameObject::Create("Elsewhere");
    GameObject* tmpl = GameObject::CreateTemplate("Soldier");
    GameObject* gun = GameObject::CreateTemplate("Gun");
    gun->transform()->SetParent(tmpl->transform(), false);
    auto* h = tmpl->AddComponent<Holder>();
    // Points at a part of the template itself, so the copy must point at its own gun; the
    // reference to the scene object on the next line must stay as it is.
    h->target = gun;
    h->outside = elsewhere;
    h->hp = 42;
    tmpl->SetTag("Enemy");
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), nullptr);  // templates are not in the scene

    GameObject* copy = GameObject::Instantiate(tmpl, {1, 2, 3}, Quaternion(1, 0, 0, 0));
    auto* ch = copy->GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(copy->name(), "Soldier(Clone)");
    EXPECT_EQ(ch->hp, 42);
    // The reference now leads to the copy's first child and no longer to the template's gun.
    EXPECT_EQ(ch->target.get(), copy->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(ch->outside.get(), elsewhere);
    EXPECT_TRUE(copy->activeInHierarchy());
    // The tag came along with the copy, and only the copy is found, as the template stays out of
    // tag lookups.
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), copy);
    ExpectNear(copy->transform()->position(), {1, 2, 3});
    EXPECT_THROW(copy->transform()->GetChild(5), MissingReference);
}

TEST_F(ObjectTest, StaleIdsDoNotFindReusedSlots) {
    GameObject* a = GameObject::Create("A");
    Ref<GameObject> ref = a;
    ObjectId old = a->id();
    Object::Destroy(a);
    // The destroy is carried out in this frame. The ten objects made afterwards can then take over
    // the freed slot, so an id compared by slot alone would find the wrong object.
    rt.Frame();
    for (int i = 0; i < 10; ++i) GameObject::Create("B" + std::to_string(i));
    EXPECT_EQ(Object::Lookup(old), nullptr);
    EXPECT_FALSE(ref);
}

TEST_F(ObjectTest, ArrayFieldIndexedOutOfRangeThrowsMissingReference) {
    Array<int> a{1, 2};
    EXPECT_EQ(a[1], 2);
    // Index 2 is the first one past the end of two elements. It raises the same exception type as
    // a missing reference.
    EXPECT_THROW(a[2], MissingReference);
}

TEST_F(ObjectTest, RootsAndTagsKeepTheirOrderThroughDestroysReparentingAndRetagging) {
    auto names = [](const std::vector<GameObject*>& list) {
        std::string out;
        for (GameObject* go : list) out += go->name();
        return out;
    };
    std::vector<GameObject*> made;
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) {
        made.push_back(GameObject::Create(n));
        made.back()->SetTag("Enemy");
    }
    Scene& scene = rt.activeScene();
    // Both destroys stay pending until the frame runs, so b and e are still listed in the first
    // two checks, whereas reparenting and retagging take effect at once.
    Object::Destroy(made[1]);
    Object::Destroy(made[4]);
    made[2]->transform()->SetParent(made[0]->transform());  // leaves the roots
    made[5]->SetTag("Player");
    // Read between the changes of one frame: the lists close up on demand.
    EXPECT_EQ(names(scene.GetRootGameObjects()), "abdef");
    EXPECT_EQ(names(GameObject::FindGameObjectsWithTag("Enemy")), "abcde");
    rt.Frame();
    EXPECT_EQ(names(scene.GetRootGameObjects()), "adf");
    // c is no longer a root but keeps its place here: the tag list does not depend on the
    // hierarchy.
    EXPECT_EQ(names(GameObject::FindGameObjectsWithTag("Enemy")), "acd");
    made[2]->transform()->SetParent(nullptr);  // a root again, last
    made[0]->SetTag("Untagged");
    made[0]->SetTag("Enemy");  // tagged again, last
    EXPECT_EQ(names(scene.GetRootGameObjects()), "adfc");
    // Clearing and restoring the tag moves a from the front to the back: "acd" becomes "cd", then
    // "cda".
    EXPECT_EQ(names(GameObject::FindGameObjectsWithTag("Enemy")), "cda");
    EXPECT_EQ(GameObject::FindWithTag("Player"), made[5]);
}

}  // namespace
