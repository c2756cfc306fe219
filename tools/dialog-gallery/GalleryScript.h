#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/ui/WindowDriver.h"

namespace pdv::gallery {

// A script of user actions, one a line ("#" starts a comment):
//   click ID | dblclick ID [ROW] | focus ID
//   type ID TEXT... | paste ID TEXT...       (TEXT is the rest of the line)
//   key ID NAME      NAME: enter escape tab left right up down home end delete back decimal
//   check ID ROW on|off | select ID ROW[,ROW...] | choose ID INDEX | spin ID +1|-1
//   column ID COLUMN | drop FILE...
// ID 0 means the focused control (or the window for drop).
//
// Parses one line: nothing for blank and comment lines; an error text for bad ones.
std::optional<UserInput> ParseScriptLine(std::string_view line, std::string& error);

// Runs a script against a window, every action handled before the next; false after the first
// line that is bad or not handled, which is named on `errors`.
bool RunScript(WindowDriver& driver, Hwnd hwnd, std::istream& script, std::ostream& errors);

}  // namespace pdv::gallery
