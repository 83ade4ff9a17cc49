/*
 * Gives each progress value one fixed integer key in the preferences store, and the getters and
 * setters below are one-line reads and writes of those keys. No state is kept here, so a read
 * after a write goes back to the store.
 */
#include "game/flow/ProgressPrefs.h"

#include "engine/core/PrefsStore.h"

namespace triad {

using engine::PrefsStore;

namespace {
// The stored key strings; saved progress depends on them staying exactly as they are.
constexpr const char* kTankLevel = "TankLevel";
constexpr const char* kSniperLevel = "SniperLevel";
// The spelling is part of the key. Correcting it would make the getter read a key that was never
// written, so it would return 0 and the unlocked infantry levels would seem lost.
constexpr const char* kInfantoryLevel = "InfantoryLevel";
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

// The new number replaces the old one without a comparison: writing 2 over 4 leaves 2. A caller
// that only means to raise the unlock has to read first.
void ProgressPrefs::SetTankLevelNumber(int x) { PrefsStore::Write(kTankLevel, x); }
int ProgressPrefs::GetTankLevelNumber() { return PrefsStore::Read(kTankLevel); }
void ProgressPrefs::SetSniperLevelNumber(int x) { PrefsStore::Write(kSniperLevel, x); }
int ProgressPrefs::GetSniperLevelNumber() { return PrefsStore::Read(kSniperLevel); }
void ProgressPrefs::SetInfantoryLevelNumber(int x) { PrefsStore::Write(kInfantoryLevel, x); }
int ProgressPrefs::GetInfantoryLevelNumber() { return PrefsStore::Read(kInfantoryLevel); }

void ProgressPrefs::SetTankCurrentLevelNumber(int x) { PrefsStore::Write(kTankCurrentLevel, x); }
int ProgressPrefs::GetTankCurrentLevelNumber() { return PrefsStore::Read(kTankCurrentLevel); }
void ProgressPrefs::SetSniperCurrentLevelNumber(int x) { PrefsStore::Write(kSniperCurrentLevel, x); }
int ProgressPrefs::GetSniperCurrentLevelNumber() { return PrefsStore::Read(kSniperCurrentLevel); }
void ProgressPrefs::SetInfantoryCurrentLevelNumber(int x) { PrefsStore::Write(kInfantoryCurrentLevel, x); }
int ProgressPrefs::GetInfantoryCurrentLevelNumber() { return PrefsStore::Read(kInfantoryCurrentLevel); }

// This sets the whole balance, it does not add: a gain of 50 is SetCoins(GetCoins() + 50).
void ProgressPrefs::SetCoins(int x) { PrefsStore::Write(kCoins, x); }
int ProgressPrefs::GetCoins() { return PrefsStore::Read(kCoins); }
// The flags from here on are plain ints, and a stored 0 cannot be told from a key never written.
void ProgressPrefs::SetPolicy(int x) { PrefsStore::Write(kPolicy, x); }
int ProgressPrefs::GetPolicy() { return PrefsStore::Read(kPolicy); }
void ProgressPrefs::SetRateUs(int x) { PrefsStore::Write(kRate, x); }
int ProgressPrefs::GetRateUs() { return PrefsStore::Read(kRate); }
void ProgressPrefs::SetCutScene(int x) { PrefsStore::Write(kCutScene, x); }
int ProgressPrefs::GetCutScene() { return PrefsStore::Read(kCutScene); }
void ProgressPrefs::SetTankTutorial(int x) { PrefsStore::Write(kTankTutorial, x); }
int ProgressPrefs::GetTankTutorial() { return PrefsStore::Read(kTankTutorial); }
void ProgressPrefs::SetConsent(int x) { PrefsStore::Write(kConsent, x); }
int ProgressPrefs::GetConsent() { return PrefsStore::Read(kConsent); }

}  // namespace triad
