// Steady play touches no SQLite: the progress store is read once when it opens and kept in
// memory, so the per-frame checks of the levels (the tutorial hint, the kill quotas) cost a map
// lookup, not a query.

#include <gtest/gtest.h>

#include "engine/core/PrefsStore.h"
#include "tests/app/ShippedScene.h"

namespace {

TEST(StoreReads, SteadyPlayRunsNoStoreStatements) {
    struct Case {
        const char* scene;
        int mode;
        test_support::PrefValues prefs;
    } cases[] = {
        {"InfantoryMode", 2, {{"InfantoryLevel", 5}, {"InfantorylevelConditions", 1}, {"CutScene", 1}}},
        {"InfantoryMode", 2, {{"InfantoryLevel", 5}, {"InfantorylevelConditions", 3}, {"CutScene", 1}}},
        {"TankMode", 3, {{"TankLevel", 5}, {"TanklevelConditions", 2}, {"TankTutorial", 1}}},
        {"SniperMode", 1, {{"SniperLevel", 5}, {"SniperlevelConditions", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " level " + std::to_string(c.prefs[1].second));
        auto rt = test_support::LoadShippedScene(c.scene, c.mode, c.prefs);
        for (int i = 0; i < 120; ++i) rt->Frame();  // the start-up (level start, intro) settles
        const long before = engine::PrefsStore::statements();
        for (int i = 0; i < 600; ++i) rt->Frame();
        EXPECT_EQ(engine::PrefsStore::statements() - before, 0);
        test_support::EndShippedScene(rt);
    }
}

}  // namespace
