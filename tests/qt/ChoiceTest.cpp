/*
 * Checks ChooseUi against a table of environments: the requested interface name, the X display,
 * the Wayland display and the Qt platform. It gives Desktop when "qt" is asked for with an X
 * display or the offscreen platform. It also gives Desktop when no name, an empty name or an
 * unknown name comes with an X or Wayland display. It gives Other for "console" and "headless"
 * even when a display is there, and Other whenever neither a display nor the offscreen platform is
 * available.
 */
#include <gtest/gtest.h>

#include "platform/ui/qt/UiMain.h"

namespace pdv {
namespace {

TEST(UiChoice, DesktopWhenAskedForOrWhenADisplayIsThere) {
    struct Case {
        const char* title;
        const char* pdvUi;
        const char* display;
        const char* wayland;
        const char* platform;
        UiChoice expected;
    };
    // An empty string counts as unset in both places. An empty interface name acts like nullptr,
    // and an empty X or Wayland value is no display at all.
    const Case cases[] = {
        {"asked for, X display", "qt", ":0", nullptr, nullptr, UiChoice::Desktop},
        {"asked for, offscreen Qt", "qt", nullptr, nullptr, "offscreen", UiChoice::Desktop},
        {"asked for, no display at all", "qt", nullptr, nullptr, nullptr, UiChoice::Other},
        {"asked for, Qt platform that needs a server", "qt", nullptr, nullptr, "xcb",
         UiChoice::Other},
        {"unset, X display", nullptr, ":99", nullptr, nullptr, UiChoice::Desktop},
        {"unset, Wayland display", nullptr, nullptr, "wayland-0", nullptr, UiChoice::Desktop},
        {"empty, X display", "", ":0", nullptr, nullptr, UiChoice::Desktop},
        {"unset, empty display", nullptr, "", "", nullptr, UiChoice::Other},
        {"console asked for despite a display", "console", ":0", nullptr, nullptr,
         UiChoice::Other},
        {"headless asked for despite a display", "headless", ":0", "w", "offscreen",
         UiChoice::Other},
        {"unknown name, X display", "gtk", ":0", nullptr, nullptr, UiChoice::Desktop},
        {"unknown name, no display", "gtk", nullptr, nullptr, nullptr, UiChoice::Other},
    };
    // The title is streamed with each failure, so a wrong row is named in the output.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseUi(c.pdvUi, c.display, c.wayland, c.platform), c.expected) << c.title;
}

}  // namespace
}  // namespace pdv
