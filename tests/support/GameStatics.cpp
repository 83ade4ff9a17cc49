// The game's own statics, back to their start before and after every test of a game suite, so
// each test starts a new run from nothing. A new static in the game goes here too. What a type
// registration wires (observers, RegisteredHooks) is not run state and stays; the running hooks
// go back to the registered ones.
#include "game/ads/MobAdsNetwork.h"
#include "game/ads/RewardedVideo.h"
#include "game/flow/BgSoundController.h"
#include "game/flow/FadeScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/GamePlayScript.h"
#include "game/flow/LevelHooks.h"
#include "game/tank/TankController.h"
#include "support/LogWatch.h"

namespace {
const test_support::RunReset kGame([] {
    triad::GameManager::instance.reset();
    triad::MobAdsNetwork::ResetStatics();
    triad::RewardedVideo::ResetStatics();
    triad::BgSoundController::instance = nullptr;
    triad::FadeScript::Static = nullptr;
    triad::GamePlayScript::Static = nullptr;
    triad::ResetHooks();
    triad::TankGame::PlayerScore = 0;
});
}  // namespace
