/*
 * Loads and saves the program's per-company settings through a SettingsStore, under the program
 * key and its per-printer and per-address sections. LoadSettings fills PrintSettings from the
 * store and commits the defaults it writes back for missing paper choices. The password comes from
 * a keyring when one may hold it, else from a scrambled binary value. Saving stages values into
 * the store and then commits. Each Save method stages one group, SaveAllSettings stages all, and
 * the printer and search groups are written only when their changed flags are 1. Also here: texts
 * for an unreadable settings file, password scrambling, and dotted-address parsing and counting.
 */
#include "app/PersistentSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/IniFile.h"
#include "app/MessageTable.h"
#include "app/PrintRunText.h"
#include "platform/net/Ipv4Address.h"
#include "platform/store/IniReader.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Keyring.h"
#include "platform/sys/SecretMemory.h"
#include "platform/ui/MessageBox.h"

namespace pdv {
namespace {

// Root of every key path; sections follow after a backslash.
constexpr std::string_view kProgramKey = "PDV";
// Used when the language file's LimitText is outside 1 to kMaxDeptCodeLength.
constexpr int kDefaultDeptCodeLimit = 8;
// Whether the keyring may hold the password: "FALSE" only once the last save had no password
// and a keyring said it holds none. A profile that does not say, one written before this was
// kept, reads as "TRUE".
constexpr std::string_view kPasswordInKeyring = "PasswordInKeyring";

// Codes 0 to 2, 50 to 59 and 500 to 599 default to Letter paper; all others default to A4.
bool IsLetterCountry(int code) {
    return (code >= 0 && code <= 2) || (code >= 50 && code <= 59) || (code >= 500 && code <= 599);
}

// Two digits, zero-padded: index 3 gives "Printer03", index 12 gives "Printer12".
std::string PrinterSection(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "Printer%02d", i);
    return name;
}

std::string AddressSection(int i) {
    char name[24];
    std::snprintf(name, sizeof name, "AddAddress%02d", i);
    return name;
}

// Any value outside 1 to kMaxDeptCodeLength gives the default of 8.
int DeptCodeLimit(const std::string& languageFile) {
    const int limit = IniReadInt(languageFile, "DeptCode", "LimitText");
    return limit >= 1 && limit <= kMaxDeptCodeLength ? limit : kDefaultDeptCodeLimit;
}

}  // namespace

PersistentSettings::PersistentSettings(SettingsStore& store, const SetupRecord& setup,
                                       int countryCode)
    : store_(store),
      company_(setup.Company.view()),
      language_(setup.Language.view()),
      languagePath_(setup.LanguagePath),
      countryCode_(countryCode),
      passwordKey_(setup.PasswordKey) {}

// For example <config folder>/<company escaped for a file name>/PDV.conf.
std::string PersistentSettings::ProfilePath(const std::string& company) {
    return ConfigFolder() + "/" + EscapeFileName(company) + "/" + std::string(kProgramKey) +
           ".conf";
}

// Section "Printer01" gives "PDV\Printer01"; an empty section gives "PDV" alone.
std::string PersistentSettings::KeyPath(std::string_view section) const {
    std::string path(kProgramKey);
    if (!section.empty()) {
        path += '\\';
        path += section;
    }
    return path;
}

bool PersistentSettings::ReadBool(std::string_view section, std::string_view name,
                                  bool fallback) const {
    const auto text = store_.GetText(KeyPath(section), name);
    // Only the exact text TRUE is true; any other stored text is false, and fallback applies only
    // when the key is absent.
    return text ? *text == "TRUE" : fallback;
}

void PersistentSettings::WriteBool(std::string_view section, std::string_view name, int32_t value) {
    // Only the value 1 is written as TRUE.
    store_.SetText(KeyPath(section), name, value == 1 ? "TRUE" : "FALSE");
}

std::string PersistentSettings::ReadText(std::string_view section, std::string_view name) const {
    return store_.GetText(KeyPath(section), name).value_or("");
}

uint32_t PersistentSettings::ReadNumber(std::string_view section, std::string_view name,
                                        uint32_t fallback) const {
    return store_.GetNumber(KeyPath(section), name).value_or(fallback);
}

