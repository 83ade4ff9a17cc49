/*
 * Runs the finale as a chain of components that meet through GameManager's bomb count and win flag
 * and two static references. Sites raise the count on trigger entry; at 3, BombSetup's frame
 * update reveals the final point and starts TimeHandler's countdown. Reaching the final point or
 * running out of time then calls StartDetonation and Blasts::Blast, whose sequence ends by reading
 * the win flag to pick LevelWin or LevelFail. TimeHandler::Static is set on creation but
 * Blasts::Static on its first frame, so both must exist before those calls. RandomBlast loops on
 * its own, apart from this chain.
 */
#include "game/levels/Bombs.h"

#include <fmt/format.h>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/ui/Canvas.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"

namespace triad {

engine::Ref<TimeHandler> TimeHandler::Static;
engine::Ref<Blasts> Blasts::Static;

// Takes the caller's own guard and component, so each step runs under the name of whichever side
// ended the level. The camera and player are looked up at call time, and a null one is reported as
// a MissingReference instead of being dereferenced.
void StartDetonation(StepGuard& step, const engine::Component* owner) {
    step(owner, "the touch blocker", [] { GamePlayScript::Static->ZeroAlphaImage->Activate(false); });
    step(owner, "the gameplay canvas", [] {
        if (auto* c = GamePlayScript::Static->canvas->Get<engine::Canvas>()) c->SetEnabled(false);
    });
    step(owner, "the map", [] { GamePlayScript::Static->map->Activate(false); });
    step(owner, "the main camera", [] {
        engine::SceneObject* cam = LevelMainCamera();
        if (!cam) throw engine::MissingReference("Game_Controller.Static.mainCamera is not set");
        cam->Activate(false);
    });
    step(owner, "the player", [] {
        engine::SceneObject* p = LevelPlayer();
        if (!p) throw engine::MissingReference("Game_Controller.Static.player is not set");
        p->Activate(false);
    });
}

namespace {
void StopTimerSound(StepGuard& step, const engine::Component* owner) {
    step(owner, "the countdown sound", [] {
        if (auto* a = TimeHandler::Static->timerPopup->Get<engine::AudioSource>()) a->Stop();
    });
}
}  // namespace

// ---------------------------------------------------------------- BombSetup

void BombSetup::Describe(engine::Describer<BombSetup>& d) {
    d.Field("collide", &BombSetup::collide)
        .Field("bombPoint", &BombSetup::bombPoint)
        .Field("bomb", &BombSetup::bomb)
        .Field("finalPointText", &BombSetup::finalPointText)
        .Field("finalPoint", &BombSetup::finalPoint)
        .Field("once", &BombSetup::once)
        .Field("detonerEnabled", &BombSetup::detonerEnabled);
}

// The site's `collide` value selects the role: the three colliders plant a bomb, FinalPoint ends
// the level as a win, and None ignores the trigger. `once` is set before any other work, so a
// second entry changes nothing.
void BombSetup::OnTriggerBegin(engine::Collider&) {
    GameManager& gm = GameManager::Instance();
    switch (collide) {
        case CollideType::Collider1:
        case CollideType::Collider2:
        case CollideType::Collider3:
            if (once) return;
            once = true;
            ++gm.CountBombForInfantory;
            // A site without a BoxCollider still counts a single time, because `once` has already
            // been set.
            if (auto* box = Get<engine::BoxCollider>()) box->SetEnabled(false);
            step_(this, "the bomb", [&] { bomb->Activate(true); });
            if (bombPoint) Destroy(bombPoint.get());
            return;
        case CollideType::FinalPoint:
            if (once) return;
            once = true;
            if (bombPoint) Destroy(bombPoint.get());
            step_(this, "the final-point text", [&] { finalPointText->Activate(false); });
            // Set before the closing sequence starts, since Closing reads it at the end to choose
            // between win and fail.
            gm.win = true;
            StartDetonation(step_, this);
            // Stopping the clock freezes `count`, so the expiry branch in TimeHandler::OnFrame is
            // not reached by further ticking while the explosion scenes play.
            step_(this, "the countdown", [] { TimeHandler::Static->startTime = false; });
            StopTimerSound(step_, this);
            step_(this, "the closing sequence", [] { Blasts::Static->Blast(); });
            return;
        default: return;
    }
}

// Polls the shared count, and `detonerEnabled` makes the reveal happen once per component. The
// test is for exactly 3, not 3 or more.
void BombSetup::OnFrame() {
    if (GameManager::Instance().CountBombForInfantory != 3 || detonerEnabled) return;
    detonerEnabled = true;
    step_(this, "the final-point text", [&] { finalPointText->Activate(true); });
    step_(this, "the final point", [&] { finalPoint->Activate(true); });
    step_(this, "the countdown", [] {
        TimeHandler& th = *TimeHandler::Static;
        th.timerPopup->Activate(true);
        th.startTime = true;
    });
}

// ---------------------------------------------------------------- TimeHandler

void TimeHandler::Describe(engine::Describer<TimeHandler>& d) {
    d.Field("timerPopup", &TimeHandler::timerPopup)
        .Field("timer", &TimeHandler::timer)
        .Field("startTime", &TimeHandler::startTime)
        .Field("timeover", &TimeHandler::timeover)
        .Field("count", &TimeHandler::count);
}

void TimeHandler::OnCreate() { Static = this; }

// `count` has to be filled here: its default of 0 is below 1 and would pass the expiry test in
// OnFrame. The clock stays stopped until BombSetup sets `startTime`.
void TimeHandler::OnFirstFrame() {
    count = kSeconds;
    startTime = false;
    timeover = false;
}

void TimeHandler::OnFrame() {
    // Expiry comes when less than one second is left, about 58 s after the start, and is tested
    // before the tick, so it follows on the frame after the text reaches 00:00. `timeover` keeps
    // it from repeating. The win flag is left untouched.
    if (count < 1 && !timeover) {
        startTime = false;
        timeover = true;
        StopTimerSound(step_, this);
        StartDetonation(step_, this);
        step_(this, "the closing sequence", [] { Blasts::Static->Blast(); });
    }
    if (startTime) {
        count -= engine::Clock::frameTime();
        // Both parts round down: 58.9 s left shows 00:58, and 75.5 would show 01:15.
        int minutes = int(std::floor(count / 60));
        int seconds = int(std::floor(std::fmod(count, 60.f)));
        step_(this, "the countdown text", [&] { timer->text = fmt::format("{:02}:{:02}", minutes, seconds); });
    }
}

// ---------------------------------------------------------------- Blasts

void Blasts::Describe(engine::Describer<Blasts>& d) { d.Field("blasts", &Blasts::blasts).Op("Blast", &Blasts::Blast); }

void Blasts::OnFirstFrame() { Static = this; }

void Blasts::Blast() {
    if (auto* a = Get<engine::AudioSource>()) a->Play();
    StartSequence(Closing());
}

// Each wait suspends the routine, so the scenes run from 0 to 4, 4 to 8 and 8 to 12 s, with one
// hidden before the next is shown. `blasts` therefore needs three entries, in playing order.
engine::Routine Blasts::Closing() {
    step_(this, "explosion scene 1", [&] { blasts[0]->Activate(true); });
    co_await engine::Wait{4};
    step_(this, "explosion scene 1", [&] { blasts[0]->Activate(false); });
    step_(this, "explosion scene 2", [&] { blasts[1]->Activate(true); });
    co_await engine::Wait{4};
    step_(this, "explosion scene 2", [&] { blasts[1]->Activate(false); });
    step_(this, "explosion scene 3", [&] { blasts[2]->Activate(true); });
    co_await engine::Wait{4};
    step_(this, "explosion scene 3", [&] { blasts[2]->Activate(false); });
    if (GameManager::Instance().win) GamePlayScript::Static->LevelWin();
    else GamePlayScript::Static->LevelFail();
}

// ---------------------------------------------------------------- RandomBlast

void RandomBlast::Describe(engine::Describer<RandomBlast>& d) {
    d.Field("positions", &RandomBlast::positions).Field("blast", &RandomBlast::blast).Field("time", &RandomBlast::time);
}

void RandomBlast::OnFirstFrame() { StartSequence(Loop()); }

// Waits first, so the opening explosion comes `time` seconds after the first frame. `rand` is
// updated even when no template is set.
engine::Routine RandomBlast::Loop() {
    co_await engine::Wait{time};
    step_(this, "an ambient explosion", [&] {
        if (positions.empty()) throw engine::MissingReference("no positions");
        rand = engine::Random::Range(0, positions.Length());
        if (blast)
            engine::SceneObject::Spawn(blast.get(), positions[rand]->transform()->position(), engine::math::identity);
    });
    // Repeats by starting a fresh sequence as this one ends, so a changed `time` takes effect from
    // the next round.
    StartSequence(Loop());
}

}  // namespace triad
