/*
 * Turns the model files the setup record names into ModelProfile values, and answers which models
 * and file names the printers support. LoadModelProfiles makes two passes. The first checks that
 * each model file exists and names its machine under [Main]. The second reads the version and
 * department-code flag, then size limit, file types, option tables and ports from the section
 * named after the machine through ModelReader, which resolves display names via the language
 * file's Message texts. FindModel maps a printer to its profile, BuildActiveFileTypes merges the
 * configured printers' types into the settings, and IsSupportedName matches a file's extension
 * against them.
 */
#include "app/ModelProfiles.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "app/ActiveProfile.h"
#include "app/IniFile.h"
#include "app/MessageTable.h"

namespace pdv {
namespace {

// The number comes first: Key(2, "File Ext", 3) gives "2File Ext3".
std::string Key(int n, std::string_view name) {
    return std::to_string(n) + std::string(name);
}
std::string Key(int n, std::string_view name, int m) {
    return Key(n, name) + std::to_string(m);
}

// Only A to Z are folded, so other bytes must match exactly.
bool SameAsciiNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Negative counts read as 0 and larger ones as the limit.
uint16_t Count(int value, int most) {
    return static_cast<uint16_t>(std::clamp(value, 0, most));
}

// Exact, case-sensitive words; an unknown word adds no bit.
uint16_t OptionBit(std::string_view name) {
    static constexpr std::pair<std::string_view, uint16_t> kNames[] = {
        {"Parallel", kOptParallel}, {"USB", kOptUsb},       {"Network", kOptNetwork},
        {"MEM128", kOptMem128},     {"MEM256", kOptMem256}, {"FSIZE", kOptFileSize},
        {"HDD", kOptHardDisk}};
    for (const auto& [word, bit] : kNames)
        if (word == name) return bit;
    return 0;
}

uint16_t TypeCode(std::string_view name) {
    static constexpr std::pair<std::string_view, uint16_t> kNames[] = {
        {"KRM", kTypeKrm}, {"TIF", kTypeTif}, {"PDF", kTypePdf}, {"JPG", kTypeJpg}};
    for (const auto& [word, code] : kNames)
        if (word == name) return code;
    return kTypeOther;
}

// A signature is written as the decimal value of up to four bytes; values of four bytes may
// exceed the signed range, so they are read as an unsigned 32-bit number.
uint32_t SignatureValue(IniFile& model, const std::string& key) {
    std::string text;
    model.GetString(text, 32, key);
    // Text that is not a number gives 0; the cast keeps the low 32 bits.
    return static_cast<uint32_t>(std::strtoull(text.c_str(), nullptr, 10));
}

class ModelReader {
  public:
    ModelReader(IniFile& model, const MessageTable& messages)
        : model_(model), messages_(messages) {}

    // Two steps: the model file names a Message key, and that key's text in the language file is
    // the display name; a missing key gives an empty name.
    std::string MessageText(const std::string& keyOfKey, std::size_t size) {
        std::string messageKey;
        model_.GetString(messageKey, 256, keyOfKey);
        return messages_.Text(messageKey, size);
    }