int PersistentSettings::LoadSettings(PrintSettings& s, int32_t& liveProgressAutoClose) {
    const std::string& languagePath = languagePath_;
    // Without a language name or its file nothing is loaded: 0 is returned and s is unchanged.
    if (language_.empty() || !IniFileIsPresent(languagePath)) return 0;
    s.LanguageFile = language_;
    const MessageTable messages(languagePath);
    // Models are not known here and are left null.
    s.Models = nullptr;

    // At most 8 printers are read, whatever the profile says.
    s.PrinterNum = static_cast<uint16_t>(std::min<uint32_t>(ReadNumber("", "PrinterNum", 0), 8));
    s.Copies = static_cast<uint16_t>(ReadNumber("", "Copies", 1));
    s.Collate = ReadBool("", "Collate", false);
    s.CopyMode = ReadBool("", "CopyMode", false);
    // An empty choice takes the default text at once and keeps it in the profile.
    auto choice = [&](FixedString<32>& field, std::string_view name, std::string_view defaultKey) {
        field = ReadText("", name);
        if (!field.empty()) return;
        // The default text is cut to the field's capacity and written back, to be committed at the
        // end of the load.
        field = messages.Text(defaultKey, field.capacity());
        store_.SetText(KeyPath(""), name, field.view());
    };
    choice(s.PaperSize, "Paper Size",
           IsLetterCountry(countryCode_) ? "IDS_PAPER_LETTER" : "IDS_PAPER_A4");
    choice(s.PaperSource, "Paper Source", "IDS_AUTO_SEL");
    choice(s.MediaType, "Media Type", "IDS_DEFAULT");
    s.Duplex = static_cast<uint16_t>(ReadNumber("", "Duplex", 0));
    LoadPassword(s);
    s.UseIpOption = ReadBool("", "Use IP Option", false);
    s.ProgressAutoClose = ReadBool("", "ProgressAutoClose", true);
    liveProgressAutoClose = s.ProgressAutoClose;
    s.TimeOut = static_cast<uint16_t>(ReadNumber("", "Time Out", 3));
    // Held to 65535, which bounds the ranges allocated below.
    const uint32_t addressNum = std::min<uint32_t>(ReadNumber("", "AddressNum", 0), 0xFFFF);
    s.ShowDialog = ReadBool("", "ShowDialog", true);
    s.EditCopies = ReadBool("", "EditCopies", false);
    const std::string deptCode = ReadText("", "DepCode");
    // A code longer than the language file's limit is dropped, not cut: with limit 8, "123456789"
    // loads as empty.
    s.DeptCode = static_cast<int>(deptCode.size()) <= DeptCodeLimit(languagePath) ? deptCode : "";

    for (int i = 0; i < s.PrinterNum; ++i) {
        const std::string section = PrinterSection(i);
        PrinterEntry& p = s.Printers[i];
        // Reset first so the fields the other port kind uses keep no earlier values.
        p = PrinterEntry{};
        p.ModelName = ReadText(section, "Model Name");
        p.Location = ReadText(section, "Location");
        p.KindPort = static_cast<uint16_t>(ReadNumber(section, "KindPort", kKindUnknown));
        if (p.IsNetwork()) {
            const std::string address = ReadText(section, "IP address");
            p.Port = address;
            ParseDottedAddress(address, p.IpAddress);
        } else {
            p.Port = ReadText(section, "Port");
            // Stored the other way round from their names; profiles rely on it.
            p.DriverName = ReadText(section, "Print Name");
            p.PrinterName = ReadText(section, "Driver Name");
        }
        p.OutPut = ReadBool(section, "OutPut", false);
        const uint32_t copies = ReadNumber(section, "PrnCopies", 1);
        // An out-of-range count falls back to 1 instead of being clamped.
        p.PrnCopies = static_cast<uint16_t>(copies > kMaxPrinterCopies ? 1 : copies);
    }

    s.Addresses.assign(addressNum, AddressRange{});
    for (uint32_t i = 0; i < addressNum; ++i) {
        const std::string section = AddressSection(static_cast<int>(i));
        AddressRange& r = s.Addresses[i];
        ParseDottedAddress(ReadText(section, "Start Address"), r.StartAddress);
        ParseDottedAddress(ReadText(section, "End Address"), r.EndAddress);
        r.UseEndAddress = ReadBool(section, "Use End Address", false);
    }
    // AddressTotal is derived from the ranges, never read from the profile.
    s.AddressTotal = CountAddresses(s.Addresses);
    store_.Commit();  // the defaults written back above
    return 1;
}

