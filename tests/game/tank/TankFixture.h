#pragma once
// A small tank-mode scene built in code: a runtime with physics and input, a scratch progress
// store, the gameplay controller with the HUD objects the tank mode switches, and builders for a
// tank (hull, turret, gun, two tracks, engine sound, a weapon controller with one launcher).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/input/Controls.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/LevelHooks.h"
#include "game/flow/ProgressPrefs.h"
#include "game/tank/Tank.h"
#include "game/tank/TankController.h"
#include "game/tank/TankTypes.h"
#include "packages/analytics/AnalyticsSdk.h"
#include "packages/tankkit/TrackScroller.h"
#include "packages/weapons/WeaponController.h"
#include "packages/weapons/WeaponProjectile.h"

namespace tanktest {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using triad::GameManager;
using triad::ProgressPrefs;

struct TankParts {
    triad::Tank* tank = nullptr;
    SceneObject* turret = nullptr;
    SceneObject* gun = nullptr;
    tankkit::TrackScroller* left = nullptr;
    tankkit::TrackScroller* right = nullptr;
    engine::AudioSource* engine = nullptr;
    weapons::WeaponController* weapon = nullptr;
    weapons::WeaponLauncher* launcher = nullptr;
    SceneObject* go() const { return tank->sceneObject(); }
};

class TankFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static SceneObject* Panel(const std::string& name, engine::Transform* parent, bool active = false) {
        SceneObject* go = SceneObject::Create(name, parent);
        go->Add<engine::UiRect>();
        go->Activate(active);
        return go;
    }

    /// The gameplay controller with its HUD: popups, controls (joystick with a touch image as
    /// child 1, swipe area, fire button), pointing hints, tutorial panel, pause, map, counter,
    /// crosshair and the touch blocker.
    void Gameplay() {
        SceneObject::Create("AudioSource")->Add<engine::AudioSource>()->playOnCreate = false;
        SceneObject::Create("Gameplay")->Add<engine::AudioSource>()->playOnCreate = false;
        hud = SceneObject::Create("Canvas");
        hud->Add<engine::Canvas>();
        SceneObject* gpo = SceneObject::Create("GamePlay");
        gpo->Add<engine::Canvas>();
        gp = gpo->Add<triad::GamePlayScript>();
        for (int i = 0; i < 8; ++i) {
            popups.push_back(Panel("Popup" + std::to_string(i), hud->transform()));
            gp->popups.push_back(popups.back());
        }
        SceneObject* stick = Panel("Joystick", hud->transform(), true);
        stick->Add<engine::Animator>()->SetEnabled(false);
        Panel("Base", stick->transform(), true)->Add<engine::Image>();
        joystickTouch = Panel("Touch", stick->transform(), true)->Add<engine::Image>();
        SceneObject* swipe = Panel("Swipe", hud->transform(), true);
        SceneObject* fire = Panel("Fire", hud->transform(), true);
        fire->Add<engine::Image>();
        fire->Add<engine::Button>();
        fire->Add<engine::Animator>()->SetEnabled(false);
        for (SceneObject* c : {stick, swipe, fire}) gp->controls.push_back(c);
        for (int i = 0; i < 2; ++i) gp->tutorials.push_back(Panel("Hint" + std::to_string(i), hud->transform()));
        gp->canvas = hud;
        gp->tutorial = Panel("Tutorial", hud->transform());
        gp->pause = Panel("Pause", hud->transform(), true);
        gp->map = Panel("Map", hud->transform(), true);
        gp->enemyCounter = Panel("EnemyCounter", hud->transform(), true);
        gp->crosshair = Panel("Crosshair", hud->transform(), true);
        gp->ZeroAlphaImage = Panel("ZeroAlpha", hud->transform());
        gp->enemyCounterText = Panel("CounterText", hud->transform(), true)->Add<engine::Text>();
        GameManager::Instance().Mode = 3;
    }

    /// A tank at `at` tagged `tag`: hull box (no body unless asked), turret 1 m up, gun 0.5 m
    /// ahead of it, two track belts, engine sound and one launcher of a plain shell.
    TankParts MakeTank(const std::string& name, Vector3 at = {0, 0, 0}, const std::string& tag = "Enemy",
                       bool withWeapon = true) {
        TankParts p;
        SceneObject* root = SceneObject::Create(name);
        root->Activate(false);  // parts first: the tank's creation hook looks them up
        root->SetTag(tag);
        root->transform()->SetPosition(at);
        p.turret = SceneObject::Create("Turret", root->transform());
        p.turret->transform()->SetLocalPosition({0, 1, 0});
        p.gun = SceneObject::Create("Gun", p.turret->transform());
        p.gun->transform()->SetLocalPosition({0, 0, 0.5f});
        for (const char* belt : {"TrackL", "TrackR"}) {
            auto* t = SceneObject::Create(belt, root->transform())->Add<tankkit::TrackScroller>();
            (p.left ? p.right : p.left) = t;
        }
        p.engine = root->Add<engine::AudioSource>();
        p.engine->playOnCreate = false;
        if (withWeapon) {
            shell = shell ? shell : ShellTemplate();
            p.launcher = p.gun->Add<weapons::WeaponLauncher>();
            p.launcher->Missile = shell;
            p.weapon = p.turret->Add<weapons::WeaponController>();
        }
        p.tank = root->Add<triad::Tank>();
        p.tank->Turret = p.turret;
        p.tank->MainGun = p.gun;
        p.tank->HP = 100;
        root->Activate(true);
        return p;
    }

    SceneObject* ShellTemplate() {
        SceneObject* t = SceneObject::CreateTemplate("Shell");
        t->Add<weapons::WeaponProjectile>()->Speed = 100;
        return t;
    }

    int Count(const std::string& status) const {
        return int(std::count(progression.begin(), progression.end(), status));
    }

    std::filesystem::path dir_;
    int sink_ = 0;
    std::unique_ptr<engine::Runtime> rt;
    std::vector<std::string> progression;
    SceneObject* hud = nullptr;
    SceneObject* shell = nullptr;
    std::vector<SceneObject*> popups;
    engine::Image* joystickTouch = nullptr;
    triad::GamePlayScript* gp = nullptr;
};

}  // namespace tanktest
