#pragma once

#include <functional>

#include "platform/ui/UserInput.h"
#include "platform/ui/qt/QtWindow.h"

namespace pdv::test {

// Does what a user input describes the way a person would at the desktop: with mouse and key
// events on the window's Qt widgets, so that the input reaches the dialog the way Qt reports it.
// `sync` waits until the window has taken in what was done so far (needed between presses
// whose outcome the next press depends on). False for an input a person cannot make here.
bool PerformWithQt(QtWindow& window, const UserInput& input, const std::function<void()>& sync);

}  // namespace pdv::test
