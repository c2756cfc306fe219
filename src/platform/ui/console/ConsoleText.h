#pragma once

#include <string>
#include <string_view>

namespace pdv {

// A text as one piece of a console line: nothing in it can end the line, start another, move the
// cursor or change the terminal. Control bytes (C0, DEL, and C1 in UTF-8), bytes that are no part
// of a UTF-8 character, and the backslash itself are written as escapes ("\n", "\t", "\r", "\\",
// "\x1B"), so a script can still tell every byte of the original.
std::string ConsoleEscape(std::string_view text);

}  // namespace pdv