    FileTypeRule ReadFileType(int t) {
        FileTypeRule rule{};
        rule.Name = MessageText(Key(t, "File Name"), 32);
        rule.ExtCount =
            static_cast<uint8_t>(Count(model_.GetInt(Key(t, "File ExtNum")), kMaxExtensions));
        // Extension slots beyond ExtCount stay empty from the zeroed rule.
        for (int e = 0; e < rule.ExtCount; ++e)
            model_.GetString(rule.Extensions[e], Key(t, "File Ext", e + 1));
        // A type with no extension keeps only its name and ErrorPrint: no language, signatures,
        // options or type code are read.
        if (rule.ExtCount >= 1) {
            model_.GetString(rule.Lang, Key(t, "Lang"));
            rule.FilterCount =
                static_cast<uint8_t>(Count(model_.GetInt(Key(t, "FillterNum")), kMaxFilters));
            for (int n = 0; n < rule.FilterCount; ++n) {
                const int length = Count(model_.GetInt(Key(t, "FillterLen", n + 1)), 4);
                rule.FilterLength[n] = static_cast<uint8_t>(length);
                // A zero length leaves that signature's bytes unset.
                if (length == 0) continue;
                const uint32_t value = SignatureValue(model_, Key(t, "Fillter", n + 1));
                // The most significant used byte comes first: length 2 and value 258 give bytes 1,
                // 2, and higher bytes of the value are dropped.
                for (int b = 0; b < length; ++b)
                    rule.Filter[n][b] = static_cast<uint8_t>(value >> (8 * (length - 1 - b)));
            }
            const int options = Count(model_.GetInt(Key(t, "OptionNum")), kMaxOptionNames);
            for (int o = 1; o <= options; ++o) {
                std::string name;
                model_.GetString(name, 256, Key(t, "Option", o));
                // Bits accumulate, so a repeated or unknown word changes nothing.
                rule.OptionBits |= OptionBit(name);
            }
            std::string code;
            model_.GetString(code, 256, Key(t, "FileType"));
            rule.FileTypeCode = TypeCode(code);
        }
        std::string errorPrint;
        model_.GetString(errorPrint, 256, Key(t, "ErrorPrint"));
        // Case is ignored, so "on" and "Off" count; anything else, a missing key included, stays
        // unset.
        rule.ErrorPrint = SameAsciiNoCase(errorPrint, "ON")    ? kErrorPrintOn
                          : SameAsciiNoCase(errorPrint, "OFF") ? kErrorPrintOff
                                                               : kErrorPrintUnset;
        return rule;
    }

    // A paper-like table; with defaultWhenEmpty, a count of 0 gives one IDS_DEFAULT entry.
    std::vector<OptionEntry> ReadOptions(std::string_view what, bool defaultWhenEmpty) {
        std::vector<OptionEntry> table;
        const int count = Count(model_.GetInt(std::string(what) + "Num"), kMaxTableEntries);
        // The default entry is added only when count is 0, so it always stands alone.
        if (count == 0 && defaultWhenEmpty) {
            OptionEntry entry{};
            entry.Name = messages_.Text("IDS_DEFAULT", 32);
            table.push_back(entry);
        }
        for (int i = 1; i <= count; ++i) {
            OptionEntry entry{};
            entry.Name = MessageText(Key(i, std::string(what) + "Name"), 32);
            model_.GetString(entry.Command, Key(i, std::string(what) + "Cmd"));
            table.push_back(entry);
        }
        return table;
    }

