#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shellext/FileMenuSetup.h"

namespace pdv {

// More selected files than this and the menu offers nothing.
inline constexpr size_t kMaxMenuFiles = 10;
// The program is handed at most this many of the selected files.
inline constexpr size_t kMaxStartFiles = 30;

// 1 when the name's extension (after the last dot of its final component), in upper case, is
// one the installation supports; a name without an extension is not supported.
int IsMenuSupportedName(const FileMenuSetup& setup, std::string_view name);

// 1 when the entry is offered for these selected files (in the file manager's order): the
// extension is enabled, at most kMaxMenuFiles are selected and one of them is supported.
int OffersEntry(const FileMenuSetup& setup, const std::vector<std::string>& files);

// The program's arguments for the selection: the first kMaxStartFiles names, in order, each an
// argument of its own. Unsupported names go too; the program refuses them itself.
std::vector<std::string> StartArguments(const std::vector<std::string>& files);

// Starts the program with the selection, not waiting for it: its process id, or -1 when it
// could not start (which nobody is told of).
int StartProgramWith(const FileMenuSetup& setup, const std::vector<std::string>& files);

}  // namespace pdv
