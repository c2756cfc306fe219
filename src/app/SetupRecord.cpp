/*
 * Reads the installation's setup file once into a SetupRecord, taking every key from section Main
 * except the model list, which comes from "SUPPORT MODEL". Missing or out-of-range values get
 * their defaults or are clamped, so callers never check them again.
 */
#include "app/SetupRecord.h"

#include <algorithm>
#include <cstdlib>

#include "app/IniFile.h"

namespace pdv {
namespace {

// The key used when PasswordKey is missing, empty or not wholly hexadecimal.
constexpr uint32_t kDefaultPasswordKey = 0x5AC3178E;

// A pause in milliseconds: the default when the key is missing or empty.
std::chrono::milliseconds Pause(IniFile& setup, std::string_view key,
                                std::chrono::milliseconds fallback) {
    std::string text;
    // The text only decides whether the key is there; GetInt then reads the number, so "0" gives
    // no pause.
    if (!setup.GetString(text, 32, key, "Main")) return fallback;
    return std::chrono::milliseconds(setup.GetInt(key, "Main"));
}

uint32_t PasswordKey(IniFile& setup) {
    std::string text;
    setup.GetString(text, 16, "PasswordKey", "Main");
    char* end = nullptr;
    // Base 16 with the whole text consumed: "1A2B" is taken, while "1A2G" or an empty value falls
    // back to the default key.
    const unsigned long key = std::strtoul(text.c_str(), &end, 16);
    return !text.empty() && *end == 0 ? static_cast<uint32_t>(key) : kDefaultPasswordKey;
}

}  // namespace

SetupRecord ReadSetupRecord(const std::string& folder) {
    SetupRecord record;
    record.Folder = folder;
    IniFile setup(record.PathOf(kSetupIni), "Main");
    record.Present = setup.IsPresent();
    setup.GetString(record.MutexName, "MutexName", "Main");
    setup.GetString(record.Company, "Company", "Main");
    const int retry = setup.GetInt("RetryTime", "Main");
    // Zero, negatives and anything above 1000 give 30 seconds; 45 stays 45.
    record.RetryTime = retry <= 0 || retry > 1000 ? 30 : static_cast<uint32_t>(retry);
    const int autoClose = setup.GetInt("AutoCloseTime", "Main");
    // Negatives become 0 (never close), while anything above 100000 becomes 60.
    record.AutoCloseTime =
        autoClose > 100000 ? 60 : static_cast<uint32_t>(autoClose < 0 ? 0 : autoClose);
    setup.GetString(record.Language, "Language", "Main");
    if (!record.Language.empty()) record.LanguagePath = record.PathOf(record.Language.view());
    record.SendPause = Pause(setup, "SendPause", record.SendPause);
    record.DisconnectPause = Pause(setup, "DisconnectPause", record.DisconnectPause);
    record.ReconnectPause = Pause(setup, "ReconnectPause", record.ReconnectPause);
    record.PasswordKey = PasswordKey(setup);
    setup.GetString(record.RegName, "REG_NAME", "Main");
    // A missing key is stored as "OFF".
    if (!setup.GetString(record.CompanyMode, "Company Mode", "Main")) record.CompanyMode = "OFF";
    setup.GetString(record.Guid, "GUID", "Main");
    // A zero or negative count reads no models; an empty name is still pushed, so entry m-1 always
    // holds key "Model<m>".
    const int models = std::min(setup.GetInt("Model Num", "SUPPORT MODEL"), kMaxSetupModels);
    for (int m = 1; m <= models; ++m) {
        std::string name;
        setup.GetString(name, 260, "Model" + std::to_string(m), "SUPPORT MODEL");
        record.ModelFiles.push_back(std::move(name));
    }
    return record;
}

}  // namespace pdv
