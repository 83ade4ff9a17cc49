/*
 * Runs a bomb-planting level from the first planted bomb to the win or fail screen. Entering a
 * bomb trigger reveals its bomb and raises a count shared through GameManager; at 3, the final
 * point opens and the countdown starts. Reaching that point sets the win flag, while running out
 * of time leaves it alone, and both endings clear the play view and start the same closing
 * sequence. The sequence reads the flag only when its last scene is over. A separate component
 * spawns ambient explosions at random positions.
 */
#include "game/levels/Bombs.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/ui/Canvas.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"

namespace triad {

engine::Ref<TimeHandler> TimeHandler::Static;
// Filled in Start, while TimeHandler fills its own in Awake; Blast can be reached through this
// only once the component has started.
engine::Ref<Blasts> Blasts::Static;

// Shared by both endings. Each object is looked up inside its own named step, so a failure is tied
// to the object that caused it.
void StartDetonation(StepGuard& step, const engine::Component* owner) {
    step(owner, "the touch blocker", [] { GamePlayScript::Static->ZeroAlphaImage->SetActive(false); });
    step(owner, "the gameplay canvas", [] {
        // Only the Canvas component is switched off; its game object stays active.
        if (auto* c = GamePlayScript::Static->canvas->GetComponent<engine::Canvas>()) c->SetEnabled(false);
    });
    step(owner, "the map", [] { GamePlayScript::Static->map->SetActive(false); });
    step(owner, "the main camera", [] {
        engine::GameObject* cam = LevelMainCamera();
        if (!cam) throw engine::MissingReference("Game_Controller.Static.mainCamera is not set");
        cam->SetActive(false);
    });
    step(owner, "the player", [] {
        engine::GameObject* p = LevelPlayer();
        if (!p) throw engine::MissingReference("Game_Controller.Static.player is not set");
        p->SetActive(false);
    });
}

namespace {
void StopTimerSound(StepGuard& step, const engine::Component* owner) {
    step(owner, "the countdown sound", [] {
        if (auto* a = TimeHandler::Static->timerPopup->GetComponent<engine::AudioSource>()) a->Stop();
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

// The latch and the disabled box collider keep one point from counting twice, which matters
// because the final point opens on an exact count.
void BombSetup::OnTriggerEnter(engine::Collider&) {
    GameManager& gm = GameManager::Instance();
    switch (collide) {
        case CollideType::Collider1:
        case CollideType::Collider2:
        case CollideType::Collider3:
            if (once) return;
            once = true;
            ++gm.CountBombForInfantory;
            if (auto* box = GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
            step_(this, "the bomb", [&] { bomb->SetActive(true); });
            if (bombPoint) Destroy(bombPoint.get());
            return;
        case CollideType::FinalPoint:
            if (once) return;
            once = true;
            if (bombPoint) Destroy(bombPoint.get());
            step_(this, "the final-point text", [&] { finalPointText->SetActive(false); });
            gm.win = true;
            StartDetonation(step_, this);
            // Halts the clock before the closing sequence. With 8 seconds left, it would otherwise
            // run out during the 12 seconds of scenes and start a second sequence.
            step_(this, "the countdown", [] { TimeHandler::Static->startTime = false; });
            StopTimerSound(step_, this);
            step_(this, "the closing sequence", [] { Blasts::Static->Blast(); });
            return;
        default: return;
    }
}

// Polled by each BombSetup, whatever its collide kind. The detonerEnabled latch makes this a
// single action per instance; without it, startTime would be set again every frame, undoing the
// stop at the final point.
void BombSetup::Update() {
    if (GameManager::Instance().CountBombForInfantory != 3 || detonerEnabled) return;
    detonerEnabled = true;
    step_(this, "the final-point text", [&] { finalPointText->SetActive(true); });
    step_(this, "the final point", [&] { finalPoint->SetActive(true); });
    step_(this, "the countdown", [] {
        TimeHandler& th = *TimeHandler::Static;
        th.timerPopup->SetActive(true);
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

void TimeHandler::Awake() { Static = this; }

// Overwrites whatever values the described fields were given, so a countdown begins from kSeconds
// and waits for startTime.
void TimeHandler::Start() {
    count = kSeconds;
    startTime = false;
    timeover = false;
}

void TimeHandler::Update() {
    // Time is up below 1, not at 0. The count stays there afterwards, so timeover is what prevents
    // a new closing sequence every frame.
    if (count < 1 && !timeover) {
        startTime = false;
        timeover = true;
        StopTimerSound(step_, this);
        StartDetonation(step_, this);
        step_(this, "the closing sequence", [] { Blasts::Static->Blast(); });
    }
    if (startTime) {
        count -= engine::Time::deltaTime();
        // A count of 65.5 gives 1 and 5, shown as "01:05".
        int minutes = int(std::floor(count / 60));
        int seconds = int(std::floor(std::fmod(count, 60.f)));
        step_(this, "the countdown text", [&] { timer->text = fmt::format("{:02}:{:02}", minutes, seconds); });
    }
}

// ---------------------------------------------------------------- Blasts

void Blasts::Describe(engine::Describer<Blasts>& d) { d.Field("blasts", &Blasts::blasts).Op("Blast", &Blasts::Blast); }

void Blasts::Start() { Static = this; }

void Blasts::Blast() {
    if (auto* a = GetComponent<engine::AudioSource>()) a->Play();
    StartCoroutine(Closing());
}

// Three scenes of 4 seconds each, one visible at a time, so the result comes 12 seconds after
// Blast. It needs at least three entries in blasts.
engine::Routine Blasts::Closing() {
    step_(this, "explosion scene 1", [&] { blasts[0]->SetActive(true); });
    co_await engine::WaitForSeconds{4};
    step_(this, "explosion scene 1", [&] { blasts[0]->SetActive(false); });
    step_(this, "explosion scene 2", [&] { blasts[1]->SetActive(true); });
    co_await engine::WaitForSeconds{4};
    step_(this, "explosion scene 2", [&] { blasts[1]->SetActive(false); });
    step_(this, "explosion scene 3", [&] { blasts[2]->SetActive(true); });
    co_await engine::WaitForSeconds{4};
    step_(this, "explosion scene 3", [&] { blasts[2]->SetActive(false); });
    // The win flag must be set before this point; the final point does so before calling Blast.
    if (GameManager::Instance().win) GamePlayScript::Static->LevelWin();
    else GamePlayScript::Static->LevelFail();
}

// ---------------------------------------------------------------- RandomBlast

void RandomBlast::Describe(engine::Describer<RandomBlast>& d) {
    d.Field("positions", &RandomBlast::positions).Field("blast", &RandomBlast::blast).Field("time", &RandomBlast::time);
}

void RandomBlast::Start() { StartCoroutine(Loop()); }

// Waits first, so nothing explodes at level start. Each round ends by starting a new coroutine,
// which reads time afresh. With no blast set, a round spawns nothing.
engine::Routine RandomBlast::Loop() {
    co_await engine::WaitForSeconds{time};
    step_(this, "an ambient explosion", [&] {
        if (positions.empty()) throw engine::MissingReference("no positions");
        rand = engine::Random::Range(0, positions.Length());
        if (blast)
            engine::GameObject::Instantiate(blast.get(), positions[rand]->transform()->position(), engine::math::identity);
    });
    StartCoroutine(Loop());
}

}  // namespace triad
