/*
 * Translates the game's events into analytics SDK calls, one or two for each operation. The level
 * operations send a progression event and then go through LogEvent, while the rest call the SDK
 * directly. Nothing is kept between calls.
 */
#include "game/ads/Analytics.h"

#include <fmt/format.h>

#include "packages/analytics/GameAnalytics.h"

namespace triad {

using analytics::GameAnalytics;
using analytics::GAProgressionStatus;

// The argument is unnamed because no value passed here changes the session.
void Analytics::initialize(int) { GameAnalytics::Initialize(); }

void Analytics::LogEvent(const std::string& eventCategory, const std::string& eventName, float value) {
    // fmt writes a float in its shortest round-trip form: 1 -> "1", 3 -> "3", 2.5 -> "2.5".
    GameAnalytics::NewDesignEvent(fmt::format("{}:{}:{}", eventCategory, eventName, value));
}

void Analytics::LogScreen(const std::string& screenName) { GameAnalytics::NewDesignEvent("screenName:" + screenName); }

// Level 7 sends a progression event with score 7, then the design event
// "LevelStart:levelNumber:7".
void Analytics::LogLevelStart(int levelNo) {
    GameAnalytics::NewProgressionEvent(GAProgressionStatus::Start, "GamePlay", "Level", levelNo);
    LogEvent("LevelStart", "levelNumber", float(levelNo));
}

void Analytics::LogLevelComplete(int levelNo) {
    GameAnalytics::NewProgressionEvent(GAProgressionStatus::Complete, "GamePlay", "Level", levelNo);
    LogEvent("LevelComplete", "levelNumber", float(levelNo));
}

void Analytics::LogLevelFail(int levelNo) {
    GameAnalytics::NewProgressionEvent(GAProgressionStatus::Fail, "GamePlay", "Level", levelNo);
    LogEvent("LevelFail", "levelNumber", float(levelNo));
}

// The ad event takes its placement as text, so 3 is sent as "3".
void Analytics::rewardedVideoFailed(const std::string& scene, int value) {
    GameAnalytics::NewAdEvent(analytics::GAAdAction::FailedShow, analytics::GAAdType::RewardedVideo, scene,
                              std::to_string(value));
}

void Analytics::rewardGivenToUser(const std::string& scene, int value) {
    GameAnalytics::NewAdEvent(analytics::GAAdAction::RewardReceived, analytics::GAAdType::RewardedVideo, scene,
                              std::to_string(value));
}

void Analytics::GameOver() { GameAnalytics::EndSession(); }

}  // namespace triad
