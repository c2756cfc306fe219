// The program chooses its backend from PDV_UI: a desktop asked for where there is no display is
// refused with a notice and the console serves instead; a backend only chosen by name is chosen
// when named.

#include <gtest/gtest.h>

#include <string>

#include "e2e/InstalledProgram.h"

namespace pdv::test {
namespace {

// Nobody can operate the main window here: it takes its Cancel, and nothing is printed.
constexpr const char* kCancelledLine =
    "summary: nothing was sent: the main window was cancelled; exit status 1\n";
// A printer is configured, so that no run starts with a search from the host's own networks.
constexpr const char* kOnePrinter =
    "[PDV]\nPrinterNum=number:1\nCopies=number:1\n"
    "[PDV\\Printer00]\nModel Name=text:Acme LX500\nKindPort=number:0\n"
    "IP address=text:127.0.93.21\nOutPut=text:TRUE\nPrnCopies=number:1\n";

TEST(BackendChoiceEndToEnd, TheBackendNamedServesWhenItCan) {
    struct Case {
        const char* ui;
        std::string errors;  // what standard error says: who told the person
    };
    const Case cases[] = {
        {"console", kCancelledLine},
        {"qt", std::string("PDV: no display for the desktop windows; using the console\n") +
                   kCancelledLine},
        {"gtk", kCancelledLine},
        // The headless backend writes nothing of its own.
        {"headless", ""},
    };
    for (const Case& c : cases) {
        Installed program;
        program.Settings(kOnePrinter);
        const RunEnd end = program.Wait(program.Start({}, c.ui));
        EXPECT_EQ(end.status, 1) << c.ui;  // nothing was printed
        EXPECT_EQ(program.Errors(), c.errors) << c.ui;
    }
}

}  // namespace
}  // namespace pdv::test