void PersistentSettings::LoadPassword(PrintSettings& s) const {
    std::string password;
    // The keyring is asked only when it may hold the password: asking loads its client library
    // and may wake the keyring service, which a start-up without a saved password need not wait
    // for.
    std::optional<std::string> secret;
    // Defaults to true, so a profile that does not say asks the keyring.
    if (ReadBool("", kPasswordInKeyring, true)) secret = Keyring::Lookup(company_);
    if (secret) {
        password = *secret;
        // The keyring's copy is wiped once copied into password.
        Wipe(*secret);
    } else if (auto stored = store_.GetBinary(KeyPath(""), "EncPassword")) {
        password = UnscramblePassword(*stored, passwordKey_);
    }
    // Called only when there is a password, before it is copied into the settings.
    if (!password.empty()) KeepSecretsFromDumps();
    s.Password = password;
    s.PasswordSet = s.Password.empty() ? 0 : 1;
    // The local copy is wiped; s.Password keeps the password.
    Wipe(password);
}

void PersistentSettings::StagePassword(const PrintSettings& s) {
    const bool keep = s.PasswordSet == 1 && !s.Password.empty();
    if (keep) KeepSecretsFromDumps();
    // The keyring holds the secret when one answers; the profile then keeps no copy of it.
    if (keep && Keyring::Store(company_, s.Password.c_str())) {
        // When the keyring takes it, any scrambled copy in the profile is cleared.
        store_.SetBinary(KeyPath(""), "EncPassword", {});
        WriteBool("", kPasswordInKeyring, 1);
        return;
    }
    if (!keep) {
        // Once a keyring has said it holds none, the next start need not ask it.
        WriteBool("", kPasswordInKeyring, Keyring::Clear(company_) ? 0 : 1);
        store_.SetBinary(KeyPath(""), "EncPassword", SettingsStore::Binary{});
        return;
    }
    // No keyring took it; one that cannot be reached now may still hold an earlier password,
    // which the next start asks for first, as ever.
    WriteBool("", kPasswordInKeyring, 1);
    // Falls back to the scrambled form, then warns that the password sits in the file.
    SettingsStore::Binary scrambled = ScramblePassword(s.Password.view(), passwordKey_);
    store_.SetBinary(KeyPath(""), "EncPassword", scrambled);
    Wipe(scrambled);
    TellPasswordInFile();
}

// The user must not believe the password is in a keyring when none took it: told once a run.
void PersistentSettings::TellPasswordInFile() {
    // Warns at most once for each of these objects.
    if (toldPasswordInFile_) return;
    toldPasswordInFile_ = true;
    const MessageTable messages(languagePath_);
    // The language file's text may name the file with %s.
    std::string text = messages.TextOr("IDS_PASSWORD_IN_FILE",
                                       "No keyring answered: the PDF password is kept, scrambled "
                                       "only, in the settings file %s.",
                                       512);
    // Only the first %s is replaced, with the settings file path.
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, store_.FilePath());
    MessageBox(text, messages.Text("IDS_APP_TITLE"), MessageBoxButtons::Ok,
               MessageBoxIcon::Warning);
}

void PersistentSettings::StagePaperOptions(const PrintSettings& s) {
    store_.SetText(KeyPath(""), "Paper Size", s.PaperSize.view());
    store_.SetText(KeyPath(""), "Paper Source", s.PaperSource.view());
    store_.SetText(KeyPath(""), "Media Type", s.MediaType.view());
    // Only staged; SavePaperOptions or SaveAllSettings commits.
    store_.SetNumber(KeyPath(""), "Duplex", s.Duplex);
}

bool PersistentSettings::SaveAllSettings(const PrintSettings& s) {
    const std::string root = KeyPath("");
    store_.SetNumber(root, "Copies", s.Copies);
    WriteBool("", "Collate", s.Collate);
    WriteBool("", "CopyMode", s.CopyMode);
    StagePaperOptions(s);
    StagePassword(s);
    // UseIpOption and TimeOut are staged here whether or not the search settings changed.
    WriteBool("", "Use IP Option", s.UseIpOption);
    store_.SetNumber(root, "Time Out", s.TimeOut);
    WriteBool("", "ShowDialog", s.ShowDialog);
    WriteBool("", "EditCopies", s.EditCopies);
    // The code is saved only while a model enables it; otherwise the stored code stays.
    if (s.DeptCodeEnabled == 1) store_.SetText(root, "DepCode", s.DeptCode.view());
    StagePrinterList(s);
    StageSearchSettings(s);
    // Every staged value goes out in this one commit, whose result is returned.
    return store_.Commit();
}

