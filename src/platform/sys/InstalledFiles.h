#pragma once

#include <string>
#include <string_view>

namespace pdv {

// Files that commands place for other programs (menus of the file managers): written whole,
// linked and removed by name. Each function says why it failed in `error`.

// Writes the file whole (a temporary file beside it, then a rename), making missing folders
// (mode 0755); the file gets `mode`. An existing file of that name is replaced.
bool WriteWholeFile(const std::string& path, std::string_view text, unsigned mode,
                    std::string& error);

// Makes path a symbolic link to target, making missing folders; replaces a link or file there.
bool MakeSymbolicLink(const std::string& target, const std::string& path, std::string& error);

enum class RemoveResult { kRemoved, kMissing, kFailed };

// Removes the file or link (never a folder).
RemoveResult RemoveFileAt(const std::string& path, std::string& error);

// Removes the folders above path that are empty, from its own folder upwards, stopping at the
// first that is not empty and before `top` (a folder above path, never removed itself).
void RemoveEmptyFoldersAbove(const std::string& path, const std::string& top);

// Whether anything (a file, a link, even a broken one, a folder) is at path.
bool PathExists(const std::string& path);

// The folder of the shared library or program holding the code at `address`, symbolic links
// resolved; empty when it cannot be told.
std::string FolderOfCode(const void* address);

}  // namespace pdv
