// The program chooses its backend from PDV_UI: a desktop asked for where there is no display is
// refused with a notice and the console serves instead; a backend only chosen by name is chosen
// when named.

#include <gtest/gtest.h>

#include <string>

#include "e2e/InstalledProgram.h"

namespace pdv::test {
namespace {

constexpr const char* kNoPrinterLines =
    "Prindova [information]: No printer is configured, and choosing printers in a window is not "
    "available in this version.\n"
    "Prindova [information]: Add printers to the settings file and start again.\n";

TEST(BackendChoiceEndToEnd, TheBackendNamedServesWhenItCan) {
    struct Case {
        const char* ui;
        std::string errors;  // what standard error says: who told the person
    };
    const Case cases[] = {
        {"console", kNoPrinterLines},
        {"qt", std::string("PDV: no display for the desktop windows; using the console\n") +
                   kNoPrinterLines},
        {"gtk", kNoPrinterLines},
        // The headless backend writes nothing: the box is only recorded.
        {"headless", ""},
    };
    for (const Case& c : cases) {
        Installed program;
        const RunEnd end = program.Wait(program.Start({}, c.ui));
        EXPECT_EQ(end.status, 1) << c.ui;  // no printer: nothing could be printed
        EXPECT_EQ(program.Errors(), c.errors) << c.ui;
    }
}

}  // namespace
}  // namespace pdv::test
