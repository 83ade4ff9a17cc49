/*
 * Derives an image's fill from the real time since the component was last enabled, so each showing
 * starts empty and the game's time scale has no effect.
 */
#include "game/flow/LoadingBar.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace triad {

void LoadingBar::Describe(engine::Describer<LoadingBar>& d) {
    d.Field("fill", &LoadingBar::fill).Field("seconds", &LoadingBar::seconds, engine::Range::AtLeast(0.01));
}

void LoadingBar::OnEnable() {
    shownAt_ = engine::Time::realtimeSinceStartup();
    if (fill) fill->fillAmount = 0;
}

void LoadingBar::Update() {
    if (!fill) return;
    // With seconds at 4, one second gives 0.25; from the fourth on it stays 1.
    fill->fillAmount = std::clamp((engine::Time::realtimeSinceStartup() - shownAt_) / seconds, 0.f, 1.f);
}

}  // namespace triad
