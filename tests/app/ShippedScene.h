#pragma once
// A shipped gameplay scene played headless from the content folder, as a test fixture: a fresh
// store holding the given progress values, the game's types and subsystems, the mode chosen, a
// 1280x720 screen.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Wiring.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/core/Viewport.h"
#include "game/flow/GameManager.h"

namespace test_support {

using PrefValues = std::vector<std::pair<std::string, int>>;

/// `shippedSettings`: the content's settings file (the ad units and store name the menus check)
/// in place of none.
inline std::unique_ptr<engine::Runtime> LoadShippedScene(const std::string& scene, int mode, const PrefValues& prefs,
                                                         bool shippedSettings = false) {
    engine::Viewport::width = 1280;
    engine::Viewport::height = 720;
    engine::PrefsStore::Clear();
    engine::Settings::Set(nlohmann::json::object());
    if (shippedSettings) engine::Settings::Load(triad::ContentPaths::BuiltIn().settings());
    // The random stream outlives a run: restart it, so a test does not depend on the ones before it.
    engine::Random::InitState(0);
    for (const auto& [key, value] : prefs) engine::PrefsStore::Write(key, value);
    triad::RegisterAllTypes(triad::ContentPaths::BuiltIn());
    auto rt = std::make_unique<engine::Runtime>();
    triad::InstallSubsystems(*rt, true, triad::ContentPaths::BuiltIn());
    triad::GameManager::Instance().Mode = mode;
    rt->LoadSceneNow(scene);
    return rt;
}

/// Ends the run and leaves the store and the screen as the next test expects them.
inline void EndShippedScene(std::unique_ptr<engine::Runtime>& rt) {
    rt.reset();
    engine::PrefsStore::Clear();
    engine::Viewport::width = 1280;
    engine::Viewport::height = 720;
}

}  // namespace test_support
