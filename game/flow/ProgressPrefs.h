#pragma once
// The progress store: the game's only persistent state, one getter and one setter per key over
// the preferences store (engine::PrefsStore). Values pass through as they are: no validation,
// clamping, caching or defaults here; a key never written reads 0. Every setter is one committed
// write, so nothing needs flushing. Level numbers are 1-based (1..5). Main thread only.

namespace triad {

class ProgressPrefs {
public:
    ProgressPrefs() = delete;  // static operations only

    /// "TankLevel": highest unlocked tank level; 0 before level selection first initialises it.
    static void SetTankLevelNumber(int x);
    static int GetTankLevelNumber();
    /// "SniperLevel": highest unlocked sniper level.
    static void SetSniperLevelNumber(int x);
    static int GetSniperLevelNumber();
    /// "InfantoryLevel": highest unlocked infantry level.
    static void SetInfantoryLevelNumber(int x);
    static int GetInfantoryLevelNumber();

    /// "TanklevelConditions": the tank level chosen for play.
    static void SetTankCurrentLevelNumber(int x);
    static int GetTankCurrentLevelNumber();
    /// "SniperlevelConditions": the sniper level chosen for play.
    static void SetSniperCurrentLevelNumber(int x);
    static int GetSniperCurrentLevelNumber();
    /// "InfantorylevelConditions": the infantry level chosen for play.
    static void SetInfantoryCurrentLevelNumber(int x);
    static int GetInfantoryCurrentLevelNumber();

    /// "Coins": coin balance (nothing in the game uses it yet).
    static void SetCoins(int x);
    static int GetCoins();
    /// "Policy": 1 once the privacy policy has been accepted.
    static void SetPolicy(int x);
    static int GetPolicy();
    /// "Rate": 1 once the player has chosen to rate the game.
    static void SetRateUs(int x);
    static int GetRateUs();
    /// "CutScene": 1 once the intro cut scene has played to its end.
    static void SetCutScene(int x);
    static int GetCutScene();
    /// "TankTutorial": 1 once the tank tutorial has been completed.
    static void SetTankTutorial(int x);
    static int GetTankTutorial();
    /// "Consent": 1 once the consent dialog has been answered, either way.
    static void SetConsent(int x);
    static int GetConsent();
};

}  // namespace triad
