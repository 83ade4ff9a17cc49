// Particle systems: emission on game time, one-shot cycles, the renderer added beside them.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

// Builds one emitter in an empty scene, runs the runtime for set spans and compares particle
// counts and speeds with what rate, lifetime, spread and drag predict. Each test gets its emitter
// from Make and changes its fields or its play state between runs.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override { rt.NewEmptyScene(); }
    ParticleSystem* Make(bool playOnCreate) {
        SceneObject* go = SceneObject::Create("Sparks");
        // The object stays inactive while the fields are filled in, so the system is first
        // activated with playOnCreate, rate and lifetime already set.
        go->Activate(false);
        auto* ps = go->Add<ParticleSystem>();
        ps->playOnCreate = playOnCreate;
        ps->rateOverTime = 30;
        ps->startLifetime = 0.5f;
        go->Activate(true);
        return ps;
    }
    Runtime rt;
};

TEST_F(ParticleTest, EmitsAtItsRateAndParticlesDieAfterTheirLifetime) {
    ParticleSystem* ps = Make(true);
    ASSERT_NE(ps->renderer(), nullptr);
    EXPECT_TRUE(ps->isPlaying());
    rt.RunFor(0.25);
    EXPECT_NEAR(ps->particleCount(), 7, 1);  // 30 a second
    rt.RunFor(1);
    EXPECT_NEAR(ps->particleCount(), 15, 1);                                 // steady: rate x lifetime
    for (const Particle& p : ps->particles()) EXPECT_GT(p.position.y, 0.f);  // the cone points up

    ps->Stop();
    // Longer than the 0.5 s lifetime, so even a particle emitted just before Stop is gone.
    rt.RunFor(0.6);
    EXPECT_EQ(ps->particleCount(), 0);

    Clock::scale = 0;
    ps->Play();
    rt.RunFor(1);
    EXPECT_EQ(ps->particleCount(), 0);  // game time stands still
}

TEST_F(ParticleTest, AOneShotSystemStopsAfterItsDurationAndWaitsForPlay) {
    ParticleSystem* ps = Make(false);
    ps->looping = false;
    ps->duration = 0.5f;
    rt.RunFor(0.5);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    rt.RunFor(1);
    EXPECT_FALSE(ps->isPlaying());
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    // Inside the new 0.5 s cycle: 0.2 s x 30 a second = 6, so Play after a finished cycle starts a
    // full one again.
    rt.RunFor(0.2);
    EXPECT_NEAR(ps->particleCount(), 6, 1);
}

TEST_F(ParticleTest, DragSlowsParticlesAndSpreadGivesUnequalSpeeds) {
    ParticleSystem* ps = Make(false);
    ps->coneAngle = 0;
    ps->startSpeed = 10;
    ps->startLifetime = 10;
    ps->rateOverTime = 120;
    ps->speedSpread = 0.6f;
    ps->Play();
    rt.RunFor(0.1);
    // About 12 particles exist by now (0.1 s x 120). Stopping keeps fresh, fast ones from joining
    // and breaking the drag bounds below; the 10 s lifetime outlasts the 6 s still to run, so
    // these same particles are measured throughout.
    ps->Stop();
    ASSERT_GE(ps->particleCount(), 8);
    float slowest = 1e9f, fastest = 0;
    for (const Particle& p : ps->particles()) {
        slowest = std::min(slowest, glm::length(p.velocity));
        fastest = std::max(fastest, glm::length(p.velocity));
    }
    EXPECT_LE(fastest, 10.001f);
    EXPECT_GE(slowest, 3.999f);         // never below (1 - spread) x speed
    EXPECT_GT(fastest - slowest, 3.f);  // and spread over that range, not all alike

    ps->drag = 2;
    rt.RunFor(1);
    for (const Particle& p : ps->particles()) EXPECT_LT(glm::length(p.velocity), 10 * 0.25f);
    rt.RunFor(3);
    const float y = ps->particles()[0].position.y;
    rt.RunFor(2);
    EXPECT_NEAR(ps->particles()[0].position.y, y, 0.01f);  // drag brings it to rest
}

}  // namespace
