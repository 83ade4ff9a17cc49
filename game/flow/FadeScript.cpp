#include "game/flow/FadeScript.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Graphic.h"
#include "game/flow/GameManager.h"

namespace triad {

namespace {
constexpr float kFadeSeconds = 5.f;
constexpr float kSecondFadeDelay = 1.5f;
}  // namespace

engine::Ref<FadeScript> FadeScript::Static;

void FadeScript::Describe(engine::Describer<FadeScript>& d) {
    d.Field("fadeImg", &FadeScript::fadeImg);
    d.Op("FadeOut", &FadeScript::FadeOut).Op("FadeIn", &FadeScript::FadeIn);
}

void FadeScript::OnCreate() { Static = this; }

void FadeScript::FadeOut() {
    // Other components call this from their own hooks; a fade image missing from the scene data
    // is this component's fault, so it is reported here and does not cut the caller's step short.
    Step("FadeOut", [&] {
        if (auto* image = fadeImg->sceneObject()->Get<engine::Image>()) image->SetEnabled(true);
        fadeImg->alpha = 1;
        StartSequence(FadeCanvasGroup(fadeImg, fadeImg->alpha, 0, kFadeSeconds));
    });
}

void FadeScript::FadeIn() {
    Step("FadeIn", [&] {
        fadeImg->blocksRaycasts = true;
        fadeImg->alpha = 0;
        StartSequence(FadeCanvasGroup(fadeImg, fadeImg->alpha, 1, kFadeSeconds));
    });
}

engine::Routine FadeScript::FadeCanvasGroup(engine::Ref<engine::CanvasGroup> cg, float start, float end,
                                            float lerpTime) {
    const float startedAt = engine::Clock::gameTime();
    while (true) {
        // A zero duration jumps straight to the end instead of dividing by zero.
        float t = lerpTime > 0 ? (engine::Clock::gameTime() - startedAt) / lerpTime : 1.f;
        t = std::clamp(t, 0.f, 1.f);
        cg->alpha = start + (end - start) * t;
        if (t >= 1) break;
        co_await engine::EndOfFrame{};
    }
    GameManager& gm = GameManager::Instance();
    if (gm.Fade) {
        gm.Fade = false;
        CallLater("FadeOut", kSecondFadeDelay);
    } else {
        fadeImg->blocksRaycasts = false;
    }
}

}  // namespace triad
