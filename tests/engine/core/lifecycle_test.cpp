// The frame loop: hook order, objects changed mid-frame, destroys, time scale, routines,
// deferred calls, missing references, scene switches and background loads.

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

// The hooks of each Recorder append here as "object.hook", and the tests compare the order of
// those lines. It is a global rather than part of the fixture, so it outlives a test and has to be
// emptied between them.
std::vector<std::string> journal;

// Reads the object's name at the moment of the call, so the component must still be attached to
// its object; the OnRemoved hook relies on that too.
void Note(const Component* c, const std::string& what) { journal.push_back(c->sceneObject()->name() + "." + what); }

class Recorder : public Behaviour {
    TRIAD_COMPONENT(Recorder, Behaviour)

public:
    // Makes Ping and Count callable by string: CallLater, CallEvery and Send name them that way in
    // the tests below.
    static void Describe(Describer<Recorder>& d) { d.Op("Ping", &Recorder::Ping).Op("Count", &Recorder::Count); }
    void OnCreate() override { Note(this, "OnCreate"); }
    void OnEnabled() override { Note(this, "OnEnabled"); }
    void OnFirstFrame() override { Note(this, "OnFirstFrame"); }
    void OnPhysicsStep() override {
        // Off unless asked for, because the number of physics steps depends on the frame time and
        // would disturb tests that compare whole frames line by line.
        if (logFixed) Note(this, "OnPhysicsStep");
    }
    void OnFrame() override {
        Note(this, "OnFrame");
        if (onUpdate) {
            // Taken out of the member before it runs, so the action happens in one frame only and
            // may set a new onUpdate from inside without it being wiped afterwards.
            auto fn = std::move(onUpdate);
            // A moved-from std::function holds an unspecified value, so it is emptied explicitly;
            // the check above would otherwise mean nothing on the next frame.
            onUpdate = nullptr;
            fn(*this);
        }
    }
    void OnLateFrame() override { Note(this, "OnLateFrame"); }
    void OnDisabled() override { Note(this, "OnDisabled"); }
    void OnRemoved() override { Note(this, "OnRemoved"); }
    void OnQuit() override { Note(this, "OnQuit"); }
    void Ping() { Note(this, "Ping"); }
    void Count(int n) { Note(this, "Count" + std::to_string(n)); }

    bool logFixed = false;
    std::function<void(Recorder&)> onUpdate;
};

/// Switches an object on from its first frame (a level controller).
class Waker : public Recorder {
    TRIAD_COMPONENT(Waker, Recorder)

public:
    static void Describe(Describer<Waker>&) {}
    void OnFirstFrame() override {
        // The base hook comes first so that the controller's own line stands before anything the
        // woken object notes.
        Recorder::OnFirstFrame();
        if (wakes) wakes->Activate(true);
    }
    // Not owned; null means there is nothing to wake.
    SceneObject* wakes = nullptr;
};

