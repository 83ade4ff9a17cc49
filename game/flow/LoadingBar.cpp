/*
 * Maps the real time since the component was last enabled onto the image's fill amount.
 */
#include "game/flow/LoadingBar.h"

#include <algorithm>

#include "engine/core/Clock.h"

namespace triad {

void LoadingBar::Describe(engine::Describer<LoadingBar>& d) {
    d.Field("fill", &LoadingBar::fill).Field("seconds", &LoadingBar::seconds, engine::Range::AtLeast(0.01));
}

void LoadingBar::OnEnabled() {
    shownAt_ = engine::Clock::realTime();
    if (fill) fill->fillAmount = 0;
}

void LoadingBar::OnFrame() {
    if (!fill) return;
    // With `seconds` 4, one second gives 0.25; past 4 the clamp holds 1.
    fill->fillAmount = std::clamp((engine::Clock::realTime() - shownAt_) / seconds, 0.f, 1.f);
}

}  // namespace triad
