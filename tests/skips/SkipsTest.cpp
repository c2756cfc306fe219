#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace {

// Runs one suite of the cases program with PDV_NO_SKIP set or not.
pdv::test::ProgramResult RunCases(const std::string& filter, bool noSkip) {
    std::vector<std::string> env;
    for (const std::string& line : pdv::test::EnvironmentWith()) {
        if (line.rfind("PDV_NO_SKIP=", 0) != 0) env.push_back(line);
    }
    if (noSkip) env.emplace_back("PDV_NO_SKIP=1");
    return pdv::test::RunProgram(
        {PDV_BINARY_DIR "/tests/skips/pdv_skip_cases", "--gtest_filter=" + filter},
        {.environment = env, .withErrors = true});
}

// What CTest makes of a run: the skip expression the test programs are registered with wins over
// the exit status, then the exit status decides.
std::string AsCTestSees(const pdv::test::ProgramResult& outcome) {
    if (outcome.Output.find("PDV_TEST_SKIPPED: ") != std::string::npos) return "skipped";
    return outcome.ExitCode == 0 ? "passed" : "failed";
}

TEST(Skips, OnlyAnExplainedSkipOfAPassingRunCountsAsSkipped) {
    const struct {
        const char* Filter;
        bool NoSkip;
        const char* Seen;
    } cases[] = {
        {"SetUpFails.*", false, "failed"},
        {"Fails.*", false, "failed"},
        {"Lacks.SomethingTheMachineLacks", false, "skipped"},
        {"Lacks.WithoutSayingWhy", false, "failed"},
        {"Passes.*", false, "passed"},
        {"Lacks.SomethingTheMachineLacks", true, "failed"},
        {"Passes.*", true, "passed"},
        {"SetUpFails.*", true, "failed"},
    };
    for (const auto& c : cases) {
        const pdv::test::ProgramResult outcome = RunCases(c.Filter, c.NoSkip);
        EXPECT_EQ(AsCTestSees(outcome), c.Seen)
            << c.Filter << (c.NoSkip ? " with PDV_NO_SKIP=1" : "") << "\n"
            << outcome.Output;
    }
    const pdv::test::ProgramResult lacking = RunCases("Lacks.SomethingTheMachineLacks", false);
    EXPECT_NE(lacking.Output.find("PDV_TEST_SKIPPED: needs a thing this machine lacks"),
              std::string::npos)
        << "the skip says why";
}

}  // namespace
