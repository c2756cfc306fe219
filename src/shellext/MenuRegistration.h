#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shellext/FileMenuSetup.h"

namespace pdv {

// The file name of the file-manager library in its installation's folder.
inline constexpr std::string_view kMenuLibraryName = "PdvCMenu.so";

// Where a registration puts the menu entry.
struct MenuPlaces {
    std::string DataFolder;      // the data folder the file managers search: system or one user's
    std::string NautilusFolder;  // the folder the GNOME file manager loads libraries from; empty
                                 // for one user's registration, which that manager does not have
    std::string Root = "/";      // the folder all system-wide places lie in (a package's root)
};

// One file a registration places.
struct MenuFile {
    std::string Path;
    std::string Text;  // the file's text; for a link, the file it points to
    bool IsLink = false;
    unsigned Mode = 0644;
};

// The files the registration of this installation places, named after REG_NAME: the KDE
// service menu, the Cinnamon action, the Xfce action, and (system-wide, when the library is in
// the installation) the link that makes the GNOME file manager load the library.
std::vector<MenuFile> MenuFilesFor(const FileMenuSetup& setup, const MenuPlaces& places);

// Whether text is a class identifier in its registry form: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
bool IsClassIdText(std::string_view text);

// Writes every file of MenuFilesFor, replacing what an earlier registration left. 1 on success;
// 0 when the setup has no valid GUID, the installation's files are incomplete (the entry could
// not work) or a file cannot be written (what was written stays). `message` says what was done
// or why not.
int RegisterFileMenu(const FileMenuSetup& setup, const MenuPlaces& places, std::string& message);

// Removes every file of MenuFilesFor that is there, and the folder of our own they leave empty.
// 1 when something was removed; 0 when nothing was registered or a file cannot be removed.
int UnregisterFileMenu(const FileMenuSetup& setup, const MenuPlaces& places, std::string& message);

}  // namespace pdv
