#include "shellext/MenuRegistration.h"

#include "platform/sys/FileKind.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/InstalledFiles.h"
#include "shellext/ActionFiles.h"

namespace pdv {
namespace {

// The folder of our own under the data folder: the Xfce file manager reads custom actions only
// from each user's uca.xml, so its action waits there to be added (README, "The menu entry").
std::string OwnFolder(const MenuPlaces& places) {
    return places.DataFolder + "/prindova";
}

std::string NautilusLink(const std::string& name, const MenuPlaces& places) {
    return places.NautilusFolder + "/" + name + ".so";
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool IsClassIdText(std::string_view text) {
    static constexpr std::string_view kForm = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    if (text.size() != kForm.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (kForm[i] == 'X' ? !IsHex(text[i]) : text[i] != kForm[i]) return false;
    return true;
}

std::vector<MenuFile> MenuFilesFor(const FileMenuSetup& setup, const MenuPlaces& places) {
    const std::string name = EscapeFileName(std::string(setup.RegName.view()));
    std::vector<MenuFile> files;
    // The KDE file manager runs service menus outside its system folders only when executable.
    files.push_back({places.DataFolder + "/kio/servicemenus/" + name + ".desktop",
                     DolphinServiceMenu(setup), false, 0755});
    files.push_back(
        {places.DataFolder + "/nemo/actions/" + name + ".nemo_action", NemoAction(setup)});
    files.push_back({OwnFolder(places) + "/" + name + ".uca.xml", ThunarAction(setup)});
    const std::string library = setup.Folder + "/" + std::string(kMenuLibraryName);
    if (!places.NautilusFolder.empty() && IsRegularFile(library))
        files.push_back({NautilusLink(name, places), library, true});
    return files;
}

int RegisterFileMenu(const FileMenuSetup& setup, const MenuPlaces& places, std::string& message) {
    if (!IsClassIdText(setup.Guid.view())) {
        message = "the setup file gives no valid GUID for the menu entry";
        return 0;
    }
    if (!setup.Enabled) {
        message =
            "the installation's files are incomplete: setup (Company, REG_NAME, models), "
            "language (IDS_APP_TITLE, IDS_CONTEXTMENU) or the program";
        return 0;
    }
    message.clear();
    for (const MenuFile& file : MenuFilesFor(setup, places)) {
        std::string error;
        const bool ok = file.IsLink ? MakeSymbolicLink(file.Text, file.Path, error)
                                    : WriteWholeFile(file.Path, file.Text, file.Mode, error);
        if (!ok) {
            message += error;
            return 0;
        }
        message += "registered " + file.Path + "\n";
    }
    return 1;
}

int UnregisterFileMenu(const FileMenuSetup& setup, const MenuPlaces& places, std::string& message) {
    message.clear();
    if (setup.RegName.empty()) {
        message = "the setup file gives no REG_NAME";
        return 0;
    }
    std::vector<std::string> paths;
    for (const MenuFile& file : MenuFilesFor(setup, places)) paths.push_back(file.Path);
    // The link goes also when the library it points to has gone from the installation.
    const std::string link =
        NautilusLink(EscapeFileName(std::string(setup.RegName.view())), places);
    if (!places.NautilusFolder.empty() && paths.back() != link) paths.push_back(link);
    bool removed = false;
    bool failed = false;
    for (const std::string& path : paths) {
        std::string error;
        switch (RemoveFileAt(path, error)) {
            case RemoveResult::kRemoved:
                removed = true;
                message += "removed " + path + "\n";
                break;
            case RemoveResult::kMissing:
                break;
            case RemoveResult::kFailed:
                failed = true;
                message += error + "\n";
                break;
        }
    }
    // The folders the registration made go too when nothing else is in them, so that a package
    // removed leaves nothing of itself; a folder with anything in it stays.
    for (const std::string& path : paths) {
        const bool library =
            path.rfind(places.NautilusFolder + "/", 0) == 0 && !places.NautilusFolder.empty();
        RemoveEmptyFoldersAbove(path, library ? places.Root : places.DataFolder);
    }
    if (!removed && !failed) message = "the menu entry is not registered there";
    return removed && !failed ? 1 : 0;
}

}  // namespace pdv
