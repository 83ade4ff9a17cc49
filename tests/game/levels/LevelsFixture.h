/*
 * Gives each test its own prefs folder and Runtime, then lets it assemble a HUD, a player and five
 * levels in stages. SetUp ends with an empty scene. BuildGameplay fills it but leaves the level
 * controller's object inactive, so a test can still write the mode, the progress and the player's
 * position before StartController wakes it. Scene objects are held as raw pointers the fixture
 * does not own, so a test that loads another scene must clear popups and levels before it builds
 * again.
 */
#pragma once
// A gameplay scene built in code for the level components: a fresh store and shared state, the
// gameplay controller with its popups, the fade, the level set-up with a player, and helpers to
// step the deterministic clock. The game's rules are installed into the shooter kit.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/input/Controls.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/flow/FadeScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/LevelHooks.h"
#include "game/flow/ProgressPrefs.h"
#include "game/levels/Game_Controller.h"
#include "game/levels/LevelsTypes.h"
#include "packages/adsdk/AdsSystem.h"
#include "packages/analytics/AnalyticsSdk.h"
#include "packages/shooter/Health.h"
#include "packages/shooter/ShooterHooks.h"

namespace levels_test {

namespace fs = std::filesystem;
using namespace engine;
using triad::GameManager;
using triad::GamePlayScript;
using triad::ProgressPrefs;

class LevelsTest : public ::testing::Test {
public:
    void SetUp() override {
        // A static initialiser runs once per process, so the UI types and assets are registered a
        // single time although SetUp runs for every test.
        static bool once = [] {
            RegisterUiTypes();
            InitUiAssets();
            return true;
        }();
        (void)once;
        // mkdtemp overwrites the six X's in place, so the path must sit in a writable string.
        std::string tmpl = (fs::temp_directory_path() / "triad-levels-XXXXXX").string();
        // A fatal assertion returns from SetUp, so no store is opened when the folder could not be
        // made.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        App::SetDataFolder(dir_);
        PrefsStore::Open(dir_);
        Settings::Set(nlohmann::json::object());
        shooter::Hooks() = {};  // the package's hook points: the registration below fills them
        triad::RegisterLevelsTypes();

        rt = std::make_unique<Runtime>();
        rt->AddSubsystem(std::make_unique<InputSystem>());
        adsdk::AdNetworkConfig fast;
        fast.loadLatency = 0;
        rt->AddSubsystem(std::make_unique<adsdk::AdsSystem>(fast));
        rt->AddSubsystem(std::make_unique<PhysicsWorld>());
        rt->AddSubsystem(std::make_unique<TweenSystem>());
        rt->AddSubsystem(std::make_unique<AnimationSystem>());
        rt->AddSubsystem(std::make_unique<AudioSystem>());
        // Tests create objects right after SetUp, some without BuildGameplay, so a scene has to be
        // active by now.
        rt->NewEmptyScene("InfantoryMode");
    }
    void TearDown() override {
        // The runtime goes first, while the hooks and the store are still there for objects being
        // torn down. The folder is removed after the store has closed.
        rt.reset();
        shooter::Hooks() = {};
        PrefsStore::Close();
        fs::remove_all(dir_);
    }

    // Makes `current` both the chosen and the reached level of the mode: 1 sniper, 2 infantry, 3
    // tank. Call it before StartController, which acts on these values. Another mode number is
    // stored without touching any progress.
    static void Level(int mode, int current) {
        GameManager::Instance().Mode = mode;
        if (mode == 1)
            ProgressPrefs::SetSniperCurrentLevelNumber(current), ProgressPrefs::SetSniperLevelNumber(current);
        if (mode == 2)
            ProgressPrefs::SetInfantoryCurrentLevelNumber(current), ProgressPrefs::SetInfantoryLevelNumber(current);
        if (mode == 3) ProgressPrefs::SetTankCurrentLevelNumber(current), ProgressPrefs::SetTankLevelNumber(current);
    }

    // A null parent gives a root object. Panels start hidden unless asked otherwise, so a test can
    // tell that the game switched one on.
    static SceneObject* Panel(const std::string& name, Transform* parent, bool active = false) {
        SceneObject* go = SceneObject::Create(name, parent);
        go->Add<UiRect>();
        go->Activate(active);
        return go;
    }

