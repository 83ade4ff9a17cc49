/*
 * Plays the intro as a timed routine while the skip button is handled separately. OnFirstFrame
 * shows the first shot itself; the routine then waits, swaps shots and finally calls the
 * startPlayer hook, which the skip button also calls directly.
 */
#include "game/flow/CutScene.h"

#include "engine/core/Runtime.h"
#include "game/flow/FadeScript.h"
#include "game/flow/LevelHooks.h"
#include "game/flow/ProgressPrefs.h"

namespace triad {

namespace {
constexpr float kFirstSkipDelay = 7;
// Added up, the steps fall at 6, 17, 23 and 41 s.
constexpr double kShotSeconds[] = {6, 11, 6, 18};  // wait before each step
}  // namespace

void CutScene::Describe(engine::Describer<CutScene>& d) {
    d.Field("scenes", &CutScene::scenes).Field("swipeText", &CutScene::swipeText).Field("Skip", &CutScene::Skip);
    d.Op("SkipCutScene", &CutScene::SkipCutScene).Op("FirstTimeSkip", &CutScene::FirstTimeSkip);
}

void CutScene::OnFirstFrame() {
    // FadeOut fades the black overlay away, so the picture fades in.
    Step("fading in", [] { FadeScript::Static->FadeOut(); });
    Step("showing the first shot", [&] { scenes[0]->Activate(true); });
    StartSequence(StartScenes());
    if (ProgressPrefs::GetCutScene() == 1) FirstTimeSkip();
    else CallLater("FirstTimeSkip", kFirstSkipDelay);
}

void CutScene::NextShot(int from, int to) {
    Step("fading in", [] { FadeScript::Static->FadeOut(); });
    Step("switching shots", [&] {
        scenes[std::size_t(from)]->Activate(false);
        // A negative index means no shot follows, as after the last one.
        if (to >= 0) scenes[std::size_t(to)]->Activate(true);
    });
}

engine::Routine CutScene::StartScenes() {
    co_await engine::Wait{kShotSeconds[0]};
    NextShot(0, 1);
    co_await engine::Wait{kShotSeconds[1]};
    NextShot(1, 2);
    Step("showing the swipe hint", [&] { swipeText->Activate(true); });
    co_await engine::Wait{kShotSeconds[2]};
    NextShot(2, 3);
    co_await engine::Wait{kShotSeconds[3]};
    NextShot(3, -1);
    // Reached after the last shot has run its time; SkipCutScene itself records nothing.
    ProgressPrefs::SetCutScene(1);
    // The hook may be unset, in which case nothing is called.
    if (Hooks().startPlayer) Hooks().startPlayer();
}

void CutScene::SkipCutScene() {
    if (Hooks().startPlayer) Hooks().startPlayer();
}

void CutScene::FirstTimeSkip() {
    Step("showing the skip button", [&] { Skip->Activate(true); });
}

}  // namespace triad
