#pragma once
// The frame loop. One Runtime exists at a time; it owns every scene object and runs the frame:
//   1. input and SDK events (subsystems' BeginFrame)
//   2. OnFirstFrame of components that became active and enabled since the last frame
//   3. physics steps of 0.02 s game time: OnPhysicsStep, then the subsystems' FixedStep (physics
//      and its contact callbacks)
//   4. OnFrame, then the subsystems' Advance (tweens)
//   5. deferred calls and routines whose wait is over; delayed destroys fall due
//   6. subsystems' Animate (animation, then the IK pass)
//   7. OnLateFrame; destroys take effect; subsystems' Render; OnLabels
//   8. end-of-frame waits resume; scene loads take effect

#include <any>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <deque>
#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

/// A service run by the frame loop at fixed points (physics, audio, input, rendering...).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual const char* name() const = 0;
    /// Phase 1: poll input, deliver queued SDK events.
    virtual void BeginFrame() {}
    /// Phase 3, once per fixed step after every OnPhysicsStep.
    virtual void FixedStep(float dt) {}
    /// Phase 4, right after every component's OnFrame (tweens run here).
    virtual void Advance(float dt) {}
    /// Phase 6: animation update and IK pass.
    virtual void Animate(float dt) {}
    /// Phase 7, after OnLateFrame and destroys.
    virtual void Render() {}
    /// A scene's objects are built and it is the active scene; its objects wake right after.
    virtual void SceneReady(Scene& scene) {}
    /// A scene became active and its objects are awake.
    virtual void SceneActivated(Scene& scene) {}
    /// A scene is about to be torn down.
    virtual void SceneUnloading(Scene& scene) {}
};

/// Builds a scene's objects from its source, a slice at a time.
class SceneBuilder {
public:
    virtual ~SceneBuilder() = default;
    /// Does some work; returns the fraction done, 0..1. Throws DataError on bad data.
    virtual float Step() = 0;
};

/// Finds scenes by build-list name or path and makes builders for them.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    /// A builder filling `target` (whose name and path it sets). Throws DataError when the scene
    /// cannot be found or read.
    virtual std::unique_ptr<SceneBuilder> Open(const std::string& nameOrPath, Scene& target) = 0;
};

struct RuntimeConfig {
    /// Scene names by build index.
    std::vector<std::string> buildList{"0_MainMenu", "1_ModeSelection", "2_LevelSelection",
                                       "SniperMode", "InfantoryMode",   "TankMode"};
    /// Frame time of the deterministic clock (headless and tests).
    double fixedFrameTime = 1.0 / 60.0;
    bool headless = true;
};

/// A read-only view of the enabled components of one type, in no particular order (a removal
/// moves the last one into the gap). Valid until a component of that type is enabled or
/// disabled; copy it (ToVector) to walk it while hooks run.
template <typename T>
class EnabledList {
public:
    using Items = std::vector<Component*>;
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;
        iterator() = default;
        explicit iterator(Items::const_iterator it) : it_(it) {}
        T* operator*() const { return static_cast<T*>(*it_); }
        iterator& operator++() {
            ++it_;
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++it_;
            return was;
        }
        bool operator==(const iterator&) const = default;

    private:
        Items::const_iterator it_;
    };
    /// An empty list.
    EnabledList() : items_(&Empty()) {}
    explicit EnabledList(const Items* items) : items_(items) {}
    static const Items& Empty() {
        static const Items none;
        return none;
    }
    iterator begin() const { return iterator(items_->begin()); }
    iterator end() const { return iterator(items_->end()); }
    std::size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    T* operator[](std::size_t i) const { return static_cast<T*>((*items_)[i]); }
    std::vector<T*> ToVector() const {
        std::vector<T*> out;
        out.reserve(size());
        for (T* c : *this) out.push_back(c);
        return out;
    }

private:
    const Items* items_;
};

namespace detail {
std::size_t NextStateSlot();
/// A small number per state type, so a run finds its state without a map.
template <typename T>
std::size_t StateSlot() {
    static const std::size_t slot = NextStateSlot();
    return slot;
}
}  // namespace detail

