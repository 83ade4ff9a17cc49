/*
 * Registers the menu component types and gives the menu screens helpers that tolerate missing
 * scene pieces. The click, music and ad manager helpers log what is absent under the calling
 * component's path, then return without throwing, so a button handler can carry on. The network
 * and back key helpers are plain queries that keep no state.
 */
#include "game/flow/MenuTypes.h"

#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Controls.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/flow/BgSoundController.h"
#include "game/flow/LevelSelection.h"
#include "game/flow/MainMenu.h"
#include "game/flow/ModeSelection.h"
#include "game/flow/SettingsScreen.h"

namespace triad {

void RegisterMenuTypes() {
    engine::TypeRegistry::Add<MainMenu>();
    engine::TypeRegistry::Add<BgSoundController>();
    engine::TypeRegistry::Add<ModeSelection>();
    engine::TypeRegistry::Add<LevelSelection>();
    // The settings screen's types are registered through their own function.
    RegisterSettingsTypes();
}

namespace menu {

void PlayClick(const engine::Ref<engine::AudioSource>& click, const engine::Component& owner) {
    if (engine::AudioSource* source = click.get()) {
        source->Play();
        return;
    }
    // Once per button owner and run: a menu without its sound is still used click after click.
    const char* state = click.assigned() ? "gone" : "not set";
    // The first argument is the key for reporting once. It holds path and state, so a source that
    // was unset and one that has since gone are reported separately.
    engine::Runtime::ErrorOnce(fmt::format("click sound:{}:{}", owner.Path(), state),
                               fmt::format("{}: the click sound is {}", owner.Path(), state));
}

void SetMusicVolume(float volume, const engine::Component& owner) {
    engine::SceneObject* go = engine::SceneObject::Find(kMusicObject);
    // A missing object and an object without an AudioSource both end as null and share one error.
    engine::AudioSource* music = go ? go->Get<engine::AudioSource>() : nullptr;
    if (!music) {
        engine::Log::Error("{}: no active object named \"{}\" with an AudioSource plays the music", owner.Path(),
                           kMusicObject);
        return;
    }
    music->volume = volume;
}

MobAdsNetwork* AdManager(const engine::Component& owner, std::string_view what) {
    if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) return ads;
    engine::Log::Error("{}: {} skipped: there is no ad manager (MobAdsNetwork) in the run", owner.Path(), what);
    return nullptr;
}

bool NetworkReachable() { return engine::App::network() != engine::NetworkState::Offline; }

bool BackHeld() {
    using engine::Controls;
    // HasAxis comes first so that ButtonHeld is not asked about a "Cancel" the input definitions
    // lack.
    return Controls::KeyHeld(engine::KeyCode::Escape) ||
           (Controls::HasAxis("Cancel") && Controls::ButtonHeld("Cancel"));
}

}  // namespace menu
}  // namespace triad