void PersistentSettings::StagePrinterList(const PrintSettings& s) {
    // Nothing is written unless the list is marked changed.
    if (s.PrintersChanged != 1) return;
    store_.SetNumber(KeyPath(""), "PrinterNum", s.PrinterNum);
    for (int i = 0; i < s.PrinterNum && i < kMaxPrinters; ++i) {
        const std::string path = KeyPath(PrinterSection(i));
        const PrinterEntry& p = s.Printers[i];
        store_.SetText(path, "Model Name", p.ModelName.view());
        store_.SetText(path, "Location", p.Location.view());
        store_.SetNumber(path, "KindPort", p.KindPort);
        if (p.IsNetwork()) {
            // Address text only; network entries store no driver or printer names.
            store_.SetText(path, "IP address", FormatIPv4(p.IpAddress));
        } else {
            // Swapped on write exactly as on load, so a profile round-trips.
            store_.SetText(path, "Print Name", p.DriverName.view());
            store_.SetText(path, "Driver Name", p.PrinterName.view());
        }
        // Written for network printers too, though the load takes their Port from the IP address.
        store_.SetText(path, "Port", p.Port.view());
        store_.SetText(path, "OutPut", p.OutPut == 1 ? "TRUE" : "FALSE");
        store_.SetNumber(path, "PrnCopies", p.PrnCopies);
    }
}

void PersistentSettings::StageSearchSettings(const PrintSettings& s) {
    if (s.SearchSettingsChanged != 1) return;
    WriteBool("", "Use IP Option", s.UseIpOption);
    store_.SetNumber(KeyPath(""), "Time Out", s.TimeOut);
    // Sections beyond the count are left in place; the load reads only AddressNum of them.
    store_.SetNumber(KeyPath(""), "AddressNum", s.AddressNum());
    for (size_t i = 0; i < s.Addresses.size(); ++i) {
        const std::string section = AddressSection(static_cast<int>(i));
        const AddressRange& r = s.Addresses[i];
        store_.SetText(KeyPath(section), "Start Address", FormatIPv4(r.StartAddress));
        store_.SetText(KeyPath(section), "End Address", FormatIPv4(r.EndAddress));
        WriteBool(section, "Use End Address", r.UseEndAddress);
    }
}

bool PersistentSettings::SavePrinterList(const PrintSettings& s) {
    StagePrinterList(s);
    return store_.Commit();
}

bool PersistentSettings::SaveSearchSettings(const PrintSettings& s) {
    StageSearchSettings(s);
    return store_.Commit();
}

bool PersistentSettings::SavePaperOptions(const PrintSettings& s) {
    StagePaperOptions(s);
    return store_.Commit();
}

bool PersistentSettings::SaveProgressAutoClose(int32_t flag) {
    WriteBool("", "ProgressAutoClose", flag);
    return store_.Commit();
}

int32_t PersistentSettings::ReadWindowValue(std::string_view section, std::string_view name,
                                            int32_t fallback) const {
    // Negative values round-trip through the unsigned store: -1 is stored as 4294967295 and read
    // back as -1.
    return static_cast<int32_t>(ReadNumber(section, name, static_cast<uint32_t>(fallback)));
}

bool PersistentSettings::WriteWindowValues(
    std::string_view section, const std::vector<std::pair<std::string, int32_t>>& values) {
    for (const auto& [name, value] : values)
        store_.SetNumber(KeyPath(section), name, static_cast<uint32_t>(value));
    return store_.Commit();
}

