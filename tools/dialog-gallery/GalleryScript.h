#pragma once

#include <istream>
#include <ostream>

#include "platform/ui/InputScript.h"
#include "platform/ui/WindowDriver.h"

namespace pdv::gallery {

// Runs a script of user actions (platform/ui/InputScript.h) against a window, every action
// handled before the next; false after the first line that is bad or not handled, which is named
// on `errors`.
bool RunScript(WindowDriver& driver, Hwnd hwnd, std::istream& script, std::ostream& errors);

}  // namespace pdv::gallery
