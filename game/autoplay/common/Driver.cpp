/*
 * Plays a list of mode and level goals through the game's own screens. Each Tick deals with a
 * full-screen ad first, then passes control to Menus or Gameplay by the name of the scene; these
 * click buttons through Act or let the bot play. The shared phase_ says how far the current goal
 * has come: Menus, Loading once Start or Replay is clicked, Playing, then Result or Leaving, and
 * Exiting on the way to the next goal. EndLevel or Skip records an outcome, and NextGoal moves
 * goal_ on. Tick is to be called once a frame until it returns false.
 */
#include "game/autoplay/common/Driver.h"

#include <fmt/format.h>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/autoplay/common/Eyes.h"
#include "packages/adsdk/AdsSystem.h"

namespace autoplay {

namespace {

// What the screens are called and where their buttons sit.
constexpr const char* kMainMenu = "0_MainMenu";
constexpr const char* kModeSelection = "1_ModeSelection";
constexpr const char* kLevelSelection = "2_LevelSelection";
constexpr const char* kPopups = "/GamePlay/Canvas/Popups/";
constexpr const char* kEnemyCounter = "/GamePlay/Canvas/EnemyCounter/Text";

// These strings are compared with the running scene's name, so "InfantoryMode" must keep this
// spelling, here and in IsGameplay.
const char* GameplayScene(int mode) {
    switch (mode) {
        case kSniper: return "SniperMode";
        case kInfantry: return "InfantoryMode";
        case kTank: return "TankMode";
        default: return "";
    }
}

const char* ModeCard(int mode) {
    switch (mode) {
        case kSniper: return "Sniper";
        case kInfantry: return "Infantry";
        case kTank: return "Tank";
        default: return "";
    }
}

std::string LevelPage(int mode) {
    switch (mode) {
        case kSniper: return "/Canvas/SniperLevels";
        case kInfantry: return "/Canvas/InfantoryLevels";
        case kTank: return "/Canvas/TankLevels";
        default: return "";
    }
}

bool IsGameplay(const std::string& scene) {
    return scene == "SniperMode" || scene == "InfantoryMode" || scene == "TankMode";
}

std::string Popup(const char* name) { return std::string(kPopups) + name; }

}  // namespace

// A digit is used as the mode number itself: "2" gives '2' - '0' = 2. On any other word the result
// is false and `out` is left as it was.
bool ParseModes(const std::string& word, std::vector<int>& out) {
    if (word == "all") {
        out = {kSniper, kInfantry, kTank};
        return true;
    }
    if (word == "1" || word == "2" || word == "3") {
        out = {word[0] - '0'};
        return true;
    }
    return false;
}

bool ParseLevels(const std::string& word, std::vector<int>& out) {
    if (word == "all") {
        out = {1, 2, 3, 4, 5};
        return true;
    }
    // The size test comes first, so an empty word is turned down before its first character is
    // read, and "12" is not taken for level 1.
    if (word.size() == 1 && word[0] >= '1' && word[0] <= '5') {
        out = {word[0] - '0'};
        return true;
    }
    return false;
}

Driver::Driver(DriverOptions options) : options_(std::move(options)), rng_(options_.seed) {
    // Goals run mode by mode: modes {1, 2} with levels {1, 2} give 1-1, 1-2, 2-1, 2-2.
    // Neighbouring goals thus mostly share a mode, which lets Gameplay go on with the popup's Next
    // button.
    for (int m : options_.modes)
        for (int l : options_.levels) goals_.push_back({m, l});
    triesLeft_ = options_.tries;
    // With no goals the run is over at once, so Tick returns before anything indexes goals_.
    done_ = goals_.empty();
    if (options_.keysOnly) hands_.KeysOnly(options_.recordKeys);
}

Driver::~Driver() = default;

bool Driver::allWon() const {
    // Fewer records than goals means that some goal never got a result.
    if (records_.size() < goals_.size()) return false;
    for (const LevelRecord& r : records_)
        if (r.result != "won") return false;
    return true;
}

// True only when the click was made in this call; both a pause still running and a failed click
// give false. Callers change phase_ only on true, and since a failed click leaves nextAct_ alone,
// it is tried again on the next tick.
bool Driver::Act(double now, const std::string& path, double pause) {
    if (now < nextAct_) return false;
    if (!hands_.Click(path)) return false;
    // A person's pace between clicks, and time for the screen to answer. A click is no progress:
    // the wait for a way on runs until the scene changes (or an ad comes), so a menu that cannot
    // be passed ends the run instead of being clicked for ever.
    nextAct_ = now + pause;
    return true;
}

// Records the current goal without playing it. goal_ must still be in range, and the record is
// filled before NextGoal moves it on.
void Driver::Skip(const std::string& result, const std::string& note) {
    LevelRecord r;
    r.mode = goals_[goal_].mode;
    r.level = goals_[goal_].level;
    r.result = result;
    r.note = note;
    EmitRecord(r);
    records_.push_back(r);
    NextGoal();
}

void Driver::NextGoal() {
    // A bot is made for one mode and level, so it must not be carried over to the next goal.
    bot_.reset();
    ++goal_;
    triesLeft_ = options_.tries;
    // From here on goal_ may equal goals_.size(), so goals_[goal_] must not be read once done_ is
    // set.
    if (goal_ >= goals_.size()) done_ = true;
}

bool Driver::Tick(engine::Runtime& rt) {
    if (done_) return false;
    const double now = rt.realTime();
    // Real and game time are followed separately: clicks, ads and menuTimeout go by real seconds,
    // levelTimeout by game seconds.
    const float dt = float(now - lastReal_);
    const float gameDt = float(rt.time() - lastGame_);
    lastReal_ = now;
    lastGame_ = rt.time();
    ++frame_;
    hands_.BeginFrame(now);

    const std::string scene = Eyes::SceneName();
    if (scene != scene_) {
        scene_ = scene;
        sceneSince_ = now;
        // A new scene counts as progress and restarts the wait that menuTimeout measures.
        waitingSince_ = now;
        // A new screen takes a moment to look at before the first click.
        nextAct_ = std::max(nextAct_, now + 0.5);
        // Input held in the old scene must not carry on into the new one.
        hands_.ReleaseAll();
    }

    // A full-screen ad covers everything: close an interstitial once its close button can be
    // found; a rewarded video the player asked for is watched until its countdown has run.
    if (auto ad = adsdk::AdScreen::FullScreen()) {
        // A negative adSince_ means no ad is up, so only the first tick of an ad stores its time.
        if (adSince_ < 0) adSince_ = now;
        hands_.ReleaseAll();
        // Time spent under an ad does not count towards menuTimeout.
        waitingSince_ = now;
        bool rewarded = ad->format == adsdk::AdFormat::Rewarded;
        // wantReward_ is set in Popups when the health offer's Watch button is clicked. Any other
        // ad, rewarded or not, takes the branch below: first seen at 20.0 s, it is closed on the
        // first tick after 20.8 s.
        if (rewarded && wantReward_) {
            if (ad->rewardEarned && now - adSince_ > 0.3) {
                hands_.AnswerAd("close");
                wantReward_ = false;
                ++current_.healthOffers;
                adSince_ = -1;
            }
        } else if (now - adSince_ > 0.8) {
            hands_.AnswerAd("close");
            // Starting the timer afresh means that an ad still up on the next tick gets another
            // close after the same delay.
            adSince_ = -1;
        }
        // Neither the menus nor the bot act while an ad covers the screen.
        return true;
    }
    adSince_ = -1;

    if (IsGameplay(scene)) Gameplay(rt, now, dt, gameDt);
    else Menus(now);

    if (!done_ && now - waitingSince_ > options_.menuTimeout && phase_ != Phase::Playing) {
        engine::Log::Error("autoplay: nothing moved on for {:.0f} s on \"{}\"", now - waitingSince_, scene);
        // In the Exiting phase goal_ has already moved on, so the record then names the next goal.
        // The whole run ends here, not just this goal.
        if (goal_ < goals_.size()) Skip("stuck", "no way on from " + scene);
        done_ = true;
    }
    return !done_;
}

// ---------------------------------------------------------------- menus

void Driver::Menus(double now) {
    if (phase_ == Phase::Playing) {
        // Play was left without a result seen (should not happen): count it as not won.
        if (bot_) EndLevel(engine::Runtime::Get(), "lost", "the level ended with no result popup");
        NextGoal();
    }
    // Loading is kept so that LevelSelection does not press Start again while the level is still
    // opening; every other phase ends here.
    if (phase_ != Phase::Loading) phase_ = Phase::Menus;
    if (scene_ == kMainMenu) MainMenu(now);
    else if (scene_ == kModeSelection) ModeSelection(now);
    else if (scene_ == kLevelSelection) LevelSelection(now);
}

void Driver::MainMenu(double now) {
    // The policy, consent and dialog panels are answered one at a time, and Play is tried only
    // when none of them shows.
    if (Eyes::Shows("/Canvas/Policy")) {
        Act(now, "/Canvas/Policy/Accept");
    } else if (Eyes::Shows("/Canvas/Consent")) {
        Act(now, "/Canvas/Consent/Agree");
    } else if (Eyes::Shows("/Canvas/Dailog")) {
        Act(now, "/Canvas/Dailog/No");
    } else {
        Act(now, "/Canvas/Menu/Play", 1.0);
    }
}

void Driver::ModeSelection(double now) {
    const Goal& g = goals_[goal_];
    std::string card;
    for (const char* page : {"/Canvas/Modes/Page1/", "/Canvas/Modes/Page2/", "/Canvas/Modes/Page3/"}) {
        std::string p = std::string(page) + ModeCard(g.mode);
        // This asks only whether the card exists on some page; Shows below tells whether that page
        // is the one in view.
        if (engine::SceneObject::FindByPath(p)) card = p;
    }
    if (card.empty()) {
        Skip("stuck", "the mode screen has no card for this mode");
        return;
    }
    if (!Eyes::Shows(card)) {
        // The card is on another page: the arrows turn the pages.
        if (!Act(now, "/Canvas/Right")) Act(now, "/Canvas/Left");
        return;
    }
    // The outline marks the chosen card, so this takes two clicks on separate ticks: first the
    // card, then Select.
    if (!Eyes::Shows(card + "/Outline")) Act(now, card);
    else Act(now, "/Canvas/Select", 1.0);
}

void Driver::LevelSelection(double now) {
    const Goal& g = goals_[goal_];
    const std::string page = LevelPage(g.mode);
    if (!Eyes::Shows(page)) {
        // The levels of another mode: back to the mode screen.
        Act(now, "/Canvas/Back", 1.0);
        return;
    }
    if (phase_ == Phase::Loading) return;
    const std::string level = page + "/Grid/Level" + std::to_string(g.level);
    // Skip does not go through Act, so the pause is tested here; a freshly opened screen gets its
    // half second before a lock is believed.
    if (now < nextAct_) return;
    if (Eyes::Shows(level + "/Lock")) {
        Skip("locked", fmt::format("level {} is locked: an earlier level was not won", g.level));
        // Set by hand for the same reason: without it, a row of locked goals would be skipped one
        // per tick.
        nextAct_ = now + 0.35;
        return;
    }
    if (!Eyes::Shows(level + "/Outline")) {
        Act(now, level);
        return;
    }
    // A mode with no bot yet is not started: it is reported, and the run goes on.
    if (!bot_) bot_ = options_.makeBot ? options_.makeBot(g.mode, g.level) : nullptr;
    // Null when no makeBot was given or when it has no bot for this mode.
    if (!bot_) {
        Skip("no bot", std::string("no bot plays the ") + ModeName(g.mode) + " mode yet");
        return;
    }
    // If the click has to wait, bot_ is kept and the next tick tries Start again without making
    // another.
    if (Act(now, "/Canvas/Start", 1.0)) phase_ = Phase::Loading;
}

// ---------------------------------------------------------------- a level

void Driver::StartLevel(engine::Runtime& rt, double now) {
    const Goal& g = goals_[goal_];
    // A fresh record for every try, so a replay does not inherit the kills or health offers of the
    // try before.
    current_ = LevelRecord{};
    current_.mode = g.mode;
    current_.level = g.level;
    levelRealStart_ = now;
    levelGameStart_ = rt.time();
    levelFrameStart_ = frame_;
    // Host time, kept beside the runtime's own real time; the steady clock is not moved by changes
    // to the system clock.
    wallStart_ = std::chrono::steady_clock::now();
    nextProgress_ = now + 10;
    wantReward_ = false;
    offerTaken_ = false;
    // LevelSelection has already made the bot on the usual way in. After a replay it is gone,
    // because EndLevel drops it, and a new one is made here.
    if (!bot_ && options_.makeBot) bot_ = options_.makeBot(g.mode, g.level);
    phase_ = Phase::Playing;
    waitingSince_ = now;
    if (options_.progress) std::fprintf(stderr, "autoplay: %s level %d: playing\n", ModeName(g.mode), g.level);
}

// Closes the record of the try being played and moves to Result. It leaves goal_ alone, so the
// same goal can be replayed; callers that want Leaving instead must set it after this call.
void Driver::EndLevel(engine::Runtime& rt, const std::string& result, const std::string& note) {
    hands_.ReleaseAll();
    current_.result = result;
    current_.note = note;
    current_.gameSeconds = rt.time() - levelGameStart_;
    current_.realSeconds = rt.realTime() - levelRealStart_;
    current_.frames = frame_ - levelFrameStart_;
    current_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    if (bot_) {
        // The bot's counts have to be read before the reset below destroys it.
        Tally t = bot_->Counted();
        current_.shots = t.shots;
        current_.hits = t.hits;
        current_.damageTaken = t.damageTaken;
    }
    EmitRecord(current_);
    records_.push_back(current_);
    if (options_.progress)
        std::fprintf(stderr, "autoplay: %s level %d: %s after %.0f game seconds%s%s\n", ModeName(current_.mode),
                     current_.level, result.c_str(), current_.gameSeconds, note.empty() ? "" : ": ", note.c_str());
    bot_.reset();
    phase_ = Phase::Result;
    waitingSince_ = rt.realTime();
}

void Driver::Progress(double now) {
    if (!options_.progress || now < nextProgress_) return;
    nextProgress_ = now + 10;
    std::string health;
    // The fill is a share of the whole bar, so 0.75 prints as 75%.
    if (auto f = Eyes::Fill("/GamePlay/Canvas/HealthBar/Fill")) health = fmt::format(" | health {:.0f}%", *f * 100);
    std::string status = bot_ ? bot_->Status() : std::string();
    std::fprintf(stderr, "autoplay: %s level %d | %.0f s | kills %d%s%s%s\n", ModeName(current_.mode), current_.level,
                 now - levelRealStart_, current_.kills, health.c_str(), status.empty() ? "" : " | ", status.c_str());
}

// Returns true whenever one of these popups is up, even if its click still has to wait, so that
// Gameplay keeps the bot's hands off meanwhile.
bool Driver::Popups(double now) {
    // Popups over play: each is answered as a player would.
    if (Eyes::Shows(Popup("RateUs"))) {
        Act(now, Popup("RateUs") + "/Panel/Later");
        return true;
    }
    if (Eyes::Shows(Popup("HealthOffer"))) {
        // The offer is accepted at most once per try, since StartLevel clears offerTaken_; a
        // second offer is declined.
        if (bot_ && bot_->WantsHealth() && !offerTaken_) {
            if (Act(now, Popup("HealthOffer") + "/Panel/Watch")) {
                // Set only after the click went through; it makes Tick watch the coming rewarded
                // ad until the reward is earned.
                wantReward_ = true;
                offerTaken_ = true;
            }
        } else {
            Act(now, Popup("HealthOffer") + "/Panel/No");
        }
        return true;
    }
    if (Eyes::Shows(Popup("Pause"))) {
        Act(now, Popup("Pause") + "/Panel/Resume");
        return true;
    }
    return false;
}

// Handles one tick in a gameplay scene according to phase_. A click that leads out of the level is
// followed at once by NextGoal and Exiting, so it is not repeated while the scene changes.
void Driver::Gameplay(engine::Runtime& rt, double now, float dt, float gameDt) {
    const Goal& g = goals_[goal_];
    const bool won = Eyes::Shows(Popup("LevelComplete")) || Eyes::Shows(Popup("AllLevelsComplete"));
    const bool lost = Eyes::Shows(Popup("LevelFailed"));

    if (phase_ == Phase::Menus || phase_ == Phase::Loading) {
        // For example, a sniper goal that finds itself in "TankMode" is given up as stuck instead
        // of being played by the wrong bot.
        if (scene_ != GameplayScene(g.mode)) {
            Skip("stuck", "the level selection opened " + scene_);
            return;
        }
        if (won || lost) return;  // a replay's old popup, until the scene reloads
        StartLevel(rt, now);
    }

    if (phase_ == Phase::Playing) {
        // Play is never "stuck": the wait for a way on starts at the result.
        waitingSince_ = now;
        // Read before the result is looked at, so the last kill still gets into the record; when
        // the counter cannot be read, the last value stands.
        if (auto c = Eyes::ReadCounter(kEnemyCounter)) current_.kills = c->value;
        if (won || lost) {
            EndLevel(rt, won ? "won" : "lost", won ? "" : "the level-failed popup came up");
            nextAct_ = now + 1.0;  // a look at the popup
            return;
        }
        if (rt.time() - levelGameStart_ > options_.levelTimeout) {
            EndLevel(rt, "timeout", fmt::format("not won in {:.0f} game seconds", options_.levelTimeout));
            // EndLevel has just set Result, but no result popup is up to click on, so the phase is
            // changed to Leaving.
            phase_ = Phase::Leaving;
            return;
        }
        if (!bot_) {
            EndLevel(rt, "no bot", std::string("no bot plays the ") + ModeName(g.mode) + " mode yet");
            phase_ = Phase::Leaving;
            return;
        }
        // Popups go before the bot, and held input is released so that nothing stays pressed
        // behind them.
        if (Popups(now)) {
            hands_.ReleaseAll();
            return;
        }
        BotFrame f{hands_, float(now), dt, gameDt, g.level, rng_};
        bot_->Play(f);
        Progress(now);
        return;
    }

    if (phase_ == Phase::Leaving) {
        // Out of a level with no result: pause, then the pause popup's menu button.
        for (const char* name : {"Pause", "LevelFailed"})
            if (Eyes::Shows(Popup(name))) {
                // The goal is passed only when the Menu click succeeds; until then each tick tries
                // again.
                if (Act(now, Popup(name) + "/Panel/Menu", 1.0)) {
                    NextGoal();
                    phase_ = Phase::Exiting;
                }
                return;
            }
        // The HUD's pause button, or the keyboard's P when something covers the button.
        if (!Act(now, "/GamePlay/Canvas/Pause") && now >= nextAct_) {
            // Reached only when the pause was over and the click itself failed. A key tap does not
            // go through Act, so its pause is set by hand.
            hands_.TapKey("P");
            nextAct_ = now + 0.5;
        }
        return;
    }
    // Menus() ends this phase once a scene outside gameplay is up.
    if (phase_ == Phase::Exiting) return;  // the next scene is on its way

    // The result popup: on to the next level, a replay, or the menu for another mode.
    if (phase_ == Phase::Result) {
        if (Eyes::Shows(Popup("RateUs"))) {
            Act(now, Popup("RateUs") + "/Panel/Later");
            return;
        }
        if (now < nextAct_) return;
        const LevelRecord& last = records_.back();
        // With 3 tries, losses at 3 and 2 left are replayed and the loss at 1 moves on, so the
        // level is played three times at most. Only "lost" is replayed.
        if (last.result == "lost" && triesLeft_ > 1) {
            if (Act(now, Popup("LevelFailed") + "/Panel/Replay", 1.0)) {
                --triesLeft_;
                // Loading makes the check above wait until the old failure popup has gone before
                // StartLevel runs.
                phase_ = Phase::Loading;
            }
            return;
        }
        // Only a look ahead: the button depends on the next goal's mode, but goal_ must not move
        // until the click has succeeded.
        std::size_t next = goal_ + 1;
        if (next >= goals_.size()) {
            NextGoal();  // the last one: the run ends on the popup
            return;
        }
        const Goal& n = goals_[next];
        std::string popup =
            won ? (Eyes::Shows(Popup("LevelComplete")) ? Popup("LevelComplete") : Popup("AllLevelsComplete"))
                : Popup("LevelFailed");
        bool sameMode = n.mode == g.mode;
        // Next serves only a won level followed by a goal in the same mode; a last sniper level
        // followed by an infantry one goes through Menu.
        if (sameMode && won && Eyes::Shows(popup + "/Panel/Next")) {
            if (Act(now, popup + "/Panel/Next", 1.0)) {
                NextGoal();
                phase_ = Phase::Exiting;
            }
        } else if (Act(now, popup + "/Panel/Menu", 1.0)) {
            NextGoal();
            phase_ = Phase::Exiting;
        }
    }
}

}  // namespace autoplay