    /// The HUD and gameplay controller, the fade, and (with `withLevels`) the level set-up with a
    /// player (capsule, kinematic body, health) and five level roots and markers.
    void BuildGameplay(bool withLevels = true) {
        SceneObject::Create("AudioSource")->Add<AudioSource>()->playOnCreate = false;
        SceneObject::Create("Gameplay")->Add<AudioSource>()->playOnCreate = false;
        hud = SceneObject::Create("Canvas");
        hud->Add<Canvas>();
        SceneObject* go = SceneObject::Create("GamePlay");
        gp = go->Add<GamePlayScript>();
        // Failed and Won index this vector by popup constant. A second build without clearing it
        // would append, and they would then read the old scene's panels.
        for (int i = 0; i < 8; ++i) popups.push_back(Panel("Popup" + std::to_string(i), hud->transform()));
        for (auto* p : popups) gp->popups.push_back(p);
        gp->canvas = hud;
        gp->ZeroAlphaImage = Panel("ZeroAlpha", hud->transform());
        // These start visible because the tank tutorial is expected to hide them.
        gp->map = Panel("Map", hud->transform(), true);
        gp->pause = Panel("Pause", hud->transform(), true);
        gp->crosshair = Panel("Crosshair", hud->transform(), true);
        gp->enemyCounter = Panel("EnemyCounter", hud->transform(), true);
        gp->tutorial = Panel("TankTutorial", hud->transform());
        for (int i = 0; i < 2; ++i)
            gp->controls.push_back(Panel("Controls" + std::to_string(i), hud->transform(), true));
        SceneObject* counter = Panel("Counter", hud->transform(), true);
        gp->enemyCounterText = counter->Add<Text>();

        SceneObject* fadeObj = Panel("Fade", hud->transform(), true);
        fadeGroup = fadeObj->Add<CanvasGroup>();
        // Starting at zero lets a test recognise a running fade by an alpha above zero.
        fadeGroup->alpha = 0;
        fadeObj->Add<triad::FadeScript>()->fadeImg = fadeGroup;

        // Without levels, player, playerHealth, camera and gc stay null, so StartController must
        // not be called.
        if (!withLevels) return;
        player = SceneObject::Create("Player");
        player->SetTag("Player");
        player->SetLayer(8);
        auto* cap = player->Add<CapsuleCollider>();
        // The centre is half the height, so the capsule spans y 0 to 1.8 and the player's position
        // is at the feet.
        cap->center = {0, 0.9f, 0};
        cap->height = 1.8f;
        cap->radius = 0.4f;
        // A kinematic body is not pulled down by gravity, so the player stays where a test puts
        // it.
        player->Add<Rigidbody>()->isKinematic = true;
        playerHealth = player->Add<shooter::Health>();
        // Tests set health to zero and go on using player and playerHealth, so death must not
        // destroy the object.
        playerHealth->destroyOnDeath = false;
        camera = SceneObject::Create("Main Camera");
        SceneObject* ctl = SceneObject::Create("GameController");
        // Switched off before the component is added, so the set-up does not run while its fields
        // and per-level arrays are still being filled.
        ctl->Activate(false);
        gc = ctl->Add<triad::Game_Controller>();
        gc->player = player;
        gc->mainCamera = camera;
        // Each level gets its own values, so a wrong index shows. For i = 2: Level3, start (20, 0,
        // 5) turned 60 degrees, camera (2, 10, -5), 14 enemies.
        for (int i = 0; i < 5; ++i) {
            SceneObject* root = SceneObject::Create("Level" + std::to_string(i + 1));
            root->Activate(false);
            levels.push_back(root);
            gc->LPlay.push_back(root);
            SceneObject* marker = SceneObject::Create("Start" + std::to_string(i + 1));
            marker->transform()->SetLocalPosition({float(i) * 10, 0, 5});
            marker->transform()->SetLocalEulerAngles({0, float(i) * 30, 0});
            gc->levelPositions.push_back(marker);
            SceneObject* cam = SceneObject::Create("Cam" + std::to_string(i + 1));
            cam->transform()->SetLocalPosition({float(i), 10, -5});
            gc->cameraPositons.push_back(cam);
            gc->TotalEnemy.push_back(10 + 2 * i);
        }
    }
    /// Wakes the level set-up (its creation places the player).
    void StartController() { gc->sceneObject()->Activate(true); }

    /// Runs deterministic frames until `seconds` of real time have passed since the start.
    void RunTo(double seconds) {
        // The target is an absolute frame number: 11.5 s is frame 690. Rounding keeps a sum such
        // as start + 11 from landing one frame short, and a time already passed runs nothing.
        long target = std::lround(seconds * 60);
        while (rt->frameCount() < target) rt->Frame();
    }
    // Unlike RunTo, this counts from the current frame.
    void Run(double seconds) { rt->RunFor(seconds); }
    double Now() const { return rt->frameCount() / 60.0; }

    bool Failed() const { return popups[GamePlayScript::kFailPopup]->ownActive(); }
    // A win shows one of two popups, so either counts.
    bool Won() const {
        return popups[GamePlayScript::kCompletePopup]->ownActive() ||
               popups[GamePlayScript::kLastLevelCompletePopup]->ownActive();
    }

    /// An animator controller with the given states (empty poses), kept for the test's life.
    AnimatorController* Controller(const std::vector<std::string>& states, const std::vector<std::string>& flags = {}) {
        // The first state becomes the default, so `states` must not be empty. Every flag starts
        // false.
        nlohmann::json j;
        j["defaultState"] = states.front();
        for (auto& s : states) j["states"][s] = nlohmann::json::object();
        for (auto& f : flags) j["parameters"][f] = false;
        controllers_.push_back(AnimatorController::FromJson(j, "test"));
        return controllers_.back().get();
    }

    fs::path dir_;
    std::unique_ptr<Runtime> rt;
    SceneObject *hud = nullptr, *player = nullptr, *camera = nullptr;
    GamePlayScript* gp = nullptr;
    CanvasGroup* fadeGroup = nullptr;
    triad::Game_Controller* gc = nullptr;
    shooter::Health* playerHealth = nullptr;
    std::vector<SceneObject*> popups, levels;
    // Owns what Controller returns. TearDown resets the runtime before members are destroyed, so
    // the controllers outlive the animators that use them.
    std::vector<std::unique_ptr<AnimatorController>> controllers_;
};

}  // namespace levels_test
