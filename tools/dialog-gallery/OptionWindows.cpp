/*
 * Sample contents for the print options, version and supported-model windows. The constructor
 * reads texts from the language file, sets default choices in `working_` and builds the paper,
 * tray and media tables in `offered_` and three models in `models_`. Make picks a window by
 * template name. Report writes the result and, for the options window only, the four choices left
 * in `working_`. `working_` points at `models_`, and the windows are handed `working_` and
 * `offered_`, so an OptionSamples must outlive them.
 */
#include "OptionWindows.h"

#include "app/MessageTable.h"
#include "delivery/CPrintOptionDlg.h"
#include "ui/CAboutDlg.h"
#include "ui/CSupportModelDlg.h"

namespace pdv::gallery {
namespace {

constexpr std::string_view kOptions = "IDD_PRINDOVA_OPTION";
constexpr std::string_view kAbout = "IDD_ABOUTBOX";
constexpr std::string_view kModels = "IDD_SUPPORT_MODEL";

// Each row pairs a language-file key with a command. The entry's name is that key's text, and the
// rows keep their order. An empty command marks the automatic or default row.
std::vector<OptionEntry> Entries(const MessageTable& texts,
                                 std::initializer_list<std::pair<const char*, const char*>> rows) {
    std::vector<OptionEntry> table;
    for (const auto& [key, command] : rows) {
        OptionEntry entry{};
        entry.Name = texts.Text(key);
        entry.Command = command;
        table.push_back(entry);
    }
    return table;
}

// Adds one file-type rule per key, in the given order, naming each rule by that key's text. The
// other fields of each rule stay zeroed.
ModelProfile Model(const MessageTable& texts, const char* name, const char* version,
                   std::initializer_list<const char*> typeKeys) {
    ModelProfile model;
    model.MachineName = name;
    model.Version = version;
    for (const char* key : typeKeys) {
        FileTypeRule rule{};
        rule.Name = texts.Text(key);
        model.FileTypes.push_back(rule);
    }
    return model;
}

}  // namespace

OptionSamples::OptionSamples(std::string languageFile) {
    const MessageTable texts(languageFile);
    working_.LanguageFile = languageFile;
    working_.Models = &models_;
    // These defaults use the same keys as the first row of each table, so the stored names equal
    // those rows' names.
    working_.PaperSize = texts.Text("IDS_PAPER_A4");
    working_.PaperSource = texts.Text("IDS_AUTO_SEL");
    working_.MediaType = texts.Text("IDS_DEFAULT");
    working_.Duplex = kDuplexLongEdge;
    offered_.Papers = Entries(texts, {{"IDS_PAPER_A4", "A4"},
                                      {"IDS_PAPER_LETTER", "LETTER"},
                                      {"IDS_PAPER_LEGAL", "LEGAL"},
                                      {"IDS_PAPER_A5", "A5"}});
    offered_.Trays = Entries(
        texts,
        {{"IDS_AUTO_SEL", ""}, {"IDS_TRAY_CASSETTE1", "TRAY1"}, {"IDS_TRAY_MANUAL", "MANUALFEED"}});
    offered_.Media = Entries(texts, {{"IDS_DEFAULT", ""},
                                     {"IDS_MEDIA_PLAIN", "PLAIN"},
                                     {"IDS_MEDIA_RECYCLED", "RECYCLED"},
                                     {"IDS_MEDIA_THICK", "THICK"}});
    models_ = {
        Model(texts, "Acme LX500", "2.10",
              {"IDS_FILETYPE_ALL", "IDS_FILETYPE_PDF", "IDS_FILETYPE_TIFF", "IDS_FILETYPE_JPEG",
               "IDS_FILETYPE_PRN"}),
        Model(texts, "Acme MX100", "1.02",
              {"IDS_FILETYPE_ALL", "IDS_FILETYPE_TIFF", "IDS_FILETYPE_JPEG", "IDS_FILETYPE_PRN"}),
        Model(texts, "Acme RV230", "1.00",
              {"IDS_FILETYPE_ALL", "IDS_FILETYPE_PDF", "IDS_FILETYPE_TIFF", "IDS_FILETYPE_JPEG",
               "IDS_FILETYPE_PRN"}),
    };
}

bool OptionSamples::Shows(std::string_view name) {
    return name == kOptions || name == kAbout || name == kModels;
}

std::unique_ptr<Dialog> OptionSamples::Make(std::string_view name,
                                            std::function<void(Hwnd)> opened) {
    // Any name other than the options and version templates yields the supported-model window, so
    // unknown names have to be rejected with Shows beforehand.
    if (name == kOptions)
        return std::make_unique<Announced<CPrintOptionDlg>>(std::move(opened), working_, &offered_,
                                                            nullptr);
    if (name == kAbout)
        return std::make_unique<Announced<CAboutDlg>>(std::move(opened),
                                                      std::string(working_.LanguageFile.view()));
    // The window gets a pointer to `working_`, and through it the models in `models_`.
    return std::make_unique<Announced<CSupportModelDlg>>(std::move(opened), &working_, nullptr);
}

void OptionSamples::Report(const Dialog& window, DialogResult result, std::ostream& out) const {
    // Any result other than Ok is written as Cancel.
    out << "result\t" << (result == DialogResult::Ok ? "OK" : "Cancel") << "\n";
    // Only the options window has choices to write, and it is recognised by its template name.
    if (window.Template().name != kOptions) return;
    // Apply may have changed them before a Cancel, so they are written on every end.
    out << "paper-size\t" << working_.PaperSize.view() << "\n"
        << "paper-source\t" << working_.PaperSource.view() << "\n"
        << "media-type\t" << working_.MediaType.view() << "\n"
        << "duplex\t" << working_.Duplex << "\n";
}

}  // namespace pdv::gallery
