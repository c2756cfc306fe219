#pragma once

#include <string_view>

#include "platform/looper/Message.h"

namespace pdv {

// A message number for a name, the same for every caller in the process and never one of the
// fixed numbers (from 0xC000 on), as the window system hands out to programs that agree on a
// name.
MessageId RegisterWindowMessage(std::string_view name);

}  // namespace pdv
