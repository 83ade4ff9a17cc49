#pragma once
// The menu screens' registration, and the few steps the three menu screens share: the click
// sound, the menu music's volume, the ad manager and the network test.

#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace triad {

class MobAdsNetwork;

/// Registers MainMenu, BgSoundController, ModeSelection and LevelSelection by name (idempotent).
void RegisterMenuTypes();

namespace menu {

/// Name of the scene object whose audio source plays the menu music (kept across loads by its
/// BgSoundController).
inline constexpr std::string_view kMusicObject = "AudioSource";

/// Plays `click` from the start. A missing source is logged with `owner`'s path and skipped, so a
/// button without its sound still does its work.
void PlayClick(const engine::Ref<engine::AudioSource>& click, const engine::Component& owner);

/// Sets the volume of the audio source on the active scene object named "AudioSource" (the music
/// keeper). When there is none, logs an error naming `owner` and leaves everything else alone.
void SetMusicVolume(float volume, const engine::Component& owner);

/// The live ad manager, or nullptr after logging an error naming `owner` and the step `what`
/// (the scene that should have created it is missing it).
MobAdsNetwork* AdManager(const engine::Component& owner, std::string_view what);

/// True when the device reports a carrier or local network.
bool NetworkReachable();

/// The back key is held: Escape, or the input definitions' "Cancel" (the pad's B and Back).
bool BackHeld();

}  // namespace menu
}  // namespace triad