class Runtime {
public:
    explicit Runtime(RuntimeConfig config = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The running instance. Without one it prints what was asked and aborts, in every build:
    /// engine state belongs to a run, and code that runs outside one is a bug.
    static Runtime& Get();
    static bool Exists();

    /// State of a static interface or a subsystem that belongs to this run (input, the physics
    /// layer matrix...): made with its defaults on first use, destroyed with the run, so each
    /// run starts from nothing. T must be default-constructible.
    template <typename T>
    T& State() {
        const std::size_t slot = detail::StateSlot<T>();
        if (slot >= states_.size()) states_.resize(slot + 1);
        if (!states_[slot]) states_[slot] = std::make_shared<T>();
        return *static_cast<T*>(states_[slot].get());
    }
    /// Registers a reset of a module's settable statics (audio pause, gravity...) that runs at the
    /// start of every run, before anything of the run exists. Call it from a static initialiser.
    static bool AddRunDefaults(void (*reset)());

    /// The running instance's State<T>(), or nullptr when no run exists.
    template <typename T>
    static T* StateIfRunning() {
        return Exists() ? &Get().State<T>() : nullptr;
    }

    /// The active and enabled components of type T (T declares ListedWhileEnabled; see
    /// TypeInfo::listedAs). Kept up to date by the lifecycle itself, so no component lists
    /// itself. Empty when no run exists.
    template <typename T>
    static EnabledList<T> Enabled() {
        if (!Exists()) return {};
        auto& sets = Get().enabled_;
        auto it = sets.find(std::type_index(typeid(T)));
        return it == sets.end() ? EnabledList<T>() : EnabledList<T>(&it->second);
    }

    /// The run's one report-once table: true the first time `key` is seen in this run, false
    /// after. Keys name what is reported and where ("Input:axis:Jump").
    bool FirstReport(std::string_view key);
    /// Logs `text` as an error the first time `key` is seen in this run (every time when no run
    /// exists).
    static void ErrorOnce(std::string_view key, std::string_view text);

    /// Called when a scene load asked for during play (Scenes.LoadScene, async or not)
    /// fails on bad data; the active scene stays. Unset: the DataError leaves Frame(), which ends
    /// a headless run with exit code 2. The window sets it to show the error and play on.
    void SetSceneLoadFailed(std::function<void(const std::string& scene, const DataError& error)> handler) {
        sceneLoadFailed_ = std::move(handler);
    }

    const RuntimeConfig& config() const { return config_; }

    /// Adds a service; they run in the order added. The runtime owns it.
    template <typename T>
    T* AddSubsystem(std::unique_ptr<T> s) {
        T* raw = s.get();
        subsystems_.push_back(std::move(s));
        return raw;
    }
    template <typename T>
    T* GetSubsystem() const {
        for (auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    void SetSceneSource(std::unique_ptr<SceneSource> source) { source_ = std::move(source); }
    /// Loads a scene now, replacing the active one (start-up and tests). Throws DataError.
    void LoadSceneNow(const std::string& nameOrPath);
    /// An empty active scene (for tests that build objects in code).
    Scene& NewEmptyScene(const std::string& name = "Test");

    /// Runs one frame. `realDelta` < 0 uses the deterministic frame time.
    void Frame(double realDelta = -1);
    /// Runs frames until `seconds` of real time have passed.
    void RunFor(double seconds);
    void RunFrames(int frames);

    /// Runs OnQuit on every live component (once).
    void Quit();
    /// Runs OnFocusChanged on every live component when the focus changes (the window, or a
    /// script standing in for it).
    void SetFocused(bool focused);
    bool focused() const { return focused_; }
    /// Another full-screen view covers the game (an ad), as a phone pauses an app under one: while
    /// set, the game clock stands (as at time scale 0), every sound is held and the game reads no
    /// input. Clock::scale and the global audio pause keep the game's own values, so whatever
    /// the game had (a pause popup's 0, a scene's 1) applies again when it ends.
    void SetInterrupted(bool interrupted) { interrupted_ = interrupted; }
    bool interrupted() const { return interrupted_; }
    /// The time scale the clock runs at now: 0 while interrupted, else Clock::scale (not below 0).
    float effectiveTimeScale() const;

    /// Calls `fn` for a component hook, in three tiers:
    ///  - a missing reference (MissingReference) or bad data (DataError) thrown inside is logged
    ///    once per component, hook and message, and the step is skipped: the game goes on;
    ///  - anything else is a bug in the program: it is logged as a bug naming the component, the
    ///    hook and the exception, and the component is switched off so the fault does not repeat
    ///    every frame (test runs fail on that line, see tests/support).
    template <typename F>
    void Guard(Component* c, const char* hook, F&& fn) {
        try {
            fn();
        } catch (const MissingReference& e) {
            reportOnce(c, hook, e.what());
        } catch (const DataError& e) {
            reportOnce(c, hook, e.what());
        } catch (const std::exception& e) {
            reportBug(c, hook, e.what());
        } catch (...) {
            reportBug(c, hook, "an exception that is not a std::exception");
        }
    }

    // --- used by SceneObject, Component, Behaviour, Scenes (not by game code) ---
    SceneObject* NewObject(std::string name, Scene* scene, bool isTemplate);
    void ComponentAdded(Component* c);
    void SetComponentEnabled(Component* c, bool on);
    void ObjectActivated(SceneObject* go);
    void ObjectDeactivated(SceneObject* go);
    void QueueDestroy(Object* obj, float delay);
    void MakePersistent(SceneObject* root);
    void TagChanged(SceneObject* go, const std::string& oldTag);
    void RemoveRoot(SceneObject* go);
    void AddRoot(SceneObject* go, Scene* scene);
    const std::vector<SceneObject*>& Tagged(std::string_view tag) const;
    std::vector<Scene*> LoadedScenes() const;
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }

    void RequestLoad(const std::string& nameOrPath, std::shared_ptr<SceneLoad> async);
    std::string SceneNameForIndex(int index) const;

    uint64_t StartRoutine(Behaviour* owner, Routine::Handle h, uint64_t parent = 0);
    void StopRoutine(Behaviour* owner, uint64_t id);
    void StopRoutines(const Component* owner);
    void AddCall(Behaviour* owner, std::string op, double delay, double period);
    void CancelCalls(const Component* owner, std::string_view op = {});
    bool HasCall(const Component* owner, std::string_view op = {}) const;
    /// The routine being resumed (its id), for nested routines.
    uint64_t currentRoutine() const { return currentRoutine_; }

    // Clocks (Clock reads these).
    double time() const { return time_; }
    double fixedTime() const { return fixedTime_; }
    double realTime() const { return realTime_; }
    float frameTime() const { return inFixed_ ? Clock::stepTime : frameTime_; }
    float realFrameTime() const { return realFrameTime_; }
    float smoothFrameTime() const { return smoothFrameTime_; }
    long frameCount() const { return frame_; }
    bool inFixedStep() const { return inFixed_; }

private:
    struct RoutineEntry {
        uint64_t id;
        ObjectId owner;
        Routine::Handle handle;
        uint64_t parent;  // routine waiting for this one, 0 if none
        long resumedFrame = 0;
        bool dead = false;
    };
    struct CallEntry {
        ObjectId owner;
        std::string op;
        double due;
        double period;  // < 0: once
        bool dead = false;
    };
    struct PendingLoad {
        std::string name;
        std::shared_ptr<SceneLoad> async;
        std::unique_ptr<Scene> scene;
        std::unique_ptr<SceneBuilder> builder;
    };

    void reportOnce(Component* c, const char* hook, const char* what);
    void reportBug(Component* c, const char* hook, const char* what);
    void listEnabled(Component* c);
    void unlistEnabled(Component* c);
    void runStarts();
    void runFixedSteps();
    /// Debug and sanitizer builds: reports (once per object) a transform that is no longer finite.
    void checkTransformsFinite();
    template <typename F>
    void forEachUpdatable(const char* hook, F&& fn);
    void compactUpdateList();
    void runCalls();
    void runRoutines(bool endOfFrame);
    bool resumeRoutine(RoutineEntry& e);
    void sweepRoutines();
    void flushDestroys();
    void destroyObjectTree(SceneObject* go);
    void destroyComponent(Component* c);
    void freeObject(SceneObject* go);
    void processLoads(bool allAtOnce);
    void switchTo(PendingLoad& load);
    void activateComponent(Component* c);
    void deactivateComponent(Component* c);
    RoutineEntry* findRoutine(uint64_t id);
    void unloadActive();
    void discardPendingLoad();
    void addToUpdateList(Component* c);
    void removeFromUpdateList(Component* c);

    RuntimeConfig config_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::unique_ptr<SceneSource> source_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    /// Objects per tag, in tagging order. A removal leaves a hole that the next read closes up.
    struct TagList {
        std::vector<SceneObject*> objects;
        std::size_t holes = 0;
    };
    mutable std::unordered_map<std::string, TagList> tags_;
    void untag(SceneObject* go, const std::string& tag);

    std::vector<Component*> updateList_;
    bool updateListHoles_ = false;
    std::vector<Ref<Component>> startQueue_;

    std::deque<RoutineEntry> routines_;  // deque: entries stay put while routines start routines
    uint64_t nextRoutine_ = 1;
    uint64_t currentRoutine_ = 0;
    std::vector<CallEntry> calls_;

    std::vector<ObjectId> destroyQueue_;
    std::vector<std::pair<ObjectId, double>> delayedDestroys_;

    std::unique_ptr<PendingLoad> pendingLoad_;
    std::function<void(const std::string&, const DataError&)> sceneLoadFailed_;
    std::string lastLoadName_;                  ///< the scene the last load was building
    std::unordered_set<std::string> reported_;  ///< the report-once table
    std::unordered_map<std::type_index, std::vector<Component*>> enabled_;
    std::vector<std::shared_ptr<void>> states_;  ///< by detail::StateSlot

    double time_ = 0, fixedTime_ = 0, realTime_ = 0, accumulator_ = 0;
    double clockBase_ = 0;  ///< real time when the deterministic clock last took over
    long clockFrames_ = 0;  ///< deterministic frames since then
    float frameTime_ = 0, realFrameTime_ = 0;
    float smoothFrameTime_ = 0;  ///< frameTime_ eased over recent frames
    long frame_ = 0;
    bool inFixed_ = false;
    bool quitDone_ = false;
    bool focused_ = true;
    bool interrupted_ = false;
    int walkDepth_ = 0;
};

template <typename F>
void Behaviour::Step(const char* what, F&& fn) {
    Runtime::Get().Guard(this, what, std::forward<F>(fn));
}

}  // namespace engine
