/*
 * Plays a list of shots against a clock of game seconds, showing one object at a time, and fires
 * bindings at the start and the end. Enabling rewinds the film; each frame then either holds, lets
 * a key press the skip button, or advances the clock and changes shots. Switching the object off,
 * whether by a skip or after the end, puts the time scale back to 1. A small companion behaviour
 * moves a round through a shot.
 */
#include "game/sniper/SniperCutScene.h"

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/input/Controls.h"
#include "engine/ui/Focus.h"

namespace triad {

// Lengths must be above zero, since OnFrame would start and end a shot of zero seconds within the
// same frame.
void CutSceneShot::Describe(engine::Describer<CutSceneShot>& d) {
    d.Field("shot", &CutSceneShot::shot)
        .Required()
        .Field("seconds", &CutSceneShot::seconds, engine::Range::Above(0).In("game seconds"))
        .Required();
}

void SniperCutScene::Describe(engine::Describer<SniperCutScene>& d) {
    d.Field("shots", &SniperCutScene::shots)
        .Field("holdWhile", &SniperCutScene::holdWhile)
        .Field("onFirstStart", &SniperCutScene::onFirstStart)
        .Field("onStart", &SniperCutScene::onStart)
        .Field("onEnd", &SniperCutScene::onEnd)
        .Field("skip", &SniperCutScene::skip);
}

void SniperCutScene::Show(int index, bool on) {
    engine::SceneObject* go = shots[std::size_t(index)].shot.get();
    if (!go)
        throw engine::MissingReference("the cut scene " + sceneObject()->Path() + " lost its shot " +
                                       std::to_string(index));
    go->Activate(on);
}

// Rewinds completely, so switching the object off and on replays the film from its first shot.
// `started_` is deliberately not reset here, which keeps `onFirstStart` to a single run.
void SniperCutScene::OnEnabled() {
    shot_ = 0;
    clock_ = 0;
    ended_ = false;
    Step("setting up the shots", [&] {
        for (int i = 0; i < int(shots.size()); ++i) Show(i, i == 0);
    });
    if (!started_) {
        started_ = true;
        for (const engine::Binding& b : onFirstStart) b.Fire();
    }
    for (const engine::Binding& b : onStart) b.Fire();
}

// Covers a film that is cut off in the middle of a slowed shot, where the reset in OnFrame is not
// reached.
void SniperCutScene::OnDisabled() { engine::Clock::scale = 1; }

void SniperCutScene::OnFrame() {
    const int count = int(shots.size());
    if (ended_) return;
    // Returns ahead of the skip handling as well, so the skip keys do nothing here while the film
    // is held.
    if (holdWhile && holdWhile->active()) return;
    if (engine::Button* b = skip.get(); b && b->activeAndEnabled() && b->interactable) {
        using engine::Controls;
        using engine::KeyCode;
        if (auto* nav = engine::FocusNavigator::current(); nav && nav->focused() != b) nav->ShowOn(b);
        if (Controls::KeyPressed(KeyCode::Escape) || Controls::KeyPressed(KeyCode::Return) ||
            Controls::KeyPressed(KeyCode::Space) || Controls::PadPressed(engine::GamepadButton::A)) {
            b->Press();
            Controls::IgnoreHeld();  // the key that skipped must not act in the level it starts
            return;
        }
    }
    clock_ += engine::Clock::frameTime();
    // A long frame may run past more than one shot; every shot still ends in its order.
    while (shot_ < count && clock_ >= shots[std::size_t(shot_)].seconds) {
        // Subtracting instead of zeroing carries the surplus over. With shots of 2 s and 3 s, a
        // clock at 1.9 and a 0.3 s frame, the second shot starts 0.2 s in and the film keeps its
        // total length.
        clock_ -= shots[std::size_t(shot_)].seconds;
        Step("ending a shot", [&] { Show(shot_, false); });
        // Reset before the next shot is shown, so a time scale which that shot sets on starting is
        // not overwritten.
        engine::Clock::scale = 1;
        ++shot_;
        if (shot_ < count) Step("starting a shot", [&] { Show(shot_, true); });
    }
    // An empty shot list passes straight through, so the end bindings fire on the first frame that
    // is not held.
    if (shot_ < count) return;
    ended_ = true;  // before the bindings: StartGame switches this object off
    for (const engine::Binding& b : onEnd) b.Fire();
}

// ---------------------------------------------------------------- FlyForward

void FlyForward::Describe(engine::Describer<FlyForward>& d) {
    d.Field("speed", &FlyForward::speed, engine::Range::AtLeast(0).In("m/s"));
}

// Kept in local space, so a replay starts from the same place relative to the parent even if the
// parent has moved.
void FlyForward::OnCreate() { start_ = transform()->localPosition(); }

void FlyForward::OnEnabled() { transform()->SetLocalPosition(start_); }

void FlyForward::OnFrame() {
    // Moves in world space and scales with game time: at speed 10 a 0.02 s frame adds 0.2 m, and
    // slow motion slows the round too.
    transform()->SetPosition(transform()->position() + transform()->forward() * (speed * engine::Clock::frameTime()));
}

}  // namespace triad
