#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/MessageTable.h"
#include "app/PrintSettings.h"
#include "platform/store/SettingsStore.h"

namespace pdv {

// The user's choices kept from run to run: the profile "PDV" under the installation's company,
// in the settings store. Loads once at start and saves what the windows hand it.
class PersistentSettings {
  public:
    // company names the profile; countryCode chooses the default paper; passwordKey scrambles
    // the PDF password when no keyring takes it.
    PersistentSettings(SettingsStore& store, std::string company, int countryCode,
                       uint32_t passwordKey);

    // The settings file of a company's profile.
    static std::string ProfilePath(const std::string& company);

    // 1 when the language file named by the setup file is present; then fills the block (and
    // liveProgressAutoClose), else leaves it as it is and returns 0.
    int LoadSettings(PrintSettings& s, int32_t& liveProgressAutoClose);

    bool SaveAllSettings(const PrintSettings& s);
    bool SavePrinterList(const PrintSettings& s);
    bool SaveSearchSettings(const PrintSettings& s);
    bool SavePaperOptions(const PrintSettings& s);
    bool SaveProgressAutoClose(int32_t flag);

    // Window places and column widths, in the sections the windows name ("Settings\ResultDlg").
    int32_t ReadWindowValue(std::string_view section, std::string_view name,
                            int32_t fallback) const;
    bool WriteWindowValues(std::string_view section,
                           const std::vector<std::pair<std::string, int32_t>>& values);

    // What start-up says in a box when the settings file exists but could not be read (the
    // store then leaves it alone); empty when it was read.
    std::string LoadProblemText(const MessageTable& messages) const;

    // The scrambled form of a password as the profile stores it, and back.
    static std::vector<uint8_t> ScramblePassword(std::string_view password, uint32_t key);
    static std::string UnscramblePassword(const std::vector<uint8_t>& stored, uint32_t key);

  private:
    std::string KeyPath(std::string_view section) const;
    bool ReadBool(std::string_view section, std::string_view name, bool fallback) const;
    void WriteBool(std::string_view section, std::string_view name, int32_t value);
    std::string ReadText(std::string_view section, std::string_view name) const;
    uint32_t ReadNumber(std::string_view section, std::string_view name, uint32_t fallback) const;
    void LoadPassword(PrintSettings& s) const;
    void StagePassword(const PrintSettings& s);
    void TellPasswordInFile();
    void StagePrinterList(const PrintSettings& s);
    void StageSearchSettings(const PrintSettings& s);
    void StagePaperOptions(const PrintSettings& s);

    SettingsStore& store_;
    std::string company_;
    int countryCode_;
    uint32_t passwordKey_;
    std::string languagePath_;
    bool toldPasswordInFile_ = false;
};

// "%d.%d.%d.%d" of four bytes, and its reverse: each number is kept as one byte; a text that is
// not four dotted numbers gives 0.0.0.0.
std::string DottedAddress(const uint8_t address[4]);
void ParseDottedAddress(std::string_view text, uint8_t address[4]);

// The single addresses a list covers; only the last two bytes of a range enter the count.
uint16_t CountAddresses(const std::vector<AddressRange>& ranges);

}  // namespace pdv
