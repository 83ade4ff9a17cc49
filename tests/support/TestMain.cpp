#include <gtest/gtest.h>

namespace test_support {
::testing::TestEventListener* MakeLogWatch();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork; "threadsafe" re-runs the binary so the child starts clean.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::UnitTest::GetInstance()->listeners().Append(test_support::MakeLogWatch());
    return RUN_ALL_TESTS();
}
