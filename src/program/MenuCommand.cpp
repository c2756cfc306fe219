/*
 * Turns the menu command line into a registration or removal of the file managers' menu entry.
 * ParseMenuCommand serves both IsMenuCommand, which needs only the command word, and
 * RunMenuCommand, which also needs every later word understood. RunMenuCommand picks the folders:
 * the user's data folder for --user, otherwise the install prefix's system folders with --root put
 * in front. It then reads the FileMenuSetup from the install folder and hands both to the register
 * or unregister routine, which fills in the message that is printed.
 */
#include "program/MenuCommand.h"

#include <cstdio>

#include "app/IniFile.h"
#include "platform/sys/Folders.h"
#include "shellext/FileMenuSetup.h"
#include "shellext/MenuRegistration.h"

namespace pdv {
namespace {

// Valid stays false unless every word after the command word parsed and the options do not clash;
// RunMenuCommand answers any invalid line with the usage and status 2.
struct MenuCommand {
    bool Named = false;  // the line starts with a command word
    bool Valid = false;
    bool Register = false;
    bool User = false;
    std::string Root;
};

MenuCommand ParseMenuCommand(const std::vector<std::string>& arguments) {
    MenuCommand command;
    if (arguments.empty()) return command;
    if (arguments[0] == "--register-menu")
        command.Register = true;
    else if (arguments[0] != "--unregister-menu")
        return command;
    // Set before the options are read, so a command word followed by a bad option still counts as
    // the command and gets the usage text instead of being taken as file names.
    command.Named = true;
    for (size_t i = 1; i < arguments.size(); ++i) {
        // Each option is taken once: a second --user, a second --root, or a --root whose next word
        // does not start with '/' ends parsing with Valid false. For example, "--register-menu
        // --root etc" gives the usage.
        if (arguments[i] == "--user" && !command.User)
            command.User = true;
        else if (arguments[i] == "--root" && i + 1 < arguments.size() && command.Root.empty() &&
                 !arguments[i + 1].empty() && arguments[i + 1][0] == '/')
            command.Root = arguments[++i];
        else
            return command;
    }
    // One user's entry has no system folders to move.
    command.Valid = !(command.User && !command.Root.empty());
    return command;
}

// The data folder of the prefix the program is installed under (<prefix>/lib/prindova gives
// <prefix>/share), so a package and `cmake --install` with any prefix register beside their own
// files; a program outside that layout (the build folder) takes the configured prefix's.
std::string SystemDataFolder(const std::string& installFolder) {
    const std::string layout = "/" + std::string(PDV_INSTALL_DIR);
    // The size must be strictly greater, so the part kept before the layout is never empty; a
    // folder equal to the layout itself, or not ending in it, falls back to the configured folder.
    if (installFolder.size() > layout.size() &&
        installFolder.compare(installFolder.size() - layout.size(), layout.size(), layout) == 0)
        return installFolder.substr(0, installFolder.size() - layout.size()) + "/" + PDV_DATA_DIR;
    return PDV_SYSTEM_DATA_DIR;
}

}  // namespace

bool IsMenuCommand(const std::vector<std::string>& arguments) {
    return ParseMenuCommand(arguments).Named;
}

int RunMenuCommand(const std::vector<std::string>& arguments) {
    const MenuCommand command = ParseMenuCommand(arguments);
    if (!command.Valid) {
        std::fprintf(stderr,
                     "usage: PDV --register-menu [--user | --root DIR]\n"
                     "       PDV --unregister-menu [--user | --root DIR]\n"
                     "(DIR an absolute folder)\n");
        return 2;
    }
    const std::string installFolder = InstallFolder();
    MenuPlaces places;
    if (command.User) {
        places.DataFolder = AppDataFolder();
    } else {
        // With no --root, Root is empty, so these are the plain system folders and places.Root
        // stays unset.
        places.DataFolder = command.Root + SystemDataFolder(installFolder);
        places.NautilusFolder = command.Root + PDV_NAUTILUS_EXTENSION_DIR;
        if (!command.Root.empty()) places.Root = command.Root;
    }
    const FileMenuSetup setup = LoadFileMenuSetup(installFolder);
    std::string message;
    // Any nonzero result counts as done: the message goes to standard output, and otherwise to
    // standard error with the command's name.
    const int done = command.Register ? RegisterFileMenu(setup, places, message)
                                      : UnregisterFileMenu(setup, places, message);
    if (done) {
        std::fputs(message.c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "PDV: %s: %s\n", command.Register ? "register-menu" : "unregister-menu",
                 message.c_str());
    return 1;
}

}  // namespace pdv
