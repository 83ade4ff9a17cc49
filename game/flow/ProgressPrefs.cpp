/*
 * Maps each progress value to one integer in the preferences store. The setter and getter of a
 * pair share one key constant, so a value is read back from the place it was written to. The class
 * keeps no copy, so a getter goes to the store on each call.
 */
#include "game/flow/ProgressPrefs.h"

#include "engine/core/Prefs.h"

namespace triad {

using engine::Prefs;

namespace {
// The stored key strings; saved progress depends on them staying exactly as they are.
constexpr const char* kTankLevel = "TankLevel";
constexpr const char* kSniperLevel = "SniperLevel";
constexpr const char* kInfantoryLevel = "InfantoryLevel";
// The chosen-level keys spell "level" in lower case, unlike the unlock keys above. Changing a
// letter would make the value of an existing player read as 0.
constexpr const char* kTankCurrentLevel = "TanklevelConditions";
constexpr const char* kSniperCurrentLevel = "SniperlevelConditions";
constexpr const char* kInfantoryCurrentLevel = "InfantorylevelConditions";
constexpr const char* kCoins = "Coins";
constexpr const char* kPolicy = "Policy";
constexpr const char* kRate = "Rate";
constexpr const char* kCutScene = "CutScene";
constexpr const char* kTankTutorial = "TankTutorial";
constexpr const char* kConsent = "Consent";
}  // namespace

// The number replaces the stored one even when it is lower, so a caller that unlocks levels has to
// compare with the getter first.
void ProgressPrefs::SetTankLevelNumber(int x) { Prefs::SetInt(kTankLevel, x); }
int ProgressPrefs::GetTankLevelNumber() { return Prefs::GetInt(kTankLevel); }
void ProgressPrefs::SetSniperLevelNumber(int x) { Prefs::SetInt(kSniperLevel, x); }
int ProgressPrefs::GetSniperLevelNumber() { return Prefs::GetInt(kSniperLevel); }
void ProgressPrefs::SetInfantoryLevelNumber(int x) { Prefs::SetInt(kInfantoryLevel, x); }
int ProgressPrefs::GetInfantoryLevelNumber() { return Prefs::GetInt(kInfantoryLevel); }

// Kept apart from the unlock number: choosing level 2 for a replay leaves an unlocked level 4 as
// it is.
void ProgressPrefs::SetTankCurrentLevelNumber(int x) { Prefs::SetInt(kTankCurrentLevel, x); }
int ProgressPrefs::GetTankCurrentLevelNumber() { return Prefs::GetInt(kTankCurrentLevel); }
void ProgressPrefs::SetSniperCurrentLevelNumber(int x) { Prefs::SetInt(kSniperCurrentLevel, x); }
int ProgressPrefs::GetSniperCurrentLevelNumber() { return Prefs::GetInt(kSniperCurrentLevel); }
void ProgressPrefs::SetInfantoryCurrentLevelNumber(int x) { Prefs::SetInt(kInfantoryCurrentLevel, x); }
int ProgressPrefs::GetInfantoryCurrentLevelNumber() { return Prefs::GetInt(kInfantoryCurrentLevel); }

// Stores a new balance and does not add to the old one.
void ProgressPrefs::SetCoins(int x) { Prefs::SetInt(kCoins, x); }
int ProgressPrefs::GetCoins() { return Prefs::GetInt(kCoins); }
void ProgressPrefs::SetPolicy(int x) { Prefs::SetInt(kPolicy, x); }
int ProgressPrefs::GetPolicy() { return Prefs::GetInt(kPolicy); }
void ProgressPrefs::SetRateUs(int x) { Prefs::SetInt(kRate, x); }
int ProgressPrefs::GetRateUs() { return Prefs::GetInt(kRate); }
void ProgressPrefs::SetCutScene(int x) { Prefs::SetInt(kCutScene, x); }
int ProgressPrefs::GetCutScene() { return Prefs::GetInt(kCutScene); }
void ProgressPrefs::SetTankTutorial(int x) { Prefs::SetInt(kTankTutorial, x); }
int ProgressPrefs::GetTankTutorial() { return Prefs::GetInt(kTankTutorial); }
// Either answer stores 1 here. Which answer it was belongs to "ConsentSet", which has no accessor
// in this class.
void ProgressPrefs::SetConsent(int x) { Prefs::SetInt(kConsent, x); }
int ProgressPrefs::GetConsent() { return Prefs::GetInt(kConsent); }

}  // namespace triad
