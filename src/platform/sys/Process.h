#pragma once

#include <string>
#include <vector>

namespace pdv {

// Starts a program with an argument vector (never through a shell); false when it cannot start.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// Opens a file in the desktop's viewer for its type.
bool OpenWithDesktopViewer(const std::string& file);

}  // namespace pdv