std::string PersistentSettings::LoadProblemText(const MessageTable& messages) const {
    using Problem = SettingsStore::Problem;
    // The language file's text, or ours when an older language file lacks the key.
    static constexpr struct {
        Problem problem;
        std::string_view key;
        std::string_view text;
    } kTexts[] = {
        {Problem::NoAccess, "IDS_SETTINGS_NO_ACCESS",
         "The settings file %s cannot be read: permission denied.\r\nIt is left unchanged; this "
         "run uses default settings and saves none."},
        {Problem::Folder, "IDS_SETTINGS_FOLDER",
         "The settings file %s is a folder, not a file.\r\nIt is left unchanged; this run uses "
         "default settings and saves none."},
        {Problem::NotAFile, "IDS_SETTINGS_NOT_FILE",
         "The settings file %s is not a regular file.\r\nIt is left unchanged; this run uses "
         "default settings and saves none."},
        {Problem::NotText, "IDS_SETTINGS_NOT_TEXT",
         "The settings file %s is not a text file in UTF-8: it holds zero bytes (another "
         "encoding such as UTF-16, or binary data).\r\nIt is left unchanged; this run uses "
         "default settings and saves none."},
        {Problem::ReadError, "IDS_SETTINGS_READ_ERROR",
         "The settings file %s could not be read: the system reported an error.\r\nIt is left "
         "unchanged; this run uses default settings and saves none."},
    };
    // Matched against the table; a problem not listed gives an empty text.
    const Problem problem = store_.LoadProblem();
    for (const auto& entry : kTexts) {
        if (entry.problem != problem) continue;
        std::string format = messages.Text(entry.key, 1024);
        // An empty or missing language text falls back to the built-in one.
        if (format.empty()) format = entry.text;
        std::string text = FillText(format, "%s", store_.FilePath());
        // Only read errors carry the system's text, and only when an error number was recorded.
        if (const int error = store_.ProblemError(); problem == Problem::ReadError && error != 0)
            text += "\r\n(" + std::string(std::strerror(error)) + ")";
        return text;
    }
    return {};
}

std::vector<uint8_t> PersistentSettings::ScramblePassword(std::string_view password, uint32_t key) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < password.size(); ++i) {
        // Key bytes are used high byte first and repeat every four characters: with key 0x11223344
        // the first and fifth characters are both XORed with 0x11.
        const uint8_t keyByte = static_cast<uint8_t>(key >> (8 * (3 - i % 4)));
        out.push_back(static_cast<uint8_t>(password[i]) ^ keyByte);
    }
    out.push_back(0);  // the terminator, not scrambled
    return out;
}

std::string PersistentSettings::UnscramblePassword(const std::vector<uint8_t>& stored,
                                                   uint32_t key) {
    // The writer's terminator is the last byte; a scrambled byte may itself be zero, so the
    // stored length, not the first zero, ends the password.
    std::string out;
    // Only a final zero counts as the terminator; a value without one is unscrambled whole.
    const size_t length = !stored.empty() && stored.back() == 0 ? stored.size() - 1 : stored.size();
    out.reserve(length);  // grown once: no copy of the password left behind in freed memory
    for (size_t i = 0; i < length; ++i) {
        const uint8_t keyByte = static_cast<uint8_t>(key >> (8 * (3 - i % 4)));
        out += static_cast<char>(stored[i] ^ keyByte);
    }
    return out;
}

bool ParseDottedAddress(std::string_view text, uint8_t address[4]) {
    uint8_t bytes[4] = {};
    std::fill(address, address + 4, 0);
    for (int i = 0; i < 4; ++i) {
        size_t digits = 0;
        unsigned value = 0;
        // Leading zeros count toward the three digits: "010" reads as 10, while "1000" stops after
        // "100" and fails the ended check.
        while (digits < text.size() && digits < 3 && text[digits] >= '0' && text[digits] <= '9')
            value = value * 10 + static_cast<unsigned>(text[digits++] - '0');
        const bool last = i == 3;
        const bool ended =
            last ? digits == text.size() : digits < text.size() && text[digits] == '.';
        // A number beyond one byte is refused: kept modulo 256 it would name another host.
        if (digits == 0 || value > 255 || !ended) return false;
        bytes[i] = static_cast<uint8_t>(value);
        text.remove_prefix(last ? digits : digits + 1);
    }
    std::copy(bytes, bytes + 4, address);
    return true;
}

bool IsPrinterAddress(std::string_view text) {
    uint8_t bytes[4];
    if (!ParseDottedAddress(text, bytes)) return false;
    uint32_t address = 0;
    // The bytes go into the integer in their order in memory, so its numeric value depends on the
    // machine's byte order.
    std::memcpy(&address, bytes, sizeof address);
    return IsHostAddress(address);
}

uint16_t CountAddresses(const std::vector<AddressRange>& ranges) {
    long total = 0;
    for (const AddressRange& r : ranges) {
        // A range without an end address counts as one address.
        if (r.UseEndAddress != 1) {
            ++total;
            continue;
        }
        total += (r.EndAddress[2] * 256 + r.EndAddress[3]) -
                 (r.StartAddress[2] * 256 + r.StartAddress[3]) + 1;
    }
    // A reversed range lowers the total; the sum is held to 0 to 65535.
    return static_cast<uint16_t>(std::clamp<long>(total, 0, 0xFFFF));
}

}  // namespace pdv
