// Which particles a camera draws and in what order: systems by sorting order then far to near,
// each system's particles far to near, and what is left out (off, hidden layer, out of view).

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Runtime.h"
#include "engine/render/ParticleSprites.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

class ParticleSpritesTest : public ::testing::Test {
protected:
    void SetUp() override { rt.NewEmptyScene(); }

    // A system whose particles stand still where they are emitted, `count` over the first frame
    // (or one a frame with `perFrame`).
    ParticleSystem* Make(const char* name, Vector3 at, int count, Color c = Color::white(), bool perFrame = false) {
        SceneObject* go = SceneObject::Create(name);
        go->transform()->SetPosition(at);
        auto* ps = go->Add<ParticleSystem>();
        ps->startSpeed = 0;
        ps->startLifetime = 100;
        ps->rateOverTime = perFrame ? 60 : float(count) * 60;
        ps->maxParticles = count;
        ps->startColor = c;
        return ps;
    }
    std::vector<ParticleSprite> Gather(const ParticleView& view) {
        std::vector<ParticleSprite> out;
        std::vector<std::pair<float, uint32_t>> scratch;
        const int added = GatherParticleSprites(ParticleSystem::activeSystems(), view, out, scratch);
        EXPECT_EQ(added, int(out.size()));
        return out;
    }
    Runtime rt;
};

TEST_F(ParticleSpritesTest, SystemsGoBySortingOrderThenFarToNearAndParticlesFarToNear) {
    Make("Near", {0, 0, 5}, 1, Color::red());
    Make("Far", {0, 0, 20}, 1, Color::green());
    ParticleSystem* raised = Make("Raised", {0, 0, 2}, 1, Color::blue());
    raised->renderer()->sortingOrder = 1;  // over the others although nearest
    // Moved between frames, so its particles stand at 12, 8 and 10 metres: out of depth order.
    ParticleSystem* spread = Make("Spread", {0, 0, 12}, 3, Color::white(), true);
    for (float z : {12.f, 8.f, 10.f}) {
        spread->transform()->SetPosition({0, 0, z});
        rt.Frame();
    }
    ASSERT_EQ(spread->particleCount(), 3);

    ParticleView view;  // at the origin, looking down +Z
    const auto sprites = Gather(view);
    std::vector<float> z;
    for (const ParticleSprite& s : sprites) z.push_back(s.positionSize.z);
    EXPECT_EQ(z, (std::vector<float>{20, 12, 10, 8, 5, 2}));
    EXPECT_EQ(sprites.front().color, Vector4(0, 1, 0, 1));
    EXPECT_EQ(sprites.back().color, Vector4(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(sprites.back().positionSize.w, raised->startSize);

    // Seen from the other side the distance order turns round; the sorting order does not.
    view.eye = {0, 0, 30};
    view.forward = {0, 0, -1};
    z.clear();
    for (const ParticleSprite& s : Gather(view)) z.push_back(s.positionSize.z);
    EXPECT_EQ(z, (std::vector<float>{5, 8, 10, 12, 20, 2}));
}

TEST_F(ParticleSpritesTest, LeavesOutWhatTheCameraDoesNotDraw) {
    ParticleSystem* shown = Make("Shown", {0, 0, 10}, 2);
    ParticleSystem* disabled = Make("Disabled", {0, 0, 10}, 2);
    ParticleSystem* hiddenRenderer = Make("HiddenRenderer", {0, 0, 10}, 2);
    ParticleSystem* otherLayer = Make("OtherLayer", {0, 0, 10}, 2);
    ParticleSystem* behind = Make("Behind", {0, 0, -10}, 2);
    ParticleSystem* invisible = Make("Invisible", {0, 0, 10}, 2);
    rt.Frame();
    disabled->SetEnabled(false);
    hiddenRenderer->renderer()->SetEnabled(false);
    otherLayer->sceneObject()->SetLayer(5);
    invisible->startColor.a = 0;

    const Matrix4 proj = glm::perspective(glm::radians(60.f), 16.f / 9, 0.3f, 100.f);
    const Matrix4 viewMatrix = glm::lookAt(Vector3(0), Vector3(0, 0, 1), Vector3(0, 1, 0));
    const Frustum frustum(proj * viewMatrix);
    ParticleView view;
    view.frustum = &frustum;
    view.cullingMask = ~(1 << 5);
    EXPECT_EQ(Gather(view).size(), 2u) << "only Shown";

    view.cullingMask = -1;
    EXPECT_EQ(Gather(view).size(), 4u) << "Shown and OtherLayer";
    view.frustum = nullptr;
    EXPECT_EQ(Gather(view).size(), 6u) << "and Behind, without culling";

    // A system switched off or destroyed leaves the list at once.
    shown->sceneObject()->Activate(false);
    Object::Destroy(behind->sceneObject());
    rt.Frame();
    EXPECT_EQ(Gather(view).size(), 2u);
    for (ParticleSystem* ps : ParticleSystem::activeSystems()) EXPECT_NE(ps, shown);
}

TEST_F(ParticleSpritesTest, SizeAndColourFollowEachParticlesLife) {
    ParticleSystem* ps = Make("Fireball", {0, 0, 10}, 1, Color{1, 1, 0.5f, 1});
    ps->startLifetime = 2;
    ps->startSize = 1;
    ps->sizeOverLifetime = 3;
    const ParticleView view;
    rt.RunFor(0.01);
    ASSERT_EQ(Gather(view).size(), 1u);
    EXPECT_NEAR(Gather(view)[0].positionSize.w, 1, 0.05f);
    EXPECT_EQ(Gather(view)[0].color, Vector4(1, 1, 0.5f, 1));  // no colour change unless asked

    ps->colorOverLifetime = true;
    ps->endColor = {0.2f, 0, 0, 0};
    rt.RunFor(1);  // half its life
    const ParticleSprite half = Gather(view)[0];
    EXPECT_NEAR(half.positionSize.w, 2, 0.05f);
    EXPECT_NEAR(half.color.x, 0.6f, 0.02f);
    EXPECT_NEAR(half.color.w, 0.5f, 0.02f);

    ps->sizeOverLifetime = 0;  // shrinking to nothing
    EXPECT_NEAR(Gather(view)[0].positionSize.w, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(ps->SizeAt(1), 0);
    EXPECT_EQ(ps->ColorAt(7), ps->endColor);  // past the end holds the end
}

}  // namespace
