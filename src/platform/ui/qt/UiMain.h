#pragma once

#include <functional>
#include <string_view>

namespace pdv {

enum class UiChoice { Desktop, Other };

// The desktop windows are wanted when a display is there (a display server, or a Qt platform
// that needs none such as "offscreen") and PDV_UI names neither "console" nor "headless"; an
// unknown name counts as none. Anything else is left to the other backends.
UiChoice ChooseUi(const char* pdvUi, const char* display, const char* waylandDisplay,
                  const char* qtPlatform);
UiChoice ChooseUiFromEnvironment();

// Runs `program` (the program's start-up routine, which does the whole run) with the chosen
// backend installed and returns its result. With the desktop windows, Qt's event loop keeps the
// process's main thread and `program` runs on a thread of its own with its own looper; Qt ends
// when `program` has returned. `programName` is all of the command line Qt gets: every argument
// of the program is a file name, none is Qt's to take.
int RunWithUserInterface(const char* programName, const std::function<int()>& program);

}  // namespace pdv
