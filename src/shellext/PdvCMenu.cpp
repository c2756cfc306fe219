// The context-menu library of the GNOME file manager: the installation it serves is the one
// it lies in (the folder of its own file, links resolved), as the program finds its own.

#include "platform/nautilus/NautilusMenu.h"
#include "platform/sys/InstalledFiles.h"
#include "shellext/FileMenu.h"

namespace pdv {
namespace {

// Read once when the file manager initialises the library; unchanged until it is unloaded.
FileMenuSetup& LoadedSetup() {
    static FileMenuSetup setup;
    return setup;
}

bool Load() {
    const std::string folder = FolderOfCode(reinterpret_cast<const void*>(&Load));
    if (folder.empty()) return false;
    LoadedSetup() = LoadFileMenuSetup(folder);
    return LoadedSetup().Enabled == 1;
}

const bool handlerSet =
    (SetFileMenuHandler({
         .Load = Load,
         .Offers =
             [](const std::vector<std::string>& files, size_t selected) {
                 return selected <= kMaxMenuFiles && OffersEntry(LoadedSetup(), files) == 1;
             },
         .Item =
             [] {
                 const FileMenuSetup& setup = LoadedSetup();
                 return FileMenuItem{std::string(setup.RegName.view()), setup.MenuText,
                                     std::string(setup.HelpText.view())};
             },
         .Activate =
             [](const std::vector<std::string>& files) {
                 return StartProgramWith(LoadedSetup(), files);
             },
     }),
     true);

}  // namespace
}  // namespace pdv
