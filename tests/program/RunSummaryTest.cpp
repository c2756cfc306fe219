/*
 * Checks the one line a run prints at its end, built from a run's outcome: each count, and the
 * exit status with its reason.
 */
#include <gtest/gtest.h>

#include "program/PrintRun.h"

namespace pdv {
namespace {

// What a script reads at the end of a run: every count, and why the exit status is what it is.
TEST(RunSummary, CountsEveryOutcomeAndSaysWhyTheStatusIsWhatItIs) {
    struct Case {
        RunOutcome outcome;
        const char* text;
    };
    // The fields by position: started, files expected, reported, sent, cancelled, printers left
    // out for their address. Failed is reported minus sent minus cancelled (6 − 2 − 3 = 1).
    // Without a result is expected minus reported (4 − 3 = 1).
    const Case cases[] = {
        {{true, 6, 6, 6, 0, 0},
         "summary: 6 sent, 0 failed, 0 cancelled of 6; exit status 0: every file was sent to "
         "every printer"},
        {{true, 6, 6, 2, 3, 0},
         "summary: 2 sent, 1 failed, 3 cancelled of 6; exit status 1: not every file was sent "
         "to every printer chosen"},
        {{true, 4, 3, 3, 0, 0},
         "summary: 3 sent, 0 failed, 0 cancelled, 1 without a result of 4; exit status 1: not "
         "every file was sent to every printer chosen"},
        {{true, 2, 2, 2, 0, 1},
         "summary: 2 sent, 0 failed, 0 cancelled, 1 printer(s) left out for their address of 2; "
         "exit status 1: not every file was sent to every printer chosen"},
        {{true, 0, 0, 0, 0, 0},
         "summary: 0 sent, 0 failed, 0 cancelled of 0; exit status 1: no printer took part"},
        {{false, 0, 0, 0, 0, 0},
         "summary: nothing was sent: the run could not start; exit status 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(RunSummary(c.outcome), c.text);
}

}  // namespace
}  // namespace pdv
