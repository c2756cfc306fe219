// Test suites that end in each way a suite can end, run one at a time by SkipsTest.cpp through the
// same main as every test program.
#include <gtest/gtest.h>

namespace {

class SetUpFails : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { FAIL() << "a tool the suite needs is missing"; }
};

TEST_F(SetUpFails, NeverRuns) {
    SUCCEED();
}

TEST(Lacks, SomethingTheMachineLacks) {
    GTEST_SKIP() << "needs a thing this machine lacks";
}

TEST(Lacks, WithoutSayingWhy) {
    GTEST_SKIP();
}

TEST(Passes, Plainly) {
    EXPECT_EQ(1 + 1, 2);
}

TEST(Fails, ThenSkips) {
    ADD_FAILURE() << "a real failure";
    GTEST_SKIP() << "and a skip after it";
}

}  // namespace
