#pragma once

#include <string>
#include <vector>

namespace pdv {

// The commands that register and unregister the file managers' menu entry of this installation
// (the package's scripts and an administrator run them):
//   PDV --register-menu   [--user] [--root DIR]
//   PDV --unregister-menu [--user] [--root DIR]
// System-wide by default; --user for the calling user alone; --root DIR places the system-wide
// files under DIR as a package build does. A line that starts with either word is the command.
bool IsMenuCommand(const std::vector<std::string>& arguments);

// Runs the command: 0 when it did its work, 1 when not (what and why on standard error), 2 for
// a mistake on its line (the usage on standard error).
int RunMenuCommand(const std::vector<std::string>& arguments);

}  // namespace pdv
