// The frame loop: hook order, objects changed mid-frame, destroys, time scale, routines,
// deferred calls, missing references, scene switches and background loads.

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

// Namespace-scope, so it outlives each fixture and its Runtime: a hook that runs while the Runtime
// is being destroyed still has somewhere to write. SetUp clears such leftovers before the next
// test.
std::vector<std::string> journal;

// Reads the object's name at the moment of the call, so the component must still have its
// GameObject. The OnDestroy lines in the tests rely on this holding during destruction too.
void Note(const Component* c, const std::string& what) { journal.push_back(c->gameObject()->name() + "." + what); }

class Recorder : public MonoBehaviour {
    TRIAD_COMPONENT(Recorder, MonoBehaviour)

public:
    // Gives the strings "Ping" and "Count" their methods. Invoke, InvokeRepeating and SendMessage
    // in the tests below use these exact names, so a rename here must be followed there.
    static void Describe(Describer<Recorder>& d) { d.Op("Ping", &Recorder::Ping).Op("Count", &Recorder::Count); }
    void Awake() override { Note(this, "Awake"); }
    void OnEnable() override { Note(this, "OnEnable"); }
    void Start() override { Note(this, "Start"); }
    void FixedUpdate() override {
        // Off unless a test asks for it, because the number of fixed steps in a frame varies with
        // the time left over from earlier frames and would disturb exact comparisons of the
        // journal.
        if (logFixed) Note(this, "FixedUpdate");
    }
    void Update() override {
        Note(this, "Update");
        if (onUpdate) {
            // The callback is moved to a local before it runs, so it fires for one Update, stays
            // alive during its own call and may install a successor. The explicit nullptr is
            // needed because a moved-from std::function has an unspecified state. As the field is
            // cleared before the call, a callback that throws is not run again either.
            auto fn = std::move(onUpdate);
            onUpdate = nullptr;
            fn(*this);
        }
    }
    void LateUpdate() override { Note(this, "LateUpdate"); }
    void OnDisable() override { Note(this, "OnDisable"); }
    void OnDestroy() override { Note(this, "OnDestroy"); }
    void OnApplicationQuit() override { Note(this, "OnApplicationQuit"); }
    void Ping() { Note(this, "Ping"); }
    void Count(int n) { Note(this, "Count" + std::to_string(n)); }

