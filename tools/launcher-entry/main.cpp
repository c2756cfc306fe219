// launcher-entry FOLDER PROGRAM: writes the applications menu's launcher of the installation in
// FOLDER to standard output, starting PROGRAM (the command as installed). The install step runs
// it, so that the launcher names the types of the models that are installed.
#include <cstdio>
#include <string>

#include "shellext/ActionFiles.h"
#include "shellext/FileMenuSetup.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: launcher-entry FOLDER PROGRAM\n");
        return 2;
    }
    const pdv::FileMenuSetup setup = pdv::LoadFileMenuSetup(argv[1]);
    if (setup.Enabled != 1) {
        std::fprintf(stderr, "launcher-entry: %s is not a complete installation\n", argv[1]);
        return 1;
    }
    const std::string entry = pdv::LauncherEntry(setup, argv[2]);
    return std::fwrite(entry.data(), 1, entry.size(), stdout) == entry.size() ? 0 : 1;
}
