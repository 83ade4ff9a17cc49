#pragma once
// The analytics SDK: a session of design, progression and ad events.
//
// Every event becomes one record: {"session": id, "seq": n (1, 2, ... within the session),
// "t": real seconds of the run, "ts": wall-clock Unix seconds, "category": ..., fields}. The
// record is appended as one line to analytics.jsonl in App::dataFolder() and
// flushed at once; a file that cannot be written is reported once (Log::Error) and the events go
// on to the event stream and to RecentEvents. Categories and their stream events:
//   "design"       {id, value?}                 stream kind "design"
//   "progression"  {status, p1, p2?, p3?, score?} stream kind "progression"
//                  (status "start" | "complete" | "fail")
//   "ad"           {action, type, network, placement}  stream kind "ad"
//   "session_start", "session_end" {length}      file and RecentEvents only
// An event with an invalid id or part is dropped with a Log::Error naming it. Main thread only.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace analytics {

enum class Stage { Undefined, Start, Complete, Fail };
enum class AdAction { Undefined, Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class AdFormat { Undefined, Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };

class Sdk {
public:
    /// Starts a session (new id, "session_start" record). Ignored while a session runs.
    static void Initialize();
    /// Ends the session ("session_end" record with its length in real seconds); the next event
    /// or Initialize starts a new one. Ignored when no session runs.
    static void EndSession();
    /// True while a session runs. An event sent before Initialize starts the session itself.
    static bool IsInitialized();
    /// The running session's id (32 hex digits); empty when none runs.
    static const std::string& SessionId();

    /// A design event. `eventId` is 1 to 5 parts joined by ':', each 1 to 64 characters of
    /// letters, digits, spaces and - _ . ( ) ! ?
    static void SendDesign(std::string_view eventId);
    static void SendDesign(std::string_view eventId, double value);

    /// A progression event: status, 1 to 3 progression parts (same rule as an id part) and an
    /// optional integer score.
    static void SendProgression(Stage status, std::string_view p1);
    static void SendProgression(Stage status, std::string_view p1, int score);
    static void SendProgression(Stage status, std::string_view p1, std::string_view p2);
    static void SendProgression(Stage status, std::string_view p1, std::string_view p2, int score);
    static void SendProgression(Stage status, std::string_view p1, std::string_view p2, std::string_view p3);
    static void SendProgression(Stage status, std::string_view p1, std::string_view p2, std::string_view p3, int score);

    /// An ad event: what happened (not Undefined), the ad type (not Undefined), the ad network's
    /// name and the placement (each 1 to 64 characters).
    static void SendAd(AdAction action, AdFormat type, std::string_view adSdkName, std::string_view adPlacement);

    /// The last records (at most RecentCapacity), oldest first; copies.
    static std::vector<nlohmann::json> RecentEvents();
    static constexpr std::size_t RecentCapacity = 256;

    /// Forgets the session, the recent records and the reported file errors without writing
    /// anything (a new run in the same process: tests).
    static void Reset();

    /// Wire names: "start" / "complete" / "fail"; "failed_show", "reward_received", ...;
    /// "rewarded_video", "interstitial", ... ("undefined" for Undefined).
    static const char* StatusName(Stage status);
    static const char* ActionName(AdAction action);
    static const char* TypeName(AdFormat type);
};

}  // namespace analytics
