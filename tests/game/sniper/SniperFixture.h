#pragma once
// The pieces of a sniper gameplay scene the sniper components reach: the gameplay controller
// with its HUD canvas, touch blocker and result popups, the sniper HUD with its three buttons
// and scope overlay, a player and a main camera rig (the level set-up's), a fade, and the
// shared state and progress store of a fresh run. Time is stepped in 1/60 s frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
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

using engine::GameObject;
using engine::Time;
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
        engine::Prefs::Close();  // a fresh in-memory store
        engine::Prefs::DeleteAll();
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
        hud = GameObject::Create("Canvas");
        hudCanvas = hud->AddComponent<engine::Canvas>();
        zeroAlpha = GameObject::Create("ZeroAlphaImage", hud->transform());
        zeroAlpha->SetActive(false);
        GameObject* counter = GameObject::Create("Counter", hud->transform());
        counter->AddComponent<engine::RectTransform>();
        auto* counterText = counter->AddComponent<engine::Text>();

        GameObject* gp = GameObject::Create("GamePlay");
        for (int i = 0; i < 8; ++i) {
            popups.push_back(GameObject::Create("Popup" + std::to_string(i), gp->transform()));
            popups.back()->SetActive(false);
        }
        {
            engine::Log::Capture quiet;  // the scene has no music objects
            gameplay = gp->AddComponent<triad::GamePlayScript>();
        }
        for (GameObject* p : popups) gameplay->popups.push_back(p);
        gameplay->canvas = hud;
        gameplay->ZeroAlphaImage = zeroAlpha;
        gameplay->enemyCounterText = counterText;

        GameObject* sniperHud = GameObject::Create("SniperHud");
        scope = GameObject::Create("Scope", sniperHud->transform())->AddComponent<engine::Canvas>();
        scope->SetEnabled(false);
        zoomButton = Button("Zoom", sniperHud, false);
        shootButton = Button("Shoot", sniperHud, true);
        switchButton = Button("Switch", sniperHud, true);
        controller = sniperHud->AddComponent<triad::SniperController>();
        controller->zoomButton = zoomButton;
        controller->shootButton = shootButton;
        controller->switchButton = switchButton;
        controller->canvas = scope;

        player = GameObject::Create("Player");
        player->SetTag("Player");
        playerHealth = player->AddComponent<shooter::Health>();
        playerHealth->destroyOnDeath = false;
        rig = GameObject::Create("CameraRig");
        handler = rig->AddComponent<shooter::CameraHandler>();
        handler->target = player->transform();
        mainCamera = GameObject::Create("Camera", rig->transform())->AddComponent<engine::Camera>();

        // The level set-up: only its references to the player and the camera rig matter here.
        engine::Log::Capture quiet;  // it has no per-level entries to place the player with
        auto* gc = GameObject::Create("GameController")->AddComponent<triad::Game_Controller>();
        gc->player = player;
        gc->mainCamera = rig;
        gc->SetEnabled(false);
    }

    static GameObject* Button(const std::string& name, GameObject* parent, bool active) {
        GameObject* b = GameObject::Create(name, parent->transform());
        b->AddComponent<engine::RectTransform>();
        b->AddComponent<engine::Image>();
        b->AddComponent<engine::Button>();
        b->SetActive(active);
        return b;
    }
    /// Whether a HUD button takes touches (its image a ray-cast target, itself interactable).
    static bool Usable(GameObject* b) {
        bool image = b->GetComponent<engine::Image>()->raycastTarget;
        bool button = b->GetComponent<engine::Button>()->interactable;
        EXPECT_EQ(image, button) << b->name() << ": image and button disagree";
        return image && button;
    }

    /// Runs 1/60 s frames until `seconds` of real time have passed since the test began.
    void RunTo(double seconds) { rt->RunFor(seconds - rt->realTime()); }

    std::unique_ptr<engine::Runtime> rt;
    shooter::ShooterHooks shooterHooks;
    engine::Ref<GameObject> hud, zeroAlpha, player, rig;
    std::vector<GameObject*> popups;
    engine::Ref<engine::Canvas> hudCanvas, scope;
    engine::Ref<triad::GamePlayScript> gameplay;
    engine::Ref<triad::SniperController> controller;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<shooter::Health> playerHealth;
    engine::Ref<shooter::CameraHandler> handler;
    GameObject *zoomButton = nullptr, *shootButton = nullptr, *switchButton = nullptr;
};

}  // namespace sniper_test
