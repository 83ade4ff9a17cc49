// A flash light flares each time its object is shown and fades out over its time, so a pooled
// effect switched off and on again flashes every time.

#include "game/effects/Flash.h"
#include "EffectsFixture.h"
#include "engine/render/Light.h"

namespace effects_test {
namespace {

TEST_F(EffectsTest, AFlashLightFlaresOnEveryShowingHoldsThenFadesEvenly) {
    SceneObject* go = SceneObject::Create("Flash");
    go->Activate(false);
    auto* light = go->Add<Light>();
    light->intensity = 0;
    auto* flash = go->Add<triad::FlashLight>();
    flash->Intensity = 4;
    flash->HoldTime = 0.5f;
    flash->FadeTime = 1;
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        go->Activate(true);
        EXPECT_FLOAT_EQ(light->intensity, 4);
        rt.RunFor(0.4);
        EXPECT_FLOAT_EQ(light->intensity, 4) << "held";
        rt.RunFor(0.6);  // half way through the fade
        EXPECT_NEAR(light->intensity, 2, 0.1f);
        rt.RunFor(1);
        EXPECT_EQ(light->intensity, 0);
        go->Activate(false);
    }
}

}  // namespace
}  // namespace effects_test
