#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int ExitCode = -1;
    std::string Output;
};

// Runs one suite of the cases program with PDV_NO_SKIP set or not.
Outcome RunCases(const std::string& filter, bool noSkip) {
    const std::string program = PDV_BINARY_DIR "/tests/skips/pdv_skip_cases";
    std::vector<std::string> args{program, "--gtest_filter=" + filter};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("PDV_NO_SKIP=", 0) != 0) env.emplace_back(*e);
    }
    if (noSkip) env.emplace_back("PDV_NO_SKIP=1");
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    Outcome outcome;
    int fds[2];
    if (pipe(fds) != 0) return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) outcome.Output.append(buffer, n);
    close(fds[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        outcome.ExitCode = WEXITSTATUS(status);
    }
    return outcome;
}

// What CTest makes of a run: the skip expression the test programs are registered with wins over
// the exit status, then the exit status decides.
std::string AsCTestSees(const Outcome& outcome) {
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
        const Outcome outcome = RunCases(c.Filter, c.NoSkip);
        EXPECT_EQ(AsCTestSees(outcome), c.Seen)
            << c.Filter << (c.NoSkip ? " with PDV_NO_SKIP=1" : "") << "\n"
            << outcome.Output;
    }
    const Outcome lacking = RunCases("Lacks.SomethingTheMachineLacks", false);
    EXPECT_NE(lacking.Output.find("PDV_TEST_SKIPPED: needs a thing this machine lacks"),
              std::string::npos)
        << "the skip says why";
}

}  // namespace
