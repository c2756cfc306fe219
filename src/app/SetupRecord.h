#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/FixedString.h"

namespace pdv {

// The setup file's values (section Main of PDV.ini), read once at start-up and handed down to
// whatever needs them, so that no part of the program opens an installation file by itself and
// every file is found in the installation's folder, wherever the program was started from.
struct SetupRecord {
    std::string Folder;   // the installation's folder, absolute
    int32_t Present = 0;  // the setup file exists and is not empty
    FixedString<256> MutexName;
    FixedString<256> Company;
    uint32_t RetryTime = 30;     // seconds; 0 or above 1000 gives 30
    uint32_t AutoCloseTime = 0;  // seconds; above 100000 gives 60, 0 = never
    FixedString<260> Language;   // the language file's name, relative to Folder
    std::string LanguagePath;    // its full path; empty when no language file is named
    // Pauses of the transport: after every piece sent, after a job's connection ends, after a
    // printer is checked again before its next job (missing or empty keeps the default, 0 none).
    std::chrono::milliseconds SendPause{10};
    std::chrono::milliseconds DisconnectPause{100};
    std::chrono::milliseconds ReconnectPause{300};
    uint32_t PasswordKey = 0;  // scrambles the saved password when no keyring takes it
    // The file-manager menu entry: the name it is registered under, "Company Mode" (ON puts
    // Company before the program's name; any case) and its class identifier ("{...}" form).
    FixedString<256> RegName;
    FixedString<8> CompanyMode;
    FixedString<128> Guid;
    // The model files of section "SUPPORT MODEL" in their order, named relative to Folder (a
    // name may be empty); as many as "Model Num" says, at most kMaxSetupModels.
    std::vector<std::string> ModelFiles;

    // A file of the installation, named relative to its folder.
    std::string PathOf(std::string_view name) const { return Folder + "/" + std::string(name); }
};

// The setup file of an installation, in its folder.
inline constexpr std::string_view kSetupIni = "PDV.ini";

// "Model Num" above this reads as this, so that a hostile number cannot ask for unbounded work.
inline constexpr int kMaxSetupModels = 100;

// Reads the setup file (kSetupIni) of the installation in `folder` (absolute). Missing values take
// their defaults; Present says whether there was a file at all.
SetupRecord ReadSetupRecord(const std::string& folder);

}  // namespace pdv
