#pragma once

#include "platform/looper/Message.h"

namespace pdv {

// When the program is ended by SIGTERM, SIGINT or SIGHUP, every print connection registered
// here is reset at once, so that a printer drops a half-sent job instead of printing it short,
// and every registered window is then sent its message so that its run can end in order. A
// second such signal, or one that arrives while no window listens, ends the program as the
// signal's default does. SIGKILL can be neither caught nor helped.
//
// The signal handler only resets the registered descriptors (calls that are safe in a handler)
// and writes to a pipe; a thread of its own reads the pipe and posts the messages.
namespace termination {

// A connection to reset; safe from any thread. False when the table is full.
bool RegisterConnection(int fd);
void UnregisterConnection(int fd);

// Installs the handlers on first use.
void AddListener(Hwnd window, MessageId message);
void RemoveListener(Hwnd window);

}  // namespace termination
}  // namespace pdv
