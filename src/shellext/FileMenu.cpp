/*
 * Decides whether the file-manager menu entry shows for a selection and starts the program with
 * it. The decision rests on the FileMenuSetup from LoadFileMenuSetup: its Enabled flag, the number
 * of files selected, and its upper-case extension set.
 */
#include "shellext/FileMenu.h"

#include <algorithm>

#include "platform/sys/Process.h"

namespace pdv {

// Only ASCII a-z are raised, so other bytes must match the set as they are. Examples: "docs/a.pdf"
// gives "PDF"; "v1.2/readme" gives 0 because the final component has no dot; "name." gives 0.
int IsMenuSupportedName(const FileMenuSetup& setup, std::string_view name) {
    const size_t slash = name.rfind('/');
    const std::string_view finalName =
        slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = finalName.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == finalName.size()) return 0;
    std::string extension(finalName.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return setup.SupportedExtensions.count(extension) ? 1 : 0;
}

int OffersEntry(const FileMenuSetup& setup, const std::vector<std::string>& files) {
    // An unloaded or incomplete setup, or a selection of 11 or more files, offers nothing before
    // any name is looked at.
    if (!setup.Enabled || files.size() > kMaxMenuFiles) return 0;
    return std::any_of(files.begin(), files.end(),
                       [&setup](const std::string& f) { return IsMenuSupportedName(setup, f); })
               ? 1
               : 0;
}

std::vector<std::string> StartArguments(const std::vector<std::string>& files) {
    // Taking at most kMaxStartFiles names keeps the count off the end of the vector: 5 files give
    // 5 arguments, 40 give the first 30.
    return {files.begin(), files.begin() + std::min(files.size(), kMaxStartFiles)};
}

int StartProgramWith(const FileMenuSetup& setup, const std::vector<std::string>& files) {
    // An empty path means LoadFileMenuSetup stopped before it found the program, so nothing is
    // spawned.
    if (setup.ProgramPath.empty()) return -1;
    return SpawnProgram(setup.ProgramPath, StartArguments(files));
}

}  // namespace pdv