  private:
    IniFile& model_;
    const MessageTable& messages_;
};

}  // namespace

int LoadModelProfiles(const SetupRecord& setup, std::vector<ModelProfile>& models,
                      int32_t& deptCodeEnabled, FileCheckTexts& texts, std::string* namelessModel) {
    // Models are assigned only on success at the end, so every failing return leaves them empty.
    models.clear();
    deptCodeEnabled = 0;
    const MessageTable messages(setup.LanguagePath);
    if (setup.LanguagePath.empty() || !messages.IsPresent()) return 0;

    if (setup.ModelFiles.empty()) return 0;
    // Profiles are built locally and moved out only once everything has been read.
    std::vector<ModelProfile> loaded(setup.ModelFiles.size());
    std::vector<std::string> files;
    for (size_t m = 0; m < loaded.size(); ++m) {
        const std::string& name = setup.ModelFiles[m];
        IniFile model(setup.PathOf(name), "Main");
        // An empty name in the list fails the load the same way a missing file does.
        if (name.empty() || !model.IsPresent()) return 0;
        model.GetString(loaded[m].MachineName, "Machine", "Main");
        // Without its name no printer can use the model: the file is not what the setup says.
        if (loaded[m].MachineName.empty()) {
            if (namelessModel) *namelessModel = model.FilePath;
            return 0;
        }
        // The resolved paths are kept so the second pass opens the same files.
        files.push_back(model.FilePath);
    }
    for (size_t m = 0; m < loaded.size(); ++m) {
        ModelProfile& profile = loaded[m];
        IniFile model(files[m], "Main");
        model.GetString(profile.Version, "Version");
        std::string deptCode;
        model.GetString(deptCode, 256, "Department Code");
        // Any model saying exactly TRUE turns the department code on; no later model turns it off.
        if (deptCode == "TRUE") deptCodeEnabled = 1;
        // All later reads of this model use the section named after its machine.
        model.Section = profile.MachineName.view();
        const int sizeLimit = model.GetInt("File Size");
        // Zero or a negative value gives 1; larger values are held at 65535.
        profile.FileSizeLimit = sizeLimit <= 0 ? 1 : Count(sizeLimit, 0xFFFF);
        ModelReader reader(model, messages);
        const int types = Count(model.GetInt("Support file"), kMaxModelFileTypes);
        // A model listing fewer than two types gets no file types at all.
        if (types >= 2)
            for (int t = 1; t <= types; ++t) profile.FileTypes.push_back(reader.ReadFileType(t));
        // Papers and media get an IDS_DEFAULT entry when empty; trays and bindings may stay empty.
        profile.Papers = reader.ReadOptions("Paper", true);
        profile.Media = reader.ReadOptions("Media", true);
        profile.Trays = reader.ReadOptions("Tray", false);
        profile.Bindings = reader.ReadOptions("Binding", false);
        const int ports = Count(model.GetInt("PortNum"), kMaxPortNames);
        for (int i = 1; i <= ports; ++i) {
            FixedString<16> port;
            model.GetString(port, Key(i, "PortName"));
            profile.Ports.push_back(port);
        }
    }
    texts.NotSupport = messages.Text("IDS_NOT_SUPPORT");
    texts.FileNameLong = messages.Text("IDS_FILE_NAME_LONG");
    texts.FileOver = messages.Text("IDS_FILE_OVER");
    // All three texts must exist; a missing one fails the load even after every model was read.
    if (texts.NotSupport.empty() || texts.FileNameLong.empty() || texts.FileOver.empty()) return 0;
    models = std::move(loaded);
    return 1;
}

const ModelProfile* FindModel(const std::vector<ModelProfile>& models,
                              const PrinterEntry& printer) {
    // The index serves only while it is in range and still names the same machine; otherwise the
    // list is searched by name.
    if (printer.ModelIndex < models.size() &&
        models[printer.ModelIndex].MachineName == printer.ModelName)
        return &models[printer.ModelIndex];
    for (const ModelProfile& model : models)
        if (model.MachineName == printer.ModelName) return &model;
    return nullptr;
}

void BuildActiveFileTypes(PrintSettings& s) {
    // Without loaded models the active types are left as they were.
    if (!s.Models) return;
    std::optional<ModelProfile> active;
    // No more than kMaxPrinters entries are passed, whatever PrinterNum says.
    BuildActiveProfile(*s.Models,
                       std::span(s.Printers, std::min<std::size_t>(s.PrinterNum, kMaxPrinters)),
                       active);
    // When no profile is built, the previous ActiveFileTypes stay.
    if (active) s.ActiveFileTypes = std::move(active->FileTypes);
}

int IsSupportedName(const std::vector<FileTypeRule>& activeTypes, std::string_view name) {
    // Only the text after the last slash counts, so "/a.b/report" has no extension, while
    // "/x/report.PDF" gives "PDF", which matches a rule's "pdf".
    const size_t slash = name.rfind('/');
    const std::string_view finalName =
        slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = finalName.rfind('.');
    if (dot == std::string_view::npos) return 0;
    const std::string_view extension = finalName.substr(dot + 1);
    if (extension.empty()) return 0;  // "name." has no extension either
    // ExtCount is also held to the array's size here.
    for (const FileTypeRule& rule : activeTypes)
        for (int e = 0; e < rule.ExtCount && e < kMaxExtensions; ++e)
            if (SameAsciiNoCase(rule.Extensions[e].view(), extension)) return 1;
    return 0;
}

}  // namespace pdv
