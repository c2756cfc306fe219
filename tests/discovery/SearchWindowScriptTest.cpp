// The search windows operated by a script on the headless backend, in a program of their own
// (the dialog gallery), as the program's scripts operate them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

namespace pdv::test {
namespace {

const std::string kGallery = PDV_BINARY_DIR "/tools/dialog-gallery/dialog-gallery";

// The script is written into a temporary folder that lives until this returns, so the file still
// exists for the whole run of the gallery program.
ProgramResult RunScripted(const std::string& window, const std::string& script) {
    TempDir dir;
    const std::string file = dir.Write("window.script", script);
    // Going through env sets PDV_UI and PDV_SCRIPT for the child program only, so this test
    // process keeps its own environment.
    return RunProgram({"/usr/bin/env", "PDV_UI=headless", "PDV_SCRIPT=" + file, kGallery,
                       "--window", window, "--language",
                       std::string(PDV_SOURCE_DIR) + "/dist/English.ini"});
}

TEST(SearchWindowScript, TheAddressRulesAsAPersonMeetsThem) {
    Watchdog watchdog{std::chrono::seconds(60)};
    // The sample list holds a range of 11 and an address; both go first.
    const ProgramResult run = RunScripted("IDD_SEARCHSETTING",
                                          "wait IDD_SEARCHSETTING\n"
                                          "select 1078 0,1\n"
                                          "press Delete\n"
                                          "click 1035\n"
                                          "type 1037 192.168.1.300\n"
                                          "press ADD\n"
                                          "click 1033\n"
                                          "type 1023 10.0.0.0\n"
                                          "type 1024 10.0.0.255\n"
                                          "press ADD\n"
                                          "box ok\n"
                                          "focus 1023\n"
                                          "key 1023 end\n"
                                          "key 1023 back\n"
                                          "type 1023 1\n"
                                          "press ADD\n"
                                          "box ok\n"
                                          "select 1078 0\n"
                                          "press Delete\n"
                                          "press ADD\n"
                                          "dump\n"
                                          "press OK\n"
                                          "gone\n");
    // A non-zero exit fails the test and prints everything the program wrote.
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    const std::string& out = run.Output;
    const std::vector<std::string> expected = {
        // 10.0.0.0 to 10.0.0.255 is one address too wide.
        "box\tPrindova\tThis range cannot be added: its end must not lie below its start, and a "
        "range holds at most 255 addresses.\tok\n",
        // 10.0.0.1 to 10.0.0.255 with one address in the list is one too many in all.
        "box\tPrindova\tThe list is full: it holds at most 255 addresses in all.\tok\n",
        // 300 typed into a part reads 255.
        "1037 address text=\"192.168.1.255\"",
        // Without the address it fits.
        "  row 0 data=0 state=0 colour=000000 \" 10.  0.  0.  1 -  10.  0.  0.255\"\n",
        "result\tOK\nuse-ip\t1\ntime-out\t5\ntotal\t255\naddress\t 10.  0.  0.  1 -  10.  0.  "
        "0.255\n",
    };
    // Each piece must occur, and its first occurrence must not lie before the previous piece's, so
    // the box texts, the dump and the final result are checked in the order the script caused
    // them.
    std::size_t from = 0;
    for (const std::string& part : expected) {
        SCOPED_TRACE(part);
        const std::size_t at = out.find(part);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_GE(at, from) << "out of order:\n" << out;
        from = at;
    }
    // The dump shows a single row: the address was deleted and only the range remains.
    EXPECT_EQ(out.find("row 1 "), std::string::npos) << out;
}

// The whole output must be this single line, so the aborted window writes nothing else before it
// reports Cancel.
TEST(SearchWindowScript, AnAbortedSearchEndsWithCancel) {
    Watchdog watchdog{std::chrono::seconds(60)};
    const ProgramResult run = RunScripted("IDD_SEARCHING",
                                          "wait IDD_SEARCHING\n"
                                          "press Abort\n"
                                          "gone\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(run.Output, "result\tCancel\n");
}

}  // namespace
}  // namespace pdv::test
