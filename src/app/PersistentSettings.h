#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/MessageTable.h"
#include "app/PrintSettings.h"
#include "app/SetupRecord.h"
#include "platform/store/SettingsStore.h"

namespace pdv {

// The user's choices kept from run to run: the profile "PDV" under the installation's company,
// in the settings store. Loads once at start and saves what the windows hand it.
class PersistentSettings {
  public:
    // The setup's company names the profile, its language file gives the default texts and
    // its key scrambles the PDF password when no keyring takes it; countryCode chooses the
    // default paper.
    PersistentSettings(SettingsStore& store, const SetupRecord& setup, int countryCode);

    // The settings file of a company's profile.
    static std::string ProfilePath(const std::string& company);

    // 1 when the setup's language file is present; then fills the block (and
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
    std::string language_;
    std::string languagePath_;
    int countryCode_;
    uint32_t passwordKey_;
    bool toldPasswordInFile_ = false;
};

// The four bytes of a dotted address (the reverse of FormatIPv4): false, with 0.0.0.0, for a text
// that is not four dotted numbers of 0 to 255 (one to three digits each, nothing around them).
bool ParseDottedAddress(std::string_view text, uint8_t address[4]);
// A text a network printer can be reached at: four dotted numbers naming one host, not
// 0.x.x.x, a multicast, reserved or broadcast address.
bool IsPrinterAddress(std::string_view text);

// The single addresses a list covers; only the last two bytes of a range enter the count.
uint16_t CountAddresses(const std::vector<AddressRange>& ranges);

}  // namespace pdv
