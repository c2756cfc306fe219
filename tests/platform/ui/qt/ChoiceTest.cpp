/*
 * Checks the process's registry of user-interface backends: the names it offers, and the backend
 * Choose picks from PDV_UI and the display variables of a FakeEnvironment, together with the
 * notice it gives when it falls back. It also checks that the desktop reports a person who can
 * answer questions and operate windows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Attendance.h"
#include "platform/ui/BackendChoice.h"
#include "support/FakeEnvironment.h"

namespace pdv::test {
namespace {

// This program is linked with the backends the way PDV is: every one of them has registered.
TEST(UiChoice, AProgramLinkedAsPdvOffersEveryBackend) {
    // The vector comparison also fixes the order of the names.
    EXPECT_EQ(BackendRegistry::Process().Names(),
              (std::vector<std::string>{"console", "headless", "qt"}));
}

// qt is chosen when asked for, or when PDV_UI is unset, empty or unregistered, and a display is
// there: a non-empty DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM offscreen or minimal.
// Otherwise console is chosen. Only an explicit qt request gives the notice when it falls back;
// console and headless are used whatever the display.
TEST(UiChoice, DesktopWhenAskedForOrWhenADisplayIsThere) {
    struct Case {
        const char* title;
        const char* pdvUi;
        const char* display;
        const char* wayland;
        const char* platform;
        const char* expected;
        // Empty by default, so only the two cases where qt was asked for and fell back expect a
        // notice.
        const char* notice = "";
    };
    const char* const noDisplay = "PDV: no display for the desktop windows; using the console\n";
    const Case cases[] = {
        {"asked for, X display", "qt", ":0", nullptr, nullptr, "qt"},
        {"asked for, offscreen Qt", "qt", nullptr, nullptr, "offscreen", "qt"},
        {"asked for, minimal Qt", "qt", nullptr, nullptr, "minimal", "qt"},
        {"asked for, no display at all", "qt", nullptr, nullptr, nullptr, "console", noDisplay},
        {"asked for, Qt platform that needs a server", "qt", nullptr, nullptr, "xcb", "console",
         noDisplay},
        {"unset, X display", nullptr, ":99", nullptr, nullptr, "qt"},
        {"unset, Wayland display", nullptr, nullptr, "wayland-0", nullptr, "qt"},
        {"unset, offscreen Qt", nullptr, nullptr, nullptr, "offscreen", "qt"},
        {"empty, X display", "", ":0", nullptr, nullptr, "qt"},
        {"unset, empty display", nullptr, "", "", nullptr, "console"},
        {"unset, nothing at all", nullptr, nullptr, nullptr, nullptr, "console"},
        {"console asked for despite a display", "console", ":0", nullptr, nullptr, "console"},
        {"headless asked for despite a display", "headless", ":0", "w", "offscreen", "headless"},
        {"headless asked for without a display", "headless", nullptr, nullptr, nullptr, "headless"},
        {"unknown name, X display", "gtk", ":0", nullptr, nullptr, "qt"},
        {"unknown name, no display", "gtk", nullptr, nullptr, nullptr, "console"},
    };
    for (const Case& c : cases) {
        // A nullptr leaves the variable unset, while "" sets it empty.
        const auto choice = BackendRegistry::Process().Choose(FakeEnvironment({
            {"PDV_UI", c.pdvUi},
            {"DISPLAY", c.display},
            {"WAYLAND_DISPLAY", c.wayland},
            {"QT_QPA_PLATFORM", c.platform},
        }));
        // The ASSERT stops the test before a null entry is dereferenced.
        ASSERT_TRUE(choice.entry) << c.title;
        EXPECT_EQ(choice.entry->name, c.expected) << c.title;
        EXPECT_EQ(choice.notice, c.notice) << c.title;
    }
}

// Windows of the desktop are there to be operated, and questions to be answered.
TEST(UiChoice, APersonOperatesTheDesktop) {
    // The desktop reports that a person operates windows, and both capability checks agree with
    // that.
    EXPECT_EQ(PresentAttendance(), Attendance::OperatesWindows);
    EXPECT_TRUE(PersonCanAnswer());
    EXPECT_TRUE(PersonCanOperateWindows());
}

}  // namespace
}  // namespace pdv::test
