#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/UserInput.h"

namespace pdv {

// One user action a line ("#" starts a comment), as the gallery's scripts and the program's
// scripts on the headless backend write them:
//   click ID | dblclick ID [ROW] | focus ID
//   type ID TEXT... | paste ID TEXT...       (TEXT is the rest of the line)
//   key ID NAME      NAME: enter escape tab left right up down home end delete back decimal
//   check ID ROW on|off | select ID ROW[,ROW...] | choose ID INDEX | spin ID +1|-1
//   column ID COLUMN | drop FILE...
//   menu COMMAND     the window's system-menu command COMMAND (a number)
// ID 0 means the focused control (or the window for drop).
//
// Splits off the next blank-separated word of a script line (empty at its end).
std::string_view NextWord(std::string_view& rest);

// Parses one line: nothing for blank and comment lines; an error text for bad ones.
std::optional<UserInput> ParseScriptLine(std::string_view line, std::string& error);

}  // namespace pdv
