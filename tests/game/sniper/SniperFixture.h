#pragma once
// The pieces of a sniper gameplay scene the sniper components reach: the gameplay controller
// with its HUD canvas, touch blocker and result popups, the sniper HUD with its three buttons
// and scope overlay, a player and a main camera rig (the level set-up's), a fade, and the
// shared state and progress store of a fresh run. Time is stepped in 1/60 s frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/FadeScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/LevelHooks.h"
#include "game/flow/ProgressPrefs.h"
#include "game/levels/Game_Controller.h"
#include "game/sniper/SniperController.h"
#include "game/sniper/SniperTypes.h"
#include "packages/shooter/Character.h"
#include "packages/shooter/Health.h"
#include "packages/shooter/ShooterHooks.h"

namespace sniper_test {

using engine::Clock;
using engine::SceneObject;
using triad::GameManager;

class SniperTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool once = [] {
            engine::RegisterUiTypes();
            engine::InitUiAssets();
            engine::RegisterRenderTypes();
            shooter::RegisterShooterTypes();
            triad::RegisterSniperTypes();
            return true;
        }();
        (void)once;
        engine::PrefsStore::Close();  // a fresh in-memory store
        engine::PrefsStore::Clear();
        shooterHooks = shooter::Hooks();  // as the sniper registration filled them; tests change them
        rt = std::make_unique<engine::Runtime>();
        rt->AddSubsystem(std::make_unique<engine::TweenSystem>());
        rt->AddSubsystem(std::make_unique<engine::UiSystem>());
        rt->NewEmptyScene("SniperMode");
        triad::ProgressPrefs::SetSniperLevelNumber(1);
        triad::ProgressPrefs::SetSniperCurrentLevelNumber(1);
        GameManager::Instance().Mode = 1;
        BuildScene();
    }
    void TearDown() override {
        rt.reset();
        shooter::Hooks() = shooterHooks;
    }

    void BuildScene() {
        popups.clear();
        hud = SceneObject::Create("Canvas");
        hudCanvas = hud->Add<engine::Canvas>();
        zeroAlpha = SceneObject::Create("ZeroAlphaImage", hud->transform());
        zeroAlpha->Activate(false);
        SceneObject* counter = SceneObject::Create("Counter", hud->transform());
        counter->Add<engine::UiRect>();
        auto* counterText = counter->Add<engine::Text>();

        SceneObject* gp = SceneObject::Create("GamePlay");
        for (int i = 0; i < 8; ++i) {
            popups.push_back(SceneObject::Create("Popup" + std::to_string(i), gp->transform()));
            popups.back()->Activate(false);
        }
        {
            engine::Log::Capture quiet;  // the scene has no music objects
            gameplay = gp->Add<triad::GamePlayScript>();
        }
        for (SceneObject* p : popups) gameplay->popups.push_back(p);
        gameplay->canvas = hud;
        gameplay->ZeroAlphaImage = zeroAlpha;
        gameplay->enemyCounterText = counterText;

        SceneObject* sniperHud = SceneObject::Create("SniperHud");
        scope = SceneObject::Create("Scope", sniperHud->transform())->Add<engine::Canvas>();
        scope->SetEnabled(false);
        zoomButton = Button("Zoom", sniperHud, false);
        shootButton = Button("Shoot", sniperHud, true);
        switchButton = Button("Switch", sniperHud, true);
        controller = sniperHud->Add<triad::SniperController>();
        controller->zoomButton = zoomButton;
        controller->shootButton = shootButton;
        controller->switchButton = switchButton;
        controller->canvas = scope;

        player = SceneObject::Create("Player");
        player->SetTag("Player");
        playerHealth = player->Add<shooter::Health>();
        playerHealth->destroyOnDeath = false;
        rig = SceneObject::Create("CameraRig");
        handler = rig->Add<shooter::CameraHandler>();
        handler->target = player->transform();
        mainCamera = SceneObject::Create("Camera", rig->transform())->Add<engine::Camera>();

        // The level set-up: only its references to the player and the camera rig matter here.
        engine::Log::Capture quiet;  // it has no per-level entries to place the player with
        auto* gc = SceneObject::Create("GameController")->Add<triad::Game_Controller>();
        gc->player = player;
        gc->mainCamera = rig;
        gc->SetEnabled(false);
    }

    static SceneObject* Button(const std::string& name, SceneObject* parent, bool active) {
        SceneObject* b = SceneObject::Create(name, parent->transform());
        b->Add<engine::UiRect>();
        b->Add<engine::Image>();
        b->Add<engine::Button>();
        b->Activate(active);
        return b;
    }
    /// Whether a HUD button takes touches (its image a ray-cast target, itself interactable).
    static bool Usable(SceneObject* b) {
        bool image = b->Get<engine::Image>()->raycastTarget;
        bool button = b->Get<engine::Button>()->interactable;
        EXPECT_EQ(image, button) << b->name() << ": image and button disagree";
        return image && button;
    }

    /// Runs 1/60 s frames until `seconds` of real time have passed since the test began.
    void RunTo(double seconds) { rt->RunFor(seconds - rt->realTime()); }

    std::unique_ptr<engine::Runtime> rt;
    shooter::ShooterHooks shooterHooks;
    engine::Ref<SceneObject> hud, zeroAlpha, player, rig;
    std::vector<SceneObject*> popups;
    engine::Ref<engine::Canvas> hudCanvas, scope;
    engine::Ref<triad::GamePlayScript> gameplay;
    engine::Ref<triad::SniperController> controller;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<shooter::Health> playerHealth;
    engine::Ref<shooter::CameraHandler> handler;
    SceneObject *zoomButton = nullptr, *shootButton = nullptr, *switchButton = nullptr;
};

}  // namespace sniper_test
