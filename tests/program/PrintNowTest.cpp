// The command line's one switch: only `--print-now` standing alone is the command; with anything
// beside it every argument stays a file name, as always.

#include "program/PrintNow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pdv {
namespace {

TEST(PrintNowCommand, OnlyTheSwitchAloneIsTheCommand) {
    struct Case {
        std::vector<std::string> arguments;
        bool command;
    };
    const Case cases[] = {
        {{"--print-now"}, true},
        {{}, false},
        {{"a.pdf"}, false},
        {{"--print-now", "a.pdf"}, false},
        {{"a.pdf", "--print-now"}, false},
        {{"--PRINT-NOW"}, false},
        {{"--print-now "}, false},
        {{"-print-now"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPrintNowCommand(c.arguments), c.command)
            << ::testing::PrintToString(c.arguments);
    }
}

TEST(PrintNowCommand, WithoutASetupFileNothingIsSentAndTheStatusSaysSo) {
    SetupRecord missing;
    EXPECT_EQ(PrintNowSocketPath(missing), "");
    EXPECT_EQ(SendPrintNow(missing), 1);
}

}  // namespace
}  // namespace pdv
