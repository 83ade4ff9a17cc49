#include "app/Wiring.h"

#include "app/RunFiles.h"
#include "app/Verbs.h"
#include "app/Windowed.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/Transform.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SettingSwitch.h"
#include "engine/input/Controls.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshView.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SceneLook.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Focus.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdsTypes.h"
#include "game/effects/EffectsTypes.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSettings.h"
#include "game/flow/GameplayTypes.h"
#include "game/flow/LinkNotice.h"
#include "game/flow/MenuTypes.h"
#include "game/flow/ResetVariables.h"
#include "game/levels/LevelsTypes.h"
#include "game/sniper/SniperTypes.h"
#include "game/tank/TankTypes.h"
#include "packages/adsdk/AdsSystem.h"
#include "packages/adsdk/WindowAdPresenter.h"
#include "packages/controls/Controls.h"
#include "packages/minimap/MiniMap.h"
#include "packages/shooter/ShooterHooks.h"
#include "packages/tankkit/TankKitTypes.h"
#include "packages/weapons/WeaponTypes.h"

namespace triad {

namespace {

/// Finger ids of the script's touches: clear of real fingers (0...) and of the event system's own
/// script pointers (1000...). `tap` has a finger of its own.
constexpr int kScriptFinger = 500;
constexpr int kTapFinger = 10;

bool ParseUpDown(const std::string& word, bool& down) {
    if (word == "down") down = true;
    else if (word == "up") down = false;
    else return false;
    return true;
}

// ---------------------------------------------------------------- each layer's part

void CoreTypes(const ContentPaths&) { engine::TypeRegistry::Add<engine::Transform>(); }

void DataTypes(const ContentPaths&) { engine::TypeRegistry::Add<engine::SettingSwitch>(); }

void AnimTypes(const ContentPaths& content) {
    engine::RegisterAnimTypes();
    engine::RegisterAnimAssets(content.root);
}

void AudioTypes(const ContentPaths& content) {
    engine::RegisterAudioTypes();
    engine::InitAudioAssets(content.root);
}

void PhysicsTypes(const ContentPaths&) { engine::RegisterPhysicsTypes(); }

void NavTypes(const ContentPaths&) { engine::RegisterNavTypes(); }

void RenderTypes(const ContentPaths& content) {
    engine::RegisterRenderTypes();
    engine::Material::SetFolder(content.materials());
}

void RenderVerbs(ScriptRunner& runner) {
    // Refused before the run in a headless one (nothing is drawn), and when the file is one the
    // run reads or writes otherwise.
    auto check = [](const ScriptAction& a) -> std::string {
        if (a.args.size() != 1) return "usage: shot FILE.png";
        if (engine::App::isHeadless()) return "screenshots need a window (this run is headless)";
        return RunFiles::Current().Refuse(Unquote(a.args[0]));
    };
    runner.AddVerb(
        "shot",
        [check](const ScriptAction& a) -> std::string {
            if (auto e = check(a); !e.empty()) return e;
            return Screenshot(Unquote(a.args[0]));
        },
        check);
}

void InputVerbs(ScriptRunner& runner) {
    runner.AddVerb(
        "key",
        [](const ScriptAction& a) -> std::string {
            if (a.args.size() != 2) return "usage: key NAME down|up|tap";
            const std::string& name = a.args[0];
            if (a.args[1] == "tap") {
                // Pressed for this frame; the release lands before the next one.
                if (!engine::Controls::ScriptKey(name, true)) return "unknown key \"" + name + "\"";
                engine::Controls::ScriptKey(name, false);
                return {};
            }
            bool down;
            if (!ParseUpDown(a.args[1], down)) return "usage: key NAME down|up|tap";
            return engine::Controls::ScriptKey(name, down) ? "" : "unknown key \"" + name + "\"";
        },
        [](const ScriptAction& a) -> std::string {
            bool down;
            if (a.args.size() != 2 || (a.args[1] != "tap" && !ParseUpDown(a.args[1], down)))
                return "usage: key NAME down|up|tap";
            return engine::KeyCodeFromName(a.args[0]) ? "" : "unknown key \"" + a.args[0] + "\"";
        });
    // The window losing or regaining the focus, as a window would report it.
    runner.AddVerb(
        "focus",
        [](const ScriptAction& a) -> std::string {
            if (a.args.size() != 1 || (a.args[0] != "lost" && a.args[0] != "gained")) return "usage: focus lost|gained";
            engine::Runtime::Get().SetFocused(a.args[0] == "gained");
            return {};
        },
        [](const ScriptAction& a) -> std::string {
            if (a.args.size() != 1 || (a.args[0] != "lost" && a.args[0] != "gained")) return "usage: focus lost|gained";
            return {};
        });
    // A pad's button as the pad would report it (no pad need be plugged in): A, B, Start, DPadUp...
    auto padCheck = [](const ScriptAction& a) -> std::string {
        const char* usage = "usage: pad BUTTON down|up|tap (A, B, X, Y, Back, Start, LeftShoulder, DPadUp, ...)";
        if (a.args.size() != 2) return usage;
        const auto b = engine::GamepadButtonFromName(a.args[0]);
        // SDL reports the buttons up to the D-pad; the triggers are axes.
        if (!b || int(*b) > int(engine::GamepadButton::DPadRight)) return "unknown pad button \"" + a.args[0] + "\"";
        bool down = true;
        if (a.args[1] != "tap" && !ParseUpDown(a.args[1], down)) return usage;
        return {};
    };
    runner.AddVerb(
        "pad",
        [padCheck](const ScriptAction& a) -> std::string {
            if (auto e = padCheck(a); !e.empty()) return e;
            const auto b = engine::GamepadButtonFromName(a.args[0]);
            bool down = true;
            const bool tap = a.args[1] == "tap";
            if (!tap) ParseUpDown(a.args[1], down);
            SDL_Event e{};
            e.cbutton.button = Uint8(*b);
            e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            engine::Controls::HandleEvent(e);
            if (tap) {
                // Pressed for this frame; the release lands before the next one.
                e.type = SDL_CONTROLLERBUTTONUP;
                engine::Controls::HandleEvent(e);
            }
            return {};
        },
        padCheck);
    runner.AddVerb(
        "button",
        [](const ScriptAction& a) -> std::string {
            bool down;
            if (a.args.size() != 2 || !ParseUpDown(a.args[1], down)) return "usage: button NAME down|up";
            return engine::Controls::ScriptButton(a.args[0], down) ? "" : "unknown button \"" + a.args[0] + "\"";
        },
        [](const ScriptAction& a) -> std::string {
            bool down;
            if (a.args.size() != 2 || !ParseUpDown(a.args[1], down)) return "usage: button NAME down|up";
            return engine::Controls::HasAxis(a.args[0]) ? "" : "unknown button \"" + a.args[0] + "\"";
        });
    runner.AddVerb(
        "axis",
        [](const ScriptAction& a) -> std::string {
            if (a.args.size() != 2) return "usage: axis NAME VALUE";
            float v = 0;
            if (!ParseFinite(a.args[1], v)) return "bad axis value \"" + a.args[1] + "\" (a finite number)";
            return engine::Controls::ScriptAxis(a.args[0], v) ? "" : "unknown axis \"" + a.args[0] + "\"";
        },
        [](const ScriptAction& a) -> std::string {
            float v = 0;
            if (a.args.size() != 2) return "usage: axis NAME VALUE";
            if (!ParseFinite(a.args[1], v)) return "bad axis value \"" + a.args[1] + "\" (a finite number)";
            return engine::Controls::HasAxis(a.args[0]) ? "" : "unknown axis \"" + a.args[0] + "\"";
        });
    // Touches at screen pixels (bottom-left origin, as the rest of the input), fed to the input
    // layer as a finger would be: the UI takes them through its raycast, the game sees them among
    // the touches, whatever is or is not under them.
    auto tapCheck = [](const ScriptAction& a) -> std::string {
        engine::Vector2 at;
        if (a.args.size() != 2 || !ParseFinite(a.args[0], at.x) || !ParseFinite(a.args[1], at.y))
            return "usage: tap X Y (pixels from the bottom-left corner)";
        return {};
    };
    runner.AddVerb(
        "tap",
        [tapCheck](const ScriptAction& a) -> std::string {
            if (auto e = tapCheck(a); !e.empty()) return e;
            engine::Vector2 at;
            ParseFinite(a.args[0], at.x);
            ParseFinite(a.args[1], at.y);
            // Down and up before the next frame: a touch of one frame on its own finger.
            engine::Controls::ScriptPointer(kScriptFinger + kTapFinger, at, true);
            engine::Controls::ScriptPointer(kScriptFinger + kTapFinger, at, false);
            return {};
        },
        tapCheck);
    auto press = [](const ScriptAction& a) -> std::string {
        static const std::string usage =
            "usage: press X Y down|up [FINGER] (pixels from the bottom-left corner; FINGER 0 to 9, "
            "down again moves a held finger)";
        engine::Vector2 at;
        bool down = false;
        if ((a.args.size() != 3 && a.args.size() != 4) || !ParseFinite(a.args[0], at.x) ||
            !ParseFinite(a.args[1], at.y) || !ParseUpDown(a.args[2], down))
            return usage;
        int finger = 0;
        if (a.args.size() == 4) {
            const std::string& f = a.args[3];
            if (f.size() != 1 || f[0] < '0' || f[0] > '9') return usage;
            finger = f[0] - '0';
        }
        engine::Controls::ScriptPointer(kScriptFinger + finger, at, down);
        return {};
    };
    runner.AddVerb("press", press, [](const ScriptAction& a) -> std::string {
        // The same words, without the press: ScriptPointer is the last step of `press`.
        engine::Vector2 at;
        bool down = false;
        if ((a.args.size() != 3 && a.args.size() != 4) || !ParseFinite(a.args[0], at.x) ||
            !ParseFinite(a.args[1], at.y) || !ParseUpDown(a.args[2], down) ||
            (a.args.size() == 4 && (a.args[3].size() != 1 || a.args[3][0] < '0' || a.args[3][0] > '9')))
            return "usage: press X Y down|up [FINGER] (pixels from the bottom-left corner; FINGER 0 to 9)";
        return {};
    });
}

void UiTypes(const ContentPaths&) {
    engine::RegisterUiTypes();
    engine::InitUiAssets();
}

void UiVerbs(ScriptRunner& runner) {
    // Pointer actions on UI elements go through the event system's raycast, so whatever covers
    // the element takes the touch, as it would a player's.
    auto pointer = [](const char* usage, auto act) {
        return [usage, act](const ScriptAction& a) -> std::string {
            engine::EventSystem* es = engine::EventSystem::current();
            if (!es) return "no event system";
            engine::UiResult r = act(*es, a);
            if (r.ok) return {};
            return r.reason.empty() ? std::string("usage: ") + usage : r.reason;
        };
    };
    // "click /PATH maybe" clicks only what is there to click, so long runs can offer a button that
    // may or may not be on screen (a result popup, say) without failing.
    auto words = [](const char* usage, auto ok) {
        return [usage, ok](const ScriptAction& a) { return ok(a) ? std::string() : std::string("usage: ") + usage; };
    };
    runner.AddVerb("click",
                   pointer("click /PATH [maybe]",
                           [](engine::EventSystem& es, const ScriptAction& a) {
                               if (a.args.size() == 2 && a.args[1] == "maybe") {
                                   es.ScriptClick(a.args[0]);
                                   return engine::UiResult{};
                               }
                               return a.args.size() == 1 ? es.ScriptClick(a.args[0]) : engine::UiResult{false, ""};
                           }),
                   words("click /PATH [maybe]", [](const ScriptAction& a) {
                       return a.args.size() == 1 || (a.args.size() == 2 && a.args[1] == "maybe");
                   }));
    runner.AddVerb("down",
                   pointer("down /PATH",
                           [](engine::EventSystem& es, const ScriptAction& a) {
                               return a.args.size() == 1 ? es.ScriptDown(a.args[0]) : engine::UiResult{false, ""};
                           }),
                   words("down /PATH", [](const ScriptAction& a) { return a.args.size() == 1; }));
    runner.AddVerb("up",
                   pointer("up /PATH",
                           [](engine::EventSystem& es, const ScriptAction& a) {
                               return a.args.size() == 1 ? es.ScriptUp(a.args[0]) : engine::UiResult{false, ""};
                           }),
                   words("up /PATH", [](const ScriptAction& a) { return a.args.size() == 1; }));
    auto dragWords = [](const ScriptAction& a, float& dx, float& dy) {
        return a.args.size() == 3 && ParseFinite(a.args[1], dx) && ParseFinite(a.args[2], dy);
    };
    runner.AddVerb("drag",
                   pointer("drag /PATH DX DY",
                           [dragWords](engine::EventSystem& es, const ScriptAction& a) {
                               float dx = 0, dy = 0;
                               if (!dragWords(a, dx, dy)) return engine::UiResult{false, ""};
                               return es.ScriptDrag(a.args[0], dx, dy);
                           }),
                   words("drag /PATH DX DY", [dragWords](const ScriptAction& a) {
                       float dx = 0, dy = 0;
                       return dragWords(a, dx, dy);
                   }));
}

void AdsVerbs(ScriptRunner& runner) {
    // "ad ANSWER maybe" answers only when an ad is on screen, so random input can offer answers
    // at any moment without failing the run.
    runner.AddVerb(
        "ad",
        [](const ScriptAction& a) -> std::string {
            constexpr const char* kUsage = "usage: ad close|reward|fail [maybe]";
            const bool maybe = a.args.size() == 2 && a.args[1] == "maybe";
            if (a.args.size() != 1 && !maybe) return kUsage;
            if (a.args[0] != "close" && a.args[0] != "reward" && a.args[0] != "fail") return kUsage;
            if (adsdk::AdScreen::Answer(a.args[0])) return {};
            if (adsdk::AdScreen::covered()) return kUsage;
            return maybe ? std::string() : std::string("no ad is on screen");
        },
        [](const ScriptAction& a) -> std::string {
            const bool maybe = a.args.size() == 2 && a.args[1] == "maybe";
            if ((a.args.size() != 1 && !maybe) ||
                (a.args[0] != "close" && a.args[0] != "reward" && a.args[0] != "fail"))
                return "usage: ad close|reward|fail [maybe]";
            return {};
        });
}

void GameFlowTypes(const ContentPaths&) {
    RegisterFlowStateTypes();
    RegisterGameplayTypes();
    RegisterMenuTypes();
}

void GameFlowVerbs(ScriptRunner& runner) {
    runner.AddVerb(
        "expect state",
        [](const ScriptAction& a) -> std::string {
            if (a.args.size() != 3) return "usage: expect state FIELD VALUE";
            nlohmann::json value;
            if (!GameManager::ReadField(a.args[1], value)) {
                std::string names;
                for (auto n : GameManager::FieldNames()) names += (names.empty() ? "" : ", ") + std::string(n);
                return "the game state has no field \"" + a.args[1] + "\" (" + names + ")";
            }
            return MatchesExpected(value, a.words[2]) ? "" : "the value is " + value.dump();
        },
        [](const ScriptAction& a) -> std::string {
            if (a.args.size() != 3) return "usage: expect state FIELD VALUE";
            nlohmann::json value;
            if (!GameManager::ReadField(a.args[1], value)) return "the game state has no field \"" + a.args[1] + "\"";
            return {};
        });
}

void GameAdsTypes(const ContentPaths&) { RegisterAdsTypes(); }

void GameEffectsTypes(const ContentPaths&) { RegisterEffectsTypes(); }

void GameLevelsTypes(const ContentPaths&) { RegisterLevelsTypes(); }

void GameSniperTypes(const ContentPaths&) { RegisterSniperTypes(); }

void GameTankTypes(const ContentPaths&) { RegisterTankTypes(); }

void ControlsTypes(const ContentPaths&) { controls::RegisterControlsTypes(); }

void WeaponsTypes(const ContentPaths&) { weapons::RegisterWeaponTypes(); }

void TankKitTypes(const ContentPaths&) { tankkit::RegisterTankKitTypes(); }

void MiniMapTypes(const ContentPaths&) { minimap::RegisterMiniMapTypes(); }

void ShooterTypes(const ContentPaths&) { shooter::RegisterShooterTypes(); }

// ---------------------------------------------------------------- the layers

struct Layer {
    const char* name;
    void (*types)(const ContentPaths&);  ///< component types and asset loaders, or none
    void (*verbs)(ScriptRunner&);        ///< script verbs, or none
};

// Every layer of the game, lowest first.
constexpr Layer kLayers[] = {
    {"engine/core", CoreTypes, AddCoreVerbs},
    {"engine/data", DataTypes, nullptr},
    {"engine/physics", PhysicsTypes, nullptr},
    {"engine/nav", NavTypes, nullptr},
    {"engine/anim", AnimTypes, nullptr},
    {"engine/audio", AudioTypes, nullptr},
    {"engine/input", nullptr, InputVerbs},
    {"engine/tween", nullptr, nullptr},
    {"engine/ui", UiTypes, UiVerbs},
    {"engine/render", RenderTypes, RenderVerbs},
    {"packages/adsdk", nullptr, AdsVerbs},
    {"packages/analytics", nullptr, nullptr},
    {"packages/controls", ControlsTypes, nullptr},
    {"packages/minimap", MiniMapTypes, nullptr},
    {"packages/weapons", WeaponsTypes, nullptr},
    {"packages/tankkit", TankKitTypes, nullptr},
    {"packages/shooter", ShooterTypes, nullptr},
    {"game/flow", GameFlowTypes, GameFlowVerbs},
    {"game/ads", GameAdsTypes, nullptr},
    {"game/effects", GameEffectsTypes, nullptr},
    {"game/levels", GameLevelsTypes, nullptr},
    {"game/sniper", GameSniperTypes, nullptr},
    {"game/tank", GameTankTypes, nullptr},
};

/// Figures out of every view keep their state machines but leave their meshes unposed; headless
/// runs draw nothing, so there no figure is posed beyond what play reads.
engine::PoseCulling DrawnPoseCulling(bool headless) {
    engine::PoseCulling c;
    c.views = [headless] {
        std::vector<engine::PoseCulling::View> views;
        if (headless) return views;
        for (engine::Camera* cam : engine::Camera::allCameras())
            views.push_back({cam->projectionMatrix() * cam->worldToCameraMatrix(), cam->transform()->position()});
        return views;
    };
    // Meshes (and their materials) only, down to every leaf. An empty leaf is a point play may read (a muzzle), unless
    // it is one the figure's hand grip holds, which only places the drawn hands.
    c.drawnOnly = [](const engine::Transform& bone) {
        auto gripPoint = [](const engine::Transform& t) {
            for (const engine::Transform* up = t.parent(); up; up = up->parent())
                for (const auto* grip : up->sceneObject()->GetAll<engine::HandGrip>())
                    if (grip->rightHand.get() == &t || grip->leftHand.get() == &t) return true;
            return false;
        };
        auto walk = [&](auto& self, const engine::Transform& t) -> bool {
            bool mesh = false;
            for (const auto& comp : t.sceneObject()->components()) {
                if (comp.get() == &t) continue;
                if (dynamic_cast<const engine::MaterialSet*>(comp.get())) continue;
                if (!dynamic_cast<const engine::MeshView*>(comp.get())) return false;
                mesh = true;
            }
            if (t.children().empty()) return mesh || gripPoint(t);
            for (const engine::Transform* child : t.children())
                if (!self(self, *child)) return false;
            return true;
        };
        return walk(walk, bone);
    };
    return c;
}

}  // namespace

void RegisterAllTypes(const ContentPaths& content) {
    for (const Layer& layer : kLayers)
        if (layer.types) layer.types(content);
}

void InstallSubsystems(engine::Runtime& rt, bool headless, const ContentPaths& content, int adViews) {
    rt.SetSceneSource(std::make_unique<engine::SceneFiles>(content.root));
    // Phase by phase they run in this order: input before the UI events that read it.
    rt.AddSubsystem(std::make_unique<engine::InputSystem>(content.axes()));
    rt.AddSubsystem(std::make_unique<engine::EventSystem>());
    rt.AddSubsystem(std::make_unique<engine::FocusNavigator>());
    // The on-screen controls read the pointer events the event system has just delivered.
    rt.AddSubsystem(std::make_unique<controls::ControlsSystem>());
    rt.AddSubsystem(std::make_unique<minimap::MiniMapSystem>());
    auto* ads = rt.AddSubsystem(std::make_unique<adsdk::AdsSystem>());
    // In a window the ads are drawn and take the pointer; headless, scripts answer them.
    if (adViews < 0 ? !headless : adViews != 0) ads->SetPresenter(std::make_unique<adsdk::WindowAdPresenter>());
    rt.AddSubsystem(std::make_unique<engine::PhysicsWorld>());
    rt.AddSubsystem(std::make_unique<engine::NavSystem>());
    rt.AddSubsystem(std::make_unique<engine::TweenSystem>());
    rt.AddSubsystem(std::make_unique<engine::AnimationSystem>(DrawnPoseCulling(headless)));
    rt.AddSubsystem(
        std::make_unique<engine::AudioSystem>(headless ? engine::AudioOutput::None : engine::AudioOutput::Device));
    rt.AddSubsystem(std::make_unique<engine::SceneLookSystem>());
    // Headless, nothing draws the UI: it is laid out only when a ray cast or a reader asks.
    rt.AddSubsystem(std::make_unique<engine::UiSystem>(headless));
    // After the UI, so a link that did not open is said over every screen.
    rt.AddSubsystem(std::make_unique<LinkNotice>());
    // The renderer joins last, in a window only (RunWindowed).
    // The player's settings, once the input definitions and the controls are there to take them.
    InstallGameSettings();
}

void AddVerbs(ScriptRunner& runner) {
    for (const Layer& layer : kLayers)
        if (layer.verbs) layer.verbs(runner);
}

}  // namespace triad
