/*
 * Turns the game's reports into SDK calls: free-form texts become design events with
 * colon-separated ids, level results become a progression event followed by a design event, and
 * rewarded video outcomes become ad events. The session is opened by initialize and closed by
 * GameOver.
 */
#include "game/ads/Analytics.h"

#include <fmt/format.h>

#include "packages/analytics/AnalyticsSdk.h"

namespace triad {

using analytics::Sdk;
using analytics::Stage;

void Analytics::initialize(int) { Sdk::Initialize(); }

void Analytics::LogEvent(const std::string& eventCategory, const std::string& eventName, float value) {
    // fmt writes a float in its shortest round-trip form: 1 -> "1", 3 -> "3", 2.5 -> "2.5".
    Sdk::SendDesign(fmt::format("{}:{}:{}", eventCategory, eventName, value));
}

void Analytics::LogScreen(const std::string& screenName) { Sdk::SendDesign("screenName:" + screenName); }

// Level 3 goes out twice: as a progression event with score 3, and as the design id
// "LevelStart:levelNumber:3", because a whole float prints without decimals. The complete and fail
// reports follow the same pattern.
void Analytics::LogLevelStart(int levelNo) {
    Sdk::SendProgression(Stage::Start, "GamePlay", "Level", levelNo);
    LogEvent("LevelStart", "levelNumber", float(levelNo));
}

void Analytics::LogLevelComplete(int levelNo) {
    Sdk::SendProgression(Stage::Complete, "GamePlay", "Level", levelNo);
    LogEvent("LevelComplete", "levelNumber", float(levelNo));
}

void Analytics::LogLevelFail(int levelNo) {
    Sdk::SendProgression(Stage::Fail, "GamePlay", "Level", levelNo);
    LogEvent("LevelFail", "levelNumber", float(levelNo));
}

void Analytics::rewardedVideoFailed(const std::string& scene, int value) {
    Sdk::SendAd(analytics::AdAction::FailedShow, analytics::AdFormat::RewardedVideo, scene, std::to_string(value));
}

void Analytics::rewardGivenToUser(const std::string& scene, int value) {
    Sdk::SendAd(analytics::AdAction::RewardReceived, analytics::AdFormat::RewardedVideo, scene, std::to_string(value));
}

void Analytics::GameOver() { Sdk::EndSession(); }

}  // namespace triad