// gtest builds a new fixture for each test, so each one gets its own Runtime. Tests drive it by
// hand with Frame, RunFrames or RunFor, and nothing moves forward between those calls.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops whatever an earlier test left behind, including lines noted while its Runtime was
        // being destroyed.
        journal.clear();
        rt.NewEmptyScene();
    }

    // Hands over the lines since the last call and leaves the journal empty, so each check sees
    // only what happened after the previous one. Calling it without using the result discards the
    // setup's lines.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    Runtime rt;
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleTest, OneFrameRunsThePhasesInOrder) {
    auto* a = SceneObject::Create("A")->Add<Recorder>();
    EXPECT_EQ(Take(), (Lines{"A.OnCreate", "A.OnEnabled"}));
    a->logFixed = true;
    // A delay of 0 does not mean at once: the call waits for the next frame and comes after
    // OnFrame, before the routines.
    a->CallLater("Ping", 0);
    // The recorder is passed as a parameter, not captured. Parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, a temporary that is gone by the
    // time the routine resumes.
    a->StartSequence([](Recorder* r) -> Routine {
        co_await NextFrame{};
        Note(r, "routine");
        co_await EndOfFrame{};
        Note(r, "endOfFrame");
    }(a));
    rt.Frame();
    // 1/60 s holds no full 0.02 s fixed step on the first frame.
    EXPECT_EQ(Take(), (Lines{"A.OnFirstFrame", "A.OnFrame", "A.Ping", "A.routine", "A.OnLateFrame", "A.endOfFrame"}));
    // Two frames make about 0.033 s, so one 0.02 s step fits now and about 0.013 s is carried
    // over. The first frame hook, the call and the routine are used up and do not show again.
    rt.Frame();
    EXPECT_EQ(Take(), (Lines{"A.OnPhysicsStep", "A.OnFrame", "A.OnLateFrame"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrameBeforeItsUpdate) {
    auto* a = SceneObject::Create("A")->Add<Recorder>();
    rt.Frame();
    Take();
    // B gets OnCreate and OnEnabled right inside Add, in the middle of A's OnFrame, but no frame
    // hooks until the next frame.
    a->onUpdate = [](Recorder&) { SceneObject::Create("B")->Add<Recorder>(); };
    rt.Frame();
    EXPECT_EQ(Take(), (Lines{"A.OnFrame", "B.OnCreate", "B.OnEnabled", "A.OnLateFrame"}));
    rt.Frame();
    Lines next = Take();
    auto pos = [&](const std::string& s) { return std::find(next.begin(), next.end(), s) - next.begin(); };
    EXPECT_LT(pos("B.OnFirstFrame"), pos("B.OnFrame"));
    // First frame hooks run ahead of the OnFrame of older objects too, so B is started before A
    // can reach it.
    EXPECT_LT(pos("B.OnFirstFrame"), pos("A.OnFrame"));
}

TEST_F(LifecycleTest, ObjectSwitchedOnInAFirstFrameHookStartsBeforeThatFramesPhysicsSteps) {
    // A level switched on by a controller's first frame: its parts take their first frame in a
    // pass of their own, before the frame's physics steps can report a trigger or a contact.
    SceneObject* level = SceneObject::Create("Level");
    // Switched off before the part is added, so that the part's OnCreate waits until the
    // controller wakes the level.
    level->Activate(false);
    SceneObject::Create("Part", level->transform())->Add<Recorder>()->logFixed = true;
    auto* controller = SceneObject::Create("Controller")->Add<Waker>();
    controller->logFixed = true;
    controller->wakes = level;
    Take();
    rt.Frame(0.05);  // long enough for two physics steps
    Lines got = Take();
    auto pos = [&](const std::string& s) { return std::find(got.begin(), got.end(), s) - got.begin(); };
    EXPECT_LT(pos("Controller.OnFirstFrame"), pos("Part.OnCreate"));
    EXPECT_LT(pos("Part.OnCreate"), pos("Part.OnFirstFrame"));
    EXPECT_LT(pos("Part.OnFirstFrame"), pos("Controller.OnPhysicsStep"));
    EXPECT_LT(pos("Part.OnFirstFrame"), pos("Part.OnPhysicsStep"));
    // pos gives the size of the list for a line that is not there, which would satisfy the checks
    // above. This one proves that the part's step was logged, and through the chain its earlier
    // hooks as well.
    EXPECT_LT(pos("Part.OnPhysicsStep"), std::ptrdiff_t(got.size()));
}

TEST_F(LifecycleTest, ActivationAndDeactivationMidFrame) {
    auto* a = SceneObject::Create("A")->Add<Recorder>();
    SceneObject* b = SceneObject::Create("B");
    b->Activate(false);
    b->Add<Recorder>();
    rt.Frame();
    EXPECT_EQ(Take(), (Lines{"A.OnCreate", "A.OnEnabled", "A.OnFirstFrame", "A.OnFrame", "A.OnLateFrame"}));
    a->onUpdate = [b](Recorder& self) {
        b->Activate(true);
        // A switches itself off inside its own OnFrame: OnDisabled follows at once and its
        // OnLateFrame is dropped for this frame. B, woken just before, gets no OnLateFrame either
        // until it has had its first frame.
        self.sceneObject()->Activate(false);
    };
    rt.Frame();
    EXPECT_EQ(Take(), (Lines{"A.OnFrame", "B.OnCreate", "B.OnEnabled", "A.OnDisabled"}));
    rt.Frame();
    EXPECT_EQ(Take(), (Lines{"B.OnFirstFrame", "B.OnFrame", "B.OnLateFrame"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAfterTheUpdatesAndLeavesReferencesMissing) {
    auto* a = SceneObject::Create("A")->Add<Recorder>();
    SceneObject* child = SceneObject::Create("Child", a->transform());
    Ref<Recorder> ref = a;
    Ref<SceneObject> childRef = child;
    rt.Frame();
    Take();
    a->onUpdate = [](Recorder& self) {
        Object::Destroy(self.sceneObject());
        // The object stays usable after Destroy for the rest of the frame: it still gets
        // OnLateFrame, and only then OnDisabled and OnRemoved.
        Note(&self, "still here");
    };
    rt.Frame();
    EXPECT_EQ(Take(), (Lines{"A.OnFrame", "A.still here", "A.OnLateFrame", "A.OnDisabled", "A.OnRemoved"}));
    EXPECT_FALSE(ref);
    // The child was never destroyed by name; it goes with its parent. A Ref to a destroyed object
    // tests false and get() gives null, while using it through the arrow throws.
    EXPECT_FALSE(childRef);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_THROW(ref->Ping(), MissingReference);
    EXPECT_EQ(SceneObject::Find("A"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameTimeAndNeverWokenObjectsGetNoOnDestroy) {
    SceneObject* a = SceneObject::Create("A");
    a->Add<Recorder>();
    SceneObject* sleeper = SceneObject::Create("Sleeper");
    sleeper->Activate(false);
    sleeper->Add<Recorder>();
    Object::Destroy(a, 0.5f);
    // Its object was off before the Recorder was added, so OnCreate never ran and there is no
    // OnRemoved to match it.
    Object::Destroy(sleeper);
    rt.RunFrames(1);
    // One frame is far less than the 0.5 s delay, so the object is still alive here; the 0.6 s
    // that follow carry it past the delay.
    EXPECT_TRUE(Ref<SceneObject>(a));
    rt.RunFor(0.6);
    Lines lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.OnRemoved"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sleeper.OnRemoved"), 0);
}

TEST_F(LifecycleTest, TimeScaleZeroHoldsGameWaitsAndFixedStepsButNotRealWaits) {
    auto* a = SceneObject::Create("A")->Add<Recorder>();
    a->logFixed = true;
    a->StartSequence([](Recorder* r) -> Routine {
        co_await Wait{0.1};
        Note(r, "game wait over");
    }(a));
    a->StartSequence([](Recorder* r) -> Routine {
        co_await WaitReal{0.1};
        Note(r, "real wait over");
    }(a));
    a->CallLater("Ping", 0.05f);
    // Set after the waits and the call are scheduled, so this covers work already pending when
    // game time stops.
    Clock::scale = 0;
    rt.RunFor(1.0);
    Lines lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.real wait over"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.game wait over"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.Ping"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.OnPhysicsStep"), 0);
    EXPECT_EQ(Clock::frameTime(), 0.f);
    EXPECT_GT(Clock::realFrameTime(), 0.f);
    // The held waits are kept, not lost: 0.2 s of game time is enough for both the 0.1 s wait and
    // the 0.05 s call.
    Clock::scale = 1;
    rt.RunFor(0.2);
    lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.game wait over"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.Ping"), 1);
}

TEST_F(LifecycleTest, FixedStepsFollowGameTimeWithCappedCatchUp) {
    auto* a = SceneObject::Create("A")->Add<Recorder>();
    a->logFixed = true;
    rt.RunFor(1.0);
    Lines lines = Take();
    // 1 s divided by 0.02 s gives 50 steps; one more or less is allowed for how the frames' times
    // add up.
    EXPECT_NEAR(double(std::count(lines.begin(), lines.end(), "A.OnPhysicsStep")), 50.0, 1.0);
    rt.Frame(5.0);  // a long hitch: at most 1/3 s of game time is caught up
    lines = Take();
    // A third of a second holds 16 whole steps of 0.02 s, and time carried over from before can
    // make it 17. Without the cap, 5 s would bring about 250.
    EXPECT_LE(std::count(lines.begin(), lines.end(), "A.OnPhysicsStep"), 17);
}

TEST_F(LifecycleTest, RoutinesStopOnDeactivationAndStopAllCoroutines) {
    auto* a = SceneObject::Create("A")->Add<Recorder>();
    // Never returns by itself, so ticks end only when the engine stops the routine. It captures
    // nothing and takes the recorder as a parameter, which the coroutine keeps.
    auto ticker = [](Recorder* r) -> Routine {
        while (true) {
            Note(r, "tick");
            co_await NextFrame{};
        }
    };
    a->StartSequence(ticker(a));
    rt.RunFrames(2);
    a->sceneObject()->Activate(false);
    // Switching the object on again does not bring its routines back; they have to be started
    // anew.
    a->sceneObject()->Activate(true);
    Take();
    rt.RunFrames(3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A.tick"), 0);
    a->StartSequence(ticker(a));
    a->StopSequences();
    Take();
    rt.RunFrames(2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A.tick"), 0);
}

TEST_F(LifecycleTest, DeferredCallsByName) {
    auto* a = SceneObject::Create("A")->Add<Recorder>();
    a->CallEvery("Ping", 0.1f, 0.2f);
    a->CallLater("Ping", 0.15f);
    rt.RunFor(0.55);  // repeating at 0.1, 0.3, 0.5; once at 0.15
    Lines lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.Ping"), 4);
    // The single call has run by now, but the repeating one stays pending until it is cancelled.
    EXPECT_TRUE(a->HasCall("Ping"));
    a->CancelCalls("Ping");
    EXPECT_FALSE(a->HasCall());
    rt.RunFor(0.5);
    lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.Ping"), 0);

    Log::Capture cap;
    // A name that was never described is not fatal: it shows up as a log line naming it, which the
    // Capture lets the test read.
    a->CallLater("NoSuchThing", 0);
    rt.Frame();
    EXPECT_TRUE(cap.Contains("NoSuchThing"));
    // Send reaches the op at once with its argument, without a frame in between. Only the last
    // line is compared, as the frame above left its own hooks in the journal.
    a->sceneObject()->Send("Count", 3);
    EXPECT_EQ(Take().back(), "A.Count3");
}

TEST_F(LifecycleTest, MissingReferenceInAHookIsReportedOnceAndTheLoopGoesOn) {
    auto* a = SceneObject::Create("A")->Add<Recorder>();
    Ref<SceneObject> gone = SceneObject::Create("Gone");
    Object::Destroy(gone.get());
    // The destroy is carried out in this frame, so the reference is already missing when the hook
    // uses it.
    rt.Frame();
    Log::Capture cap;
    for (int i = 0; i < 3; ++i) {
        // Set anew each time because a Recorder runs its action once. The hook therefore fails in
        // three frames, yet one error line is expected.
        a->onUpdate = [&](Recorder&) { gone->Activate(true); };
        rt.Frame();
    }
    EXPECT_EQ(cap.errors.size(), 1u);
    EXPECT_TRUE(cap.Contains("/A"));
    Take();
    // The component was not switched off by the failures: with no action set, its hooks run as
    // usual.
    rt.Frame();
    EXPECT_EQ(Take(), (Lines{"A.OnFrame", "A.OnLateFrame"}));
}

TEST_F(LifecycleTest, ApplicationQuitReachesEveryLiveComponentOnce) {
    SceneObject::Create("A")->Add<Recorder>();
    rt.Frame();
    Take();
    rt.Quit();
    // The second call must not send the hook again.
    rt.Quit();
    EXPECT_EQ(Take(), (Lines{"A.OnQuit"}));
}

TEST_F(LifecycleTest, TagsAreIndexedAndFollowChangesAndDestroys) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    a->SetTag("Enemy");
    b->SetTag("Enemy");
    EXPECT_EQ(SceneObject::AllWithTag("Enemy").size(), 2u);
    b->Activate(false);
    // An inactive object is left out of tag lookups, so b is missing although its tag was not
    // changed.
    EXPECT_EQ(SceneObject::AllWithTag("Enemy"), std::vector<SceneObject*>{a});
    a->SetTag("Player");
    EXPECT_EQ(SceneObject::FindByTag("Player"), a);
    // No active object is left under the old tag: a has moved to the new one and b is switched
    // off.
    EXPECT_EQ(SceneObject::FindByTag("Enemy"), nullptr);
    Object::Destroy(a);
    rt.Frame();
    EXPECT_EQ(SceneObject::FindByTag("Player"), nullptr);
}

// ---- scenes ----

/// Scenes built in code: each name makes one root object with a Recorder, in `steps` slices.
class CodeScenes : public SceneSource {
public:
    class Builder : public SceneBuilder {
    public:
        Builder(Scene& s, std::string name, int steps) : scene_(s), name_(std::move(name)), steps_(steps) {}
        float Step() override {
            // The root appears only with the last slice, so a scene that is partly built has no
            // objects yet. CreateIn puts it in the scene being built, which need not be the active
            // one.
            if (++done_ == steps_) SceneObject::CreateIn(scene_, name_ + "Root")->Add<Recorder>();
            // The share done so far: with four steps 0.25, 0.5, 0.75 and then 1.
            return float(done_) / float(steps_);
        }

    private:
        // Not owned; the scene has to outlive the builder.
        Scene& scene_;
        std::string name_;
        int steps_, done_ = 0;
    };
    std::unique_ptr<SceneBuilder> Open(const std::string& name, Scene& target) override {
        target.SetSource(name, "");
        return std::make_unique<Builder>(target, name, 4);
    }
};

TEST_F(LifecycleTest, SceneSwitchKeepsPersistentObjectsAndWakesTheNewScene) {
    rt.SetSceneSource(std::make_unique<CodeScenes>());
    rt.LoadSceneNow("0_MainMenu");
    SceneObject* keeper = SceneObject::Create("Keeper");
    keeper->Add<Recorder>();
    // Without this the keeper would go with the scene it was made in.
    Object::KeepAcrossScenes(keeper);
    Ref<SceneObject> oldRoot = SceneObject::Find("0_MainMenuRoot");
    rt.Frame();
    Take();
    Scenes::Load(1);
    EXPECT_EQ(Scenes::Active().name(), "0_MainMenu");  // switches at the end of the frame
    rt.Frame();
    Lines lines = Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0_MainMenuRoot.OnRemoved"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1_ModeSelectionRoot.OnCreate"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Keeper.OnRemoved"), lines.end());
    EXPECT_FALSE(oldRoot);
    EXPECT_EQ(Scenes::Active().name(), "1_ModeSelection");
    EXPECT_EQ(Scenes::Active().buildIndex(), 1);
    EXPECT_NE(SceneObject::Find("Keeper"), nullptr);
}

TEST_F(LifecycleTest, BackgroundLoadReportsProgressThenSwitches) {
    rt.SetSceneSource(std::make_unique<CodeScenes>());
    rt.LoadSceneNow("0_MainMenu");
    auto op = Scenes::LoadInBackground("TankMode");
    std::vector<float> seen;
    // The limit of 20 frames ends the loop if the load never finishes, so the test fails instead
    // of hanging.
    while (!op->isDone() && seen.size() < 20) {
        rt.Frame();
        seen.push_back(op->progress());
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.size(), 2u);
    // The reading before the last comes after three of the four slices, and building counts for
    // nine tenths of the progress: 0.9 * 0.75 = 0.675. The last slice and the switch come together
    // in the final frame.
    EXPECT_FLOAT_EQ(seen[seen.size() - 2], 0.9f * 0.75f);
    EXPECT_LE(seen[seen.size() - 2] + 0.1f, 1.f);
    EXPECT_EQ(Scenes::Active().name(), "TankMode");
    EXPECT_EQ(Scenes::Active().buildIndex(), 5);
}

}  // namespace

// Debug and sanitizer builds check every transform after each physics step: one that is no
// longer finite is reported once, naming the object.
TEST_F(LifecycleTest, ATransformThatIsNoLongerFiniteIsReportedOnceInDebugBuilds) {
    SceneObject* lid = SceneObject::Create("Lid");
    // The parent gives the lid the path /Crate/Lid, which the report has to show.
    lid->transform()->SetParent(SceneObject::Create("Crate")->transform());
    // One NaN coordinate is enough to make the transform not finite.
    lid->transform()->SetLocalPosition({0, std::numeric_limits<float>::quiet_NaN(), 0});
    Log::Capture log;
    // Half a second holds about 25 physics steps, so the check meets the same bad transform many
    // times but may report it only once.
    rt.RunFor(0.5);
#ifdef NDEBUG
    // With NDEBUG defined nothing is reported, so the log stays empty.
    EXPECT_TRUE(log.errors.empty());
#else
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("transform of /Crate/Lid is not finite"), std::string::npos) << log.errors[0];
#endif
}
