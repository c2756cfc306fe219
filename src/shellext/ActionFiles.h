#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shellext/FileMenuSetup.h"

namespace pdv {

// The menu entry for the file managers that read action files instead of loading a library:
// all made from the same setup, model tables and program as the library's entry.

// The MIME types of the extensions (upper case, as in FileMenuSetup), each once, sorted. An
// extension the desktop knows no type for gives application/octet-stream, the type such files
// get; so those managers offer the entry for other files of unknown type as well, and the
// program refuses what it does not support.
std::vector<std::string> MimeTypesOf(const std::set<std::string>& extensions);

// One argument of an Exec line as the desktop entry format quotes it (before the
// value's own escapes): as it is when it needs nothing, else in double quotes with '"', '`',
// '$' and '\' escaped by a backslash.
std::string QuoteExecArgument(std::string_view argument);

// A desktop entry value: backslash, line breaks and tabs escaped.
std::string EscapeDesktopValue(std::string_view text);

// The service menu of the KDE file manager (kio/servicemenus/<name>.desktop): the entry on
// files of the MIME types above, starting the program with the selection (%F).
std::string DolphinServiceMenu(const FileMenuSetup& setup);

// The action of the Cinnamon file manager (nemo/actions/<name>.nemo_action): the entry on
// files with the supported extensions, starting the program with the selection.
std::string NemoAction(const FileMenuSetup& setup);

// The custom action of the Xfce file manager: one <action> element as its uca.xml holds them,
// identified by the setup's class identifier.
std::string ThunarAction(const FileMenuSetup& setup);

// The launcher of the applications menu (applications/prindova.desktop): starts `program` with
// the files opened with it, offered for every type of the models the desktop knows by name.
std::string LauncherEntry(const FileMenuSetup& setup, std::string_view program);

}  // namespace pdv
