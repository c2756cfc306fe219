#pragma once

#include <string>
#include <vector>

namespace pdv {

// Starts a program with an argument vector (never through a shell); false when it cannot start.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// Starts the program at an absolute path with an argument vector (never through a shell) and
// leaves the handling of SIGCHLD alone, for code that lives in another program's process (which
// reaps its children its own way). The child's process id, or -1 when it cannot start.
int SpawnProgram(const std::string& program, const std::vector<std::string>& arguments);

// Whether path names a regular file this user may execute.
bool IsExecutableFile(const std::string& path);

// Opens a file in the desktop's viewer for its type.
bool OpenWithDesktopViewer(const std::string& file);

}  // namespace pdv
