#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "app/SetupRecord.h"
#include "platform/base/FixedString.h"

namespace pdv {

// What the file-manager menu entry knows of its installation, read once when the extension is
// loaded (or a registration command runs) and kept unchanged after that.
struct FileMenuSetup {
    int32_t Enabled = 0;  // 1 when every piece below was read; otherwise no entry is offered
    std::set<std::string> SupportedExtensions;  // every extension of every model, upper case
    FixedString<100> Company;
    FixedString<256> RegName;   // names the registered files
    std::string MenuText;       // IDS_APP_TITLE, or Company and IDS_APP_TITLE in "Company Mode"
    FixedString<260> HelpText;  // IDS_CONTEXTMENU
    std::string ProgramPath;    // the program PDV of the installation
    FixedString<128> Guid;      // the class identifier of the setup file, for registration
    std::string Folder;         // the installation's folder
};

// The program's file name in its installation's folder.
inline constexpr std::string_view kProgramName = "PDV";

// Reads the installation in `folder`: the setup file, every model file it lists and the
// language file. Never fails loudly: any missing piece leaves Enabled at 0.
FileMenuSetup LoadFileMenuSetup(const std::string& folder);

}  // namespace pdv
