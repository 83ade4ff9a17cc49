/*
 * Runs a timeline on scaled frame time by switching one shot object on at a time. Enabling rewinds
 * it to the first shot and runs the start bindings; Update then spends the frame time on the shots
 * and runs the end bindings after the last. FlyForward keeps no link to the timeline and rewinds
 * itself when enabled.
 */
#include "game/sniper/SniperCutScene.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace triad {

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
        .Field("onEnd", &SniperCutScene::onEnd);
}

// The index must already be within shots; only the object reference is checked here.
void SniperCutScene::Show(int index, bool on) {
    engine::GameObject* go = shots[std::size_t(index)].shot.get();
    if (!go) throw engine::MissingReference("the cut scene " + gameObject()->Path() + " lost its shot " +
                                            std::to_string(index));
    go->SetActive(on);
}

void SniperCutScene::OnEnable() {
    shot_ = 0;
    clock_ = 0;
    ended_ = false;
    Step("setting up the shots", [&] {
        for (int i = 0; i < int(shots.size()); ++i) Show(i, i == 0);
    });
    if (!started_) {
        // Set before the bindings run, so one that switches this object off and on again cannot
        // run the first-start list twice.
        started_ = true;
        for (const engine::Binding& b : onFirstStart) b.Invoke();
    }
    for (const engine::Binding& b : onStart) b.Invoke();
}

// Covers a skip in mid-shot, when Update never reaches its own reset.
void SniperCutScene::OnDisable() { engine::Time::timeScale = 1; }

void SniperCutScene::Update() {
    const int count = int(shots.size());
    if (ended_) return;
    if (holdWhile && holdWhile->activeInHierarchy()) return;
    clock_ += engine::Time::deltaTime();
    // A long frame may run past more than one shot; every shot still ends in its order.
    while (shot_ < count && clock_ >= shots[std::size_t(shot_)].seconds) {
        // The remainder carries over: with a 2 s shot and the clock at 1.9, a 0.3 s frame leaves
        // the next shot 0.2 s in.
        clock_ -= shots[std::size_t(shot_)].seconds;
        Step("ending a shot", [&] { Show(shot_, false); });
        engine::Time::timeScale = 1;
        ++shot_;
        if (shot_ < count) Step("starting a shot", [&] { Show(shot_, true); });
    }
    // With no shots the loop is passed over, and the end comes on the first update that is not
    // held.
    if (shot_ < count) return;
    ended_ = true;  // before the bindings: StartGame switches this object off
    for (const engine::Binding& b : onEnd) b.Invoke();
}

// ---------------------------------------------------------------- FlyForward

void FlyForward::Describe(engine::Describer<FlyForward>& d) {
    d.Field("speed", &FlyForward::speed, engine::Range::AtLeast(0).In("m/s"));
}

void FlyForward::Awake() { start_ = transform()->localPosition(); }

void FlyForward::OnEnable() { transform()->SetLocalPosition(start_); }

void FlyForward::Update() {
    transform()->SetPosition(transform()->position() + transform()->forward() * (speed * engine::Time::deltaTime()));
}

}  // namespace triad
