#include "game/flow/LoadingFactsText.h"

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"

namespace triad {

namespace {
constexpr double kTipSeconds = 4;
}

void LoadingFactsText::Describe(engine::Describer<LoadingFactsText>& d) {
    d.Field("texts", &LoadingFactsText::texts).Field("rand", &LoadingFactsText::rand);
}

void LoadingFactsText::OnFirstFrame() { StartSequence(StartRoutine()); }

void LoadingFactsText::ShowPicked() {
    // A panel without tips has nothing to show; it is not an error worth a report every 4 s.
    if (texts.empty()) return;
    rand = engine::Random::Range(0, texts.Length());
    Step("showing a tip", [&] { texts[std::size_t(rand)]->Activate(true); });
}

engine::Routine LoadingFactsText::StartRoutine() {
    for (std::size_t i = 0; i < texts.size(); ++i) Step("hiding the tips", [&] { texts[i]->Activate(false); });
    ShowPicked();
    co_await engine::Wait{kTipSeconds};
    ShowPicked();
    StartSequence(StartRoutine());
}

}  // namespace triad
