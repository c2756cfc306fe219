#pragma once

#include <string>

namespace pdv {

// Full path of the running program; empty when it cannot be had.
std::string ProgramPath();

// The user's folders, by the desktop's conventions: $XDG_DATA_HOME (else ~/.local/share),
// $XDG_CONFIG_HOME (else ~/.config), $XDG_RUNTIME_DIR (else "pdv-<uid>" in the temporary
// folder, made with mode 0700; empty when that folder is not a folder of this user's alone).
std::string AppDataFolder();
std::string ConfigFolder();
std::string RuntimeFolder();

// The final target of a symbolic link (our shortcuts), or empty when path is not a link or the
// target cannot be resolved.
std::string ShortcutTarget(const std::string& path);

}  // namespace pdv