    bool logFixed = false;
    std::function<void(Recorder&)> onUpdate;
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        rt.NewEmptyScene();
    }

    // Returns the lines since the last Take and leaves the journal empty, so each comparison
    // covers just the steps between two calls.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    Runtime rt;
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleTest, OneFrameRunsThePhasesInOrder) {
    auto* a = GameObject::Create("A")->AddComponent<Recorder>();
    // On an active object AddComponent runs Awake and OnEnable at once. Start waits for the next
    // frame.
    EXPECT_EQ(Take(), (Lines{"A.Awake", "A.OnEnable"}));
    a->logFixed = true;
    a->Invoke("Ping", 0);
    // The recorder is passed as a parameter, not captured: parameters are copied into the
    // coroutine frame, while captures live in the lambda object, a temporary that is gone by the
    // time the routine resumes.
    a->StartCoroutine([](Recorder* r) -> Routine {
        co_await NextFrame{};
        Note(r, "routine");
        co_await WaitForEndOfFrame{};
        Note(r, "endOfFrame");
    }(a));
    rt.Frame();
    // 1/60 s holds no full 0.02 s fixed step on the first frame.
    EXPECT_EQ(Take(), (Lines{"A.Start", "A.Update", "A.Ping", "A.routine", "A.LateUpdate", "A.endOfFrame"}));
    // Two frames add up to 2/60 = 0.033 s, which holds one 0.02 s step, so a single FixedUpdate
    // appears ahead of Update. Start, the call with delay 0 and the routine are spent and do not
    // return.
    rt.Frame();
    EXPECT_EQ(Take(), (Lines{"A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrameBeforeItsUpdate) {
    auto* a = GameObject::Create("A")->AddComponent<Recorder>();
    rt.Frame();
    Take();
    a->onUpdate = [](Recorder&) { GameObject::Create("B")->AddComponent<Recorder>(); };
    rt.Frame();
    // B wakes inside A's Update but gets neither Start, Update nor LateUpdate in the frame that
    // created it.
    EXPECT_EQ(Take(), (Lines{"A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate"}));
    rt.Frame();
    Lines next = Take();
    // A line that is absent gives next.size(), the largest possible position, so a B.Start that
    // never came fails both checks below.
    auto pos = [&](const std::string& s) { return std::find(next.begin(), next.end(), s) - next.begin(); };
    EXPECT_LT(pos("B.Start"), pos("B.Update"));
    // Pending Starts run before the first Update of the frame, even that of the older object A.
    EXPECT_LT(pos("B.Start"), pos("A.Update"));
}

TEST_F(LifecycleTest, ActivationAndDeactivationMidFrame) {
    auto* a = GameObject::Create("A")->AddComponent<Recorder>();
    GameObject* b = GameObject::Create("B");
    // Must come before AddComponent: on an inactive object the new component's Awake is held back
    // until the first activation.
    b->SetActive(false);
    b->AddComponent<Recorder>();
    rt.Frame();
    EXPECT_EQ(Take(), (Lines{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
    a->onUpdate = [b](Recorder& self) {
        b->SetActive(true);
        self.gameObject()->SetActive(false);
    };
    rt.Frame();
    // SetActive works at once, inside A's Update. B wakes but waits a frame for Start, and A, now
    // disabled, loses the LateUpdate it would have had.
    EXPECT_EQ(Take(), (Lines{"A.Update", "B.Awake", "B.OnEnable", "A.OnDisable"}));
    rt.Frame();
    EXPECT_EQ(Take(), (Lines{"B.Start", "B.Update", "B.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAfterTheUpdatesAndLeavesReferencesMissing) {
    auto* a = GameObject::Create("A")->AddComponent<Recorder>();
    GameObject* child = GameObject::Create("Child", a->transform());
    Ref<Recorder> ref = a;
    Ref<GameObject> childRef = child;
    rt.Frame();
    Take();
    a->onUpdate = [](Recorder& self) {
        // Destroy just schedules the end. The object stays usable for the rest of the callback and
        // still gets its LateUpdate, then OnDisable and OnDestroy follow in the same frame.
        Object::Destroy(self.gameObject());
        Note(&self, "still here");
    };
    rt.Frame();
    EXPECT_EQ(Take(), (Lines{"A.Update", "A.still here", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_FALSE(ref);
    // The child was never destroyed by name; it goes with its parent.
    EXPECT_FALSE(childRef);
    EXPECT_EQ(ref.get(), nullptr);
    // get() answers a missing reference with nullptr, whereas the arrow operator throws, so
    // callers who want to test first must use get() or the bool conversion.
    EXPECT_THROW(ref->Ping(), MissingReference);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameTimeAndNeverWokenObjectsGetNoOnDestroy) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Recorder>();
    GameObject* sleeper = GameObject::Create("Sleeper");
    sleeper->SetActive(false);
    sleeper->AddComponent<Recorder>();
    Object::Destroy(a, 0.5f);
    Object::Destroy(sleeper);
    // One frame is about 0.017 s, well short of the 0.5 s delay. The 0.6 s run that follows
    // carries the clock past it.
    rt.RunFrames(1);
    EXPECT_TRUE(Ref<GameObject>(a));
    rt.RunFor(0.6);
    Lines lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.OnDestroy"), 1);
    // The sleeper was inactive from before its component was added, so Awake never ran, and a
    // component without Awake gets no OnDestroy.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sleeper.OnDestroy"), 0);
}

TEST_F(LifecycleTest, TimeScaleZeroHoldsGameWaitsAndFixedStepsButNotRealWaits) {
    auto* a = GameObject::Create("A")->AddComponent<Recorder>();
    a->logFixed = true;
    a->StartCoroutine([](Recorder* r) -> Routine {
        co_await WaitForSeconds{0.1};
        Note(r, "game wait over");
    }(a));
    a->StartCoroutine([](Recorder* r) -> Routine {
        co_await WaitForSecondsRealtime{0.1};
        Note(r, "real wait over");
    }(a));
    a->Invoke("Ping", 0.05f);
    // Set after the waits were scheduled, so this also shows that pending waits follow a later
    // change of scale instead of keeping a deadline fixed at the start.
    Time::timeScale = 0;
    rt.RunFor(1.0);
    Lines lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.real wait over"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.game wait over"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.Ping"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.FixedUpdate"), 0);
    EXPECT_EQ(Time::deltaTime(), 0.f);
    EXPECT_GT(Time::unscaledDeltaTime(), 0.f);
    // timeScale is static. The checks above are EXPECT, not ASSERT, so a failed one still reaches
    // this reset.
    Time::timeScale = 1;
    // 0.2 s of game time covers both the 0.1 s wait and the 0.05 s call: time at scale zero
    // postponed them and did not drop them.
    rt.RunFor(0.2);
    lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.game wait over"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.Ping"), 1);
}

TEST_F(LifecycleTest, FixedStepsFollowGameTimeWithCappedCatchUp) {
    auto* a = GameObject::Create("A")->AddComponent<Recorder>();
    a->logFixed = true;
    rt.RunFor(1.0);
    Lines lines = Take();
    // 1.0 / 0.02 gives 50 steps. The tolerance of one allows for rounding and for a remainder
    // still waiting at the end.
    EXPECT_NEAR(double(std::count(lines.begin(), lines.end(), "A.FixedUpdate")), 50.0, 1.0);
    rt.Frame(5.0);  // a long hitch: at most 1/3 s of game time is caught up
    lines = Take();
    // 1/3 s holds 16.7 steps. With a remainder of less than one step carried over from before, the
    // total stays under 17.7, hence 17 at most.
    EXPECT_LE(std::count(lines.begin(), lines.end(), "A.FixedUpdate"), 17);
}

TEST_F(LifecycleTest, RoutinesStopOnDeactivationAndStopAllCoroutines) {
    auto* a = GameObject::Create("A")->AddComponent<Recorder>();
    auto ticker = [](Recorder* r) -> Routine {
        while (true) {
            Note(r, "tick");
            co_await NextFrame{};
        }
    };
    a->StartCoroutine(ticker(a));
    rt.RunFrames(2);
    a->gameObject()->SetActive(false);
    // Reactivation must not bring the stopped routine back. The Take below drops the ticks and
    // enable lines logged so far, so any later tick would come from a revived routine.
    a->gameObject()->SetActive(true);
    Take();
    rt.RunFrames(3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A.tick"), 0);
    a->StartCoroutine(ticker(a));
    a->StopAllCoroutines();
    // Drops a tick that starting the routine may already have logged, as the body notes one before
    // its first wait.
    Take();
    rt.RunFrames(2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A.tick"), 0);
}

TEST_F(LifecycleTest, DeferredCallsByName) {
    auto* a = GameObject::Create("A")->AddComponent<Recorder>();
    a->InvokeRepeating("Ping", 0.1f, 0.2f);
    a->Invoke("Ping", 0.15f);
    rt.RunFor(0.55);  // repeating at 0.1, 0.3, 0.5; once at 0.15
    Lines lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.Ping"), 4);
    // The single call has fired, but the repeating one is still due at 0.7 s, so the name counts
    // as pending until it is cancelled.
    EXPECT_TRUE(a->IsInvoking("Ping"));
    a->CancelInvoke("Ping");
    EXPECT_FALSE(a->IsInvoking());
    rt.RunFor(0.5);
    lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.Ping"), 0);

    Log::Capture cap;
    // An unknown name does not throw at the caller. It ends up as a log line that contains the
    // name.
    a->Invoke("NoSuchThing", 0);
    rt.Frame();
    EXPECT_TRUE(cap.Contains("NoSuchThing"));
    a->gameObject()->SendMessage("Count", 3);
    // SendMessage runs the method at once, with no frame in between, and passes the number
    // through. The frame above has already filled the journal, so back() has an element to return.
    EXPECT_EQ(Take().back(), "A.Count3");
}

TEST_F(LifecycleTest, MissingReferenceInAHookIsReportedOnceAndTheLoopGoesOn) {
    auto* a = GameObject::Create("A")->AddComponent<Recorder>();
    Ref<GameObject> gone = GameObject::Create("Gone");
    Object::Destroy(gone.get());
    rt.Frame();
    Log::Capture cap;
    for (int i = 0; i < 3; ++i) {
        // Set again on each turn because Recorder uses a callback once. All three frames throw
        // MissingReference from the same hook, yet one error is logged, and it names the object's
        // path.
        a->onUpdate = [&](Recorder&) { gone->SetActive(true); };
        rt.Frame();
    }
    EXPECT_EQ(cap.errors.size(), 1u);
    EXPECT_TRUE(cap.Contains("/A"));
    Take();
    rt.Frame();
    // The throwing component was neither disabled nor removed: with no callback left it runs its
    // normal hooks again.
    EXPECT_EQ(Take(), (Lines{"A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, ApplicationQuitReachesEveryLiveComponentOnce) {
    GameObject::Create("A")->AddComponent<Recorder>();
    rt.Frame();
    Take();
    rt.Quit();
    rt.Quit();
    EXPECT_EQ(Take(), (Lines{"A.OnApplicationQuit"}));
}

TEST_F(LifecycleTest, TagsAreIndexedAndFollowChangesAndDestroys) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    a->SetTag("Enemy");
    b->SetTag("Enemy");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy").size(), 2u);
    b->SetActive(false);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), std::vector<GameObject*>{a});
    a->SetTag("Player");
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    // B still carries the tag but is inactive, so the lookup skips it, and A has moved to its new
    // tag.
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), nullptr);
    Object::Destroy(a);
    rt.Frame();
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
}

// ---- scenes ----

/// Scenes built in code: each name makes one root object with a Recorder, in `steps` slices.
class CodeScenes : public SceneSource {
public:
    class Builder : public SceneBuilder {
    public:
        // Keeps a reference to the scene, which must therefore outlive the builder.
        Builder(Scene& s, std::string name, int steps) : scene_(s), name_(std::move(name)), steps_(steps) {}
        float Step() override {
            // The root appears in the last slice alone. The equality test also keeps a further
            // Step from making a second one.
            if (++done_ == steps_) GameObject::CreateIn(scene_, name_ + "Root")->AddComponent<Recorder>();
            return float(done_) / float(steps_);
        }

    private:
        Scene& scene_;
        std::string name_;
        int steps_, done_ = 0;
    };
    std::unique_ptr<SceneBuilder> Open(const std::string& name, Scene& target) override {
        // Names the scene before anything is built in it; the tests compare this name once the
        // scene is active.
        target.SetSource(name, "");
        return std::make_unique<Builder>(target, name, 4);
    }
};

TEST_F(LifecycleTest, SceneSwitchKeepsPersistentObjectsAndWakesTheNewScene) {
    rt.SetSceneSource(std::make_unique<CodeScenes>());
    rt.LoadSceneNow("0_MainMenu");
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Recorder>();
    Object::DontDestroyOnLoad(keeper);
    Ref<GameObject> oldRoot = GameObject::Find("0_MainMenuRoot");
    rt.Frame();
    Take();
    // Chosen by build index here: 1 stands for "1_ModeSelection", as the checks after the switch
    // show.
    SceneManager::LoadScene(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "0_MainMenu");  // switches at the end of the frame
    rt.Frame();
    Lines lines = Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0_MainMenuRoot.OnDestroy"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1_ModeSelectionRoot.Awake"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Keeper.OnDestroy"), lines.end());
    EXPECT_FALSE(oldRoot);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "1_ModeSelection");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
}

TEST_F(LifecycleTest, BackgroundLoadReportsProgressThenSwitches) {
    rt.SetSceneSource(std::make_unique<CodeScenes>());
    rt.LoadSceneNow("0_MainMenu");
    auto op = SceneManager::LoadSceneAsync("TankMode");
    std::vector<float> seen;
    // The limit of 20 frames turns a load that never finishes into a failed ASSERT instead of a
    // hang.
    while (!op->isDone() && seen.size() < 20) {
        rt.Frame();
        seen.push_back(op->progress());
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.size(), 2u);
    // The second to last reading comes after three of the four slices: 0.75 scaled by 0.9 is
    // 0.675. The last slice and the switch then share one frame.
    EXPECT_FLOAT_EQ(seen[seen.size() - 2], 0.9f * 0.75f);
    EXPECT_LE(seen[seen.size() - 2] + 0.1f, 1.f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "TankMode");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 5);
}

}  // namespace

// Debug and sanitizer builds check every transform after each physics step: one that is no
// longer finite is reported once, naming the object.
TEST_F(LifecycleTest, ATransformThatIsNoLongerFiniteIsReportedOnceInDebugBuilds) {
    GameObject* lid = GameObject::Create("Lid");
    lid->transform()->SetParent(GameObject::Create("Crate")->transform());
    lid->transform()->SetLocalPosition({0, std::numeric_limits<float>::quiet_NaN(), 0});
    Log::Capture log;
    // Half a second holds about 25 fixed steps, so the broken transform is met many times but may
    // be reported once.
    rt.RunFor(0.5);
#ifdef NDEBUG
    EXPECT_TRUE(log.errors.empty());
#else
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("transform of /Crate/Lid is not finite"), std::string::npos) << log.errors[0];
#endif
}
