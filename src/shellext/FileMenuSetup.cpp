/*
 * Builds the FileMenuSetup of one installation from its setup record, its model files and its
 * language file. Each step can stop the load early, and Enabled is set to 1 only at the last step.
 * The earlier identity fields (Company, RegName, Guid) are kept even when the load stops, so those
 * fields can still name the entry.
 */
#include "shellext/FileMenuSetup.h"

#include <algorithm>

#include "app/IniFile.h"
#include "app/MessageTable.h"
#include "app/ModelProfile.h"
#include "app/ModelProfiles.h"
#include "platform/sys/Process.h"

namespace pdv {
namespace {

// The same ASCII-only raising FileMenu applies to selected names, so the extensions of a model and
// of a file compare alike.
std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return upper;
}

// Adds the extensions of one model file; a missing file or one without a model name adds none.
void AddModelExtensions(const std::string& path, std::set<std::string>& extensions) {
    // The model is first opened on "Main" to learn its machine name, and the file types are then
    // read from the section of that name.
    IniFile model(path, "Main");
    FixedString<256> machine;
    if (!model.GetString(machine, "Machine", "Main")) return;
    model.Section = machine.view();
    // The type count is capped at kMaxModelFileTypes. A model giving fewer than two types adds no
    // extensions at all.
    const int types = std::min(model.GetInt("Support file"), kMaxModelFileTypes);
    if (types < 2) return;
    for (int t = 1; t <= types; ++t) {
        const std::string type = std::to_string(t);
        // The key names are built from the type and extension numbers. For type 2 with "2File
        // ExtNum" = 3, the keys read are "2File Ext1" to "2File Ext3". A negative count reads
        // nothing.
        const int count = std::clamp(model.GetInt(type + "File ExtNum"), 0, kMaxExtensions);
        for (int e = 1; e <= count; ++e) {
            // Cut as the program cuts it, so both accept the same names.
            FixedString<5> extension;
            if (model.GetString(extension, type + "File Ext" + std::to_string(e)))
                extensions.insert(Upper(extension.view()));
        }
    }
}

}  // namespace

FileMenuSetup LoadFileMenuSetup(const std::string& folder) {
    FileMenuSetup menu;
    menu.Folder = folder;
    // Company, RegName and Guid are copied before any check, so a setup that stops here still
    // carries the names that registration and unregistration need.
    const SetupRecord setup = ReadSetupRecord(folder);
    menu.Company = setup.Company.view();
    menu.RegName = setup.RegName.view();
    menu.Guid = setup.Guid.view();
    if (menu.Company.empty() || menu.RegName.empty() || setup.ModelFiles.empty()) return menu;
    // Empty model names are skipped. A model file that cannot be read adds nothing but does not
    // stop the load.
    for (const std::string& name : setup.ModelFiles)
        if (!name.empty()) AddModelExtensions(setup.PathOf(name), menu.SupportedExtensions);

    // The program stands in its installation's folder; without it nothing could be started.
    menu.ProgramPath = setup.PathOf(kProgramName);
    // ProgramPath is already set when this check fails, but Enabled stays 0.
    if (!IsExecutableFile(menu.ProgramPath) || setup.LanguagePath.empty()) return menu;
    const MessageTable messages(setup.LanguagePath);
    const std::string title = messages.Text("IDS_APP_TITLE", 260);
    if (title.empty()) return menu;
    // CompanyMode is compared after raising it, so "on" or "On" count too. For example, Company
    // "Acme" and title "Prindova" give "Acme Prindova".
    menu.MenuText = Upper(setup.CompanyMode.view()) == "ON"
                        ? std::string(menu.Company.view()) + " " + title
                        : title;
    menu.HelpText = messages.Text("IDS_CONTEXTMENU", 260);
    // This is the only place Enabled becomes 1: every earlier return leaves it at 0, and an empty
    // help text leaves it at 0 as well.
    menu.Enabled = menu.HelpText.empty() ? 0 : 1;
    return menu;
}

}  // namespace pdv
