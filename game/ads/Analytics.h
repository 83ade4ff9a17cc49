#pragma once
// The game's analytics facade: every screen reports what the player does through these static
// operations, which forward to the analytics SDK. The facade keeps no state. Event texts are the
// callers' and are sent exactly as given; the SDK drops an event whose id it cannot accept and
// logs an error naming it.

#include <string>

namespace triad {

class Analytics {
public:
    Analytics() = delete;

    /// Starts the analytics session (`val` is ignored).
    static void initialize(int val);
    /// Design event "eventCategory:eventName:value", the value in its shortest decimal form
    /// (1 gives "1", 2.5 gives "2.5"); no numeric value is attached.
    static void LogEvent(const std::string& eventCategory, const std::string& eventName, float value);
    /// Design event "screenName:" + screenName.
    static void LogScreen(const std::string& screenName);
    /// Progression event (start, "GamePlay", "Level", score levelNo), then
    /// LogEvent("LevelStart", "levelNumber", levelNo).
    static void LogLevelStart(int levelNo);
    /// The same with status complete and "LevelComplete".
    static void LogLevelComplete(int levelNo);
    /// The same with status fail and "LevelFail".
    static void LogLevelFail(int levelNo);
    /// Ad event (failed to show, rewarded video, network `scene`, placement `value` in decimal).
    static void rewardedVideoFailed(const std::string& scene, int value);
    /// Ad event (reward received, rewarded video, network `scene`, placement `value` in decimal).
    static void rewardGivenToUser(const std::string& scene, int value);
    /// Ends the analytics session.
    static void GameOver();
};

}  // namespace triad
