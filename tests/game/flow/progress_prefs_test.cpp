// The progress store: exact key strings, 0 for keys never written, values passed through as they
// are, and persistence across a reopen of the store.

#include "game/flow/ProgressPrefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <string>

#include "engine/core/PrefsStore.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;
using triad::ProgressPrefs;

struct KeyRow {
    const char* key;
    int (*get)();
    void (*set)(int);
    int value;  // a distinct value per key, extremes included: the store neither clamps nor checks
};

const KeyRow kKeys[] = {
    {"SniperLevel", ProgressPrefs::GetSniperLevelNumber, ProgressPrefs::SetSniperLevelNumber, 5},
    {"InfantoryLevel", ProgressPrefs::GetInfantoryLevelNumber, ProgressPrefs::SetInfantoryLevelNumber, 3},
    {"TankLevel", ProgressPrefs::GetTankLevelNumber, ProgressPrefs::SetTankLevelNumber, 6},
    {"SniperlevelConditions", ProgressPrefs::GetSniperCurrentLevelNumber, ProgressPrefs::SetSniperCurrentLevelNumber,
     2},
    {"InfantorylevelConditions", ProgressPrefs::GetInfantoryCurrentLevelNumber,
     ProgressPrefs::SetInfantoryCurrentLevelNumber, 4},
    {"TanklevelConditions", ProgressPrefs::GetTankCurrentLevelNumber, ProgressPrefs::SetTankCurrentLevelNumber, 1},
    {"TankTutorial", ProgressPrefs::GetTankTutorial, ProgressPrefs::SetTankTutorial, 7},
    {"Policy", ProgressPrefs::GetPolicy, ProgressPrefs::SetPolicy, -1},
    {"Rate", ProgressPrefs::GetRateUs, ProgressPrefs::SetRateUs, 8},
    {"CutScene", ProgressPrefs::GetCutScene, ProgressPrefs::SetCutScene, 9},
    {"Consent", ProgressPrefs::GetConsent, ProgressPrefs::SetConsent, INT_MIN},
    {"Coins", ProgressPrefs::GetCoins, ProgressPrefs::SetCoins, INT_MAX},
};

// Each test gets its own data folder, as on a fresh install.
class ProgressPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "triad-progress-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        PrefsStore::Open(dir_);
    }
    void TearDown() override {
        PrefsStore::Close();
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(ProgressPrefsTest, EveryKeyReadsZeroUntilWritten) {
    for (const KeyRow& k : kKeys) {
        EXPECT_EQ(k.get(), 0) << k.key;
        EXPECT_FALSE(PrefsStore::Has(k.key)) << k.key << ": reading must not write";
    }
}

TEST_F(ProgressPrefsTest, EachSetterWritesItsOwnKeyAndEachGetterReadsIt) {
    for (const KeyRow& k : kKeys) k.set(k.value);
    for (const KeyRow& k : kKeys) {
        EXPECT_EQ(PrefsStore::Read(k.key, 12345), k.value) << k.key;
        EXPECT_EQ(k.get(), k.value) << k.key;
    }
    // Getters read the store every time: a value written behind their back shows at once.
    for (const KeyRow& k : kKeys) {
        PrefsStore::Write(k.key, 40);
        EXPECT_EQ(k.get(), 40) << k.key;
    }
}

TEST_F(ProgressPrefsTest, ValuesSurviveReopeningTheStoreAndClearingBringsBackZero) {
    for (const KeyRow& k : kKeys) k.set(k.value);
    PrefsStore::Close();
    for (const KeyRow& k : kKeys) EXPECT_EQ(k.get(), 0) << k.key << " (store closed: in memory)";
    PrefsStore::Open(dir_);
    for (const KeyRow& k : kKeys) EXPECT_EQ(k.get(), k.value) << k.key << " after reopening";

    // A reinstall: every flag and level reads as never written again.
    PrefsStore::Clear();
    for (const KeyRow& k : kKeys) EXPECT_EQ(k.get(), 0) << k.key << " after clearing";
}

}  // namespace
