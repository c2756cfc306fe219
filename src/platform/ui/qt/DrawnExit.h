#pragma once

#include <functional>

namespace pdv {

// Calls `then` once, on Qt's thread, as soon as a shown window that is not fully transparent has
// been painted: a window and its controls are painted in one pass, flushed to the display at its
// end, and `then` runs after that pass. Call it on Qt's thread once the QApplication exists.
void WhenFirstDrawn(std::function<void()> then);

// For the start-up benchmark: with PDV_EXIT_WHEN_DRAWN set (to anything not empty), the process
// ends with exit status 0 as soon as its first window has been painted and the picture has
// reached the display server, without ending anything else first. Start-up up to a window on
// the screen can so be timed from outside as a whole process, in the same way for any Qt program
// that calls this. Call it once the QApplication exists; without the variable it does nothing.
void ExitWhenFirstDrawnIfAsked();

}  // namespace pdv
