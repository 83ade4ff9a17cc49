#pragma once
// The autoplay driver: plays a list of levels from the main menu on, as a person would. It
// accepts the privacy policy, picks the mode and the level, waits through the loading screen,
// closes interstitial ads (and watches a rewarded video to its end when it took the health
// offer), hands the level to the mode's bot, reads the result popup, and goes on to the next
// level or stops. Call Tick once before every frame.

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/autoplay/common/Hands.h"
#include "game/autoplay/common/ModeBot.h"
#include "game/autoplay/common/Report.h"

namespace engine {
class Runtime;
}

namespace autoplay {

struct DriverOptions {
    std::vector<int> modes{kInfantry};  ///< in the order played
    std::vector<int> levels{1};         ///< of each mode, in the order played
    unsigned seed = 1;
    double levelTimeout = 900;  ///< game seconds before a level counts as not won
    double menuTimeout = 60;    ///< real seconds on the menus with no way on
    int tries = 1;              ///< plays of a level before giving up on it
    bool progress = true;       ///< a progress line on stderr while playing
    bool keysOnly = false;      ///< the keyboard alone (Hands::KeysOnly)
    /// With keysOnly: where the keys pressed are written as script lines (nullptr: nowhere).
    std::shared_ptr<std::ostream> recordKeys;
    /// The bot for a mode's level, or nullptr when the mode has none (MakeModeBot, the
    /// dispatch point, unless a test plugs in its own).
    std::function<std::unique_ptr<ModeBot>(int mode, int level)> makeBot;
};

class Driver {
public:
    explicit Driver(DriverOptions options);
    ~Driver();

    /// Acts for the coming frame. False once every level is done (the run may end).
    bool Tick(engine::Runtime& rt);
    bool done() const { return done_; }

    const std::vector<LevelRecord>& records() const { return records_; }
    /// True when every level planned was won.
    bool allWon() const;

private:
    struct Goal {
        int mode, level;
    };
    enum class Phase { Menus, Loading, Playing, Result, Leaving, Exiting };

    void Menus(double now);
    void MainMenu(double now);
    void ModeSelection(double now);
    void LevelSelection(double now);
    void Gameplay(engine::Runtime& rt, double now, float dt, float gameDt);
    bool Popups(double now);
    void StartLevel(engine::Runtime& rt, double now);
    void EndLevel(engine::Runtime& rt, const std::string& result, const std::string& note);
    void NextGoal();
    bool Act(double now, const std::string& path, double pause = 0.35);
    void Progress(double now);
    void Skip(const std::string& result, const std::string& note);

    DriverOptions options_;
    std::vector<Goal> goals_;
    std::size_t goal_ = 0;
    int triesLeft_ = 1;
    Phase phase_ = Phase::Menus;
    bool done_ = false;

    Hands hands_;
    std::mt19937 rng_;
    std::unique_ptr<ModeBot> bot_;
    std::vector<LevelRecord> records_;
    LevelRecord current_;

    std::string scene_;
    double sceneSince_ = 0;    ///< real time the scene on screen became active
    double nextAct_ = 0;       ///< real time of the next click at the earliest
    double adSince_ = -1;      ///< real time an ad came on screen
    bool wantReward_ = false;  ///< the health offer was taken: the video is watched to its end
    bool offerTaken_ = false;
    double lastReal_ = 0;
    double lastGame_ = 0;
    double levelRealStart_ = 0, levelGameStart_ = 0;
    long levelFrameStart_ = 0;
    long frame_ = 0;
    double waitingSince_ = 0;  ///< real time the menus last moved on
    double nextProgress_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
};

/// Reads "1", "2", "3" or "all" (modes) and "1".."5" or "all" (levels); false on anything else.
bool ParseModes(const std::string& word, std::vector<int>& out);
bool ParseLevels(const std::string& word, std::vector<int>& out);

}  // namespace autoplay
