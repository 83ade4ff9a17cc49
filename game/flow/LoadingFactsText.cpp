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

void LoadingFactsText::Start() { StartCoroutine(StartRoutine()); }

void LoadingFactsText::ShowPicked() {
    // A panel without tips has nothing to show; it is not an error worth a report every 4 s.
    if (texts.empty()) return;
    rand = engine::Random::Range(0, texts.Length());
    Step("showing a tip", [&] { texts[std::size_t(rand)]->SetActive(true); });
}

engine::Routine LoadingFactsText::StartRoutine() {
    for (std::size_t i = 0; i < texts.size(); ++i)
        Step("hiding the tips", [&] { texts[i]->SetActive(false); });
    ShowPicked();
    co_await engine::WaitForSeconds{kTipSeconds};
    ShowPicked();
    StartCoroutine(StartRoutine());
}

}  // namespace triad
