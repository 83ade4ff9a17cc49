#pragma once
// A runtime with physics and animation, and builders for the bodies the kit's tests need.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "packages/shooter/Character.h"
#include "packages/shooter/Health.h"
#include "packages/shooter/ShooterHooks.h"
#include "packages/shooter/Turret.h"
#include "packages/shooter/Weapons.h"

namespace shooter_test {

using namespace engine;
using namespace shooter;

class ShooterTest : public ::testing::Test {
public:
    void SetUp() override {
        Hooks() = {};  // the package's hook points, which the tests fill as the game would
        rt.AddSubsystem(std::make_unique<PhysicsWorld>());
        rt.AddSubsystem(std::make_unique<AnimationSystem>());
        rt.NewEmptyScene();
    }
    void TearDown() override { Hooks() = {}; }

    /// A static box centred at `at` with full extents `size`.
    SceneObject* Box(const char* name, Vector3 at, Vector3 size) {
        SceneObject* g = SceneObject::Create(name);
        g->transform()->SetPosition(at);
        g->Add<BoxCollider>()->size = size;
        return g;
    }
    SceneObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {200, 1, 200}); }

    /// A body that can be hurt: a 1.8 m capsule (feet at `at`) with a head sphere tagged "head".
    SceneObject* Soldier(const char* name, Vector3 at, float hp = 100) {
        SceneObject* s = SceneObject::Create(name);
        s->transform()->SetPosition(at);
        auto* cap = s->Add<CapsuleCollider>();
        cap->center = {0, 0.8f, 0};
        cap->height = 1.6f;
        cap->radius = 0.35f;
        auto* h = s->Add<Health>();
        h->currentHealth = h->maxHealth = hp;
        SceneObject* head = SceneObject::Create("Head", s->transform());
        head->SetTag("head");
        head->transform()->SetLocalPosition({0, 1.75f, 0});
        head->Add<SphereCollider>()->radius = 0.15f;
        return s;
    }

    /// A player body: kinematic capsule on layer 8 (so triggers see it) with health.
    SceneObject* Player(Vector3 at) {
        SceneObject* p = Soldier("Player", at);
        p->SetLayer(8);
        p->SetTag("Player");
        p->Add<Rigidbody>()->isKinematic = true;
        return p;
    }

    void RunSeconds(double s) { rt.RunFor(s); }

    Runtime rt;
};

}  // namespace shooter_test
