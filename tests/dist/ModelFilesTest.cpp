/*
 * Checks the shipped model files as the program's own loader reads them, against facts kept here.
 * The facts cover each model's name, version, size limit, ports and department-code word, and each
 * file type's name, extensions, language, signatures and option bits. They also cover the paper,
 * media, tray and binding tables. The fixture rebuilds the setup record and loaded profiles for
 * every test and reads type names from the language file. Later tests check that a new user's
 * default choices exist on every model, and that the active file types built from configured
 * printers decide which file names are accepted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "ShippedInstallation.h"
#include "app/IniFile.h"
#include "app/MessageTable.h"
#include "app/ModelProfiles.h"
#include "app/PersistentSettings.h"
#include "support/TempDir.h"

namespace pdv::test {
namespace {

// Lower-cases byte by byte through unsigned char, because std::tolower is undefined for negative
// char values; used to compare extensions without regard to case.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What every model file says about a file type, by its type code.
struct TypeFacts {
    // Key in the language file whose text the type's Name must equal.
    const char* nameKey;
    std::set<std::string> extensions;
    const char* lang;
    std::vector<std::string> signatures;  // the bytes a file of the type begins with
};

// The TIFF signatures use the s suffix so their zero bytes stay inside the strings. The PCL one is
// split into two literals so that E is not read as part of the \x1B hex escape.
const std::map<uint16_t, TypeFacts>& FactsByCode() {
    using namespace std::string_literals;
    static const std::map<uint16_t, TypeFacts> facts = {
        {kTypePdf, {"IDS_FILETYPE_PDF", {"pdf"}, "PDF", {"%PDF"}}},
        {kTypeTif, {"IDS_FILETYPE_TIFF", {"tif", "tiff"}, "TIFF", {"II*\0"s, "MM\0*"s}}},
        {kTypeJpg, {"IDS_FILETYPE_JPEG", {"jpg", "jpeg"}, "JPEG", {"\xFF\xD8"}}},
        {kTypeKrm,
         {"IDS_FILETYPE_PRN",
          {"prn", "pcl", "pjl"},
          "PCL",
          {"\x1B%-1",
           "\x1B"
           "E"}}},
    };
    return facts;
}

// fileSize is the expected FileSizeLimit, deptCode the model file's own Department Code word,
// trays the number of tray entries, and duplex whether the LONGEDGE and SHORTEDGE bindings are
// expected.
struct ModelCase {
    const char* machine;
    const char* version;
    uint16_t fileSize;
    bool deptCode;
    std::map<uint16_t, uint16_t> optionsByCode;  // the types it prints and what each needs
    size_t trays;
    bool duplex;
    std::vector<std::string> ports;
};

// Kept in the order the setup file lists the models, because every test pairs these with the
// loaded profiles by index.
const std::vector<ModelCase>& Models() {
    static const std::vector<ModelCase> models = {
        {"Acme RV230",
         "1.00",
         32,
         false,
         {{kTypePdf, kOptFileSize}, {kTypeTif, kOptFileSize}, {kTypeJpg, 0}, {kTypeKrm, 0}},
         3,
         true,
         {"usb", "USB"}},
        {"Acme LX500",
         "2.10",
         64,
         true,
         {{kTypePdf, kOptNetwork | kOptUsb | kOptHardDisk},
          {kTypeTif, 0},
          {kTypeJpg, 0},
          {kTypeKrm, 0}},
         5,
         true,
         {"usb", "USB", "parallel"}},
        {"Acme MX100",
         "1.02",
         8,
         false,
         {{kTypeTif, kOptFileSize}, {kTypeJpg, kOptHardDisk | kOptFileSize}, {kTypeKrm, 0}},
         2,
         false,
         {"usb"}},
    };
    return models;
}

// The standard PJL values the header's PAPER, MEDIATYPE, MEDIASOURCE and BINDING lines take.
const std::set<std::string> kPaperValues = {"A3",     "A4",    "A5",     "JISB5",
                                            "LETTER", "LEGAL", "LEDGER", "EXECUTIVE"};
const std::set<std::string> kMediaValues = {"PLAIN", "TRANSPARENCY", "LABELS", "RECYCLED",
                                            "BOND",  "CARDSTOCK",    "THICK",  "LETTERHEAD",
                                            "COLOR", "PREPRINTED"};
const std::set<std::string> kTrayValues = {"TRAY1", "TRAY2",      "TRAY3",   "TRAY4",
                                           "TRAY5", "MANUALFEED", "ENVELOPE"};

// Members are initialised in declaration order before SetUp runs, so setup_ is already read when
// SetUp loads models_, deptCode_ and texts_ from it; a loader result other than 1 stops the test.
class ModelFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(LoadModelProfiles(setup_, models_, deptCode_, texts_), 1); }

    const SetupRecord setup_ = ReadSetupRecord(DistFolder());
    std::vector<ModelProfile> models_;
    // Starts at -1 so that finding 1 afterwards shows the loader wrote it.
    int32_t deptCode_ = -1;
    FileCheckTexts texts_;
    const MessageTable messages_{DistFile(kLanguageFile)};
};

TEST_F(ModelFilesTest, LoadsTheThreeModelsInSetupOrder) {
    ASSERT_EQ(models_.size(), Models().size());
    for (size_t m = 0; m < models_.size(); ++m) {
        const ModelCase& want = Models()[m];
        const ModelProfile& got = models_[m];
        EXPECT_EQ(got.MachineName, want.machine);
        EXPECT_EQ(got.Version, want.version);
        EXPECT_EQ(got.FileSizeLimit, want.fileSize) << want.machine;
        std::vector<std::string> ports;
        for (const auto& p : got.Ports) ports.emplace_back(p.view());
        EXPECT_EQ(ports, want.ports) << want.machine;
        // Each model's own word on department codes; the loader only keeps whether any says yes.
        std::string file;
        // The SUPPORT MODEL section names the files as Model1, Model2 and so on, so index m maps
        // to key Model(m+1).
        IniFile(DistFile(kSetupIni), "SUPPORT MODEL")
            .GetString(file, 260, "Model" + std::to_string(m + 1));
        IniFile model(DistFile(file), "Main");
        std::string dept;
        model.GetString(dept, 256, "Department Code", "Main");
        EXPECT_EQ(dept == "TRUE", want.deptCode) << want.machine;
    }
    // LX500 alone says TRUE, so the combined flag must be 1 even though the other two models say
    // no.
    EXPECT_EQ(deptCode_, 1);
    EXPECT_FALSE(texts_.NotSupport.empty());
}

TEST_F(ModelFilesTest, FileTypesCarryTrueSignaturesLanguagesAndNeeds) {
    ASSERT_EQ(models_.size(), Models().size());
    for (size_t m = 0; m < models_.size(); ++m) {
        const ModelCase& want = Models()[m];
        const auto& types = models_[m].FileTypes;
        // One type per expected code plus the catch-all type at index 0, which the next test
        // checks; hence the loop starts at 1.
        ASSERT_EQ(types.size(), want.optionsByCode.size() + 1) << want.machine;
        std::map<uint16_t, uint16_t> options;
        for (size_t t = 1; t < types.size(); ++t) {
            const FileTypeRule& rule = types[t];
            SCOPED_TRACE(std::string(want.machine) + " type " + std::to_string(t + 1));
            const auto facts = FactsByCode().find(rule.FileTypeCode);
            ASSERT_NE(facts, FactsByCode().end()) << "type code " << rule.FileTypeCode;
            // emplace fails on a repeated type code, which catches a model listing the same type
            // twice.
            EXPECT_TRUE(options.emplace(rule.FileTypeCode, rule.OptionBits).second);
            EXPECT_EQ(rule.Name, messages_.Text(facts->second.nameKey, 32));
            std::set<std::string> extensions;
            for (int e = 0; e < rule.ExtCount; ++e)
                extensions.insert(std::string(rule.Extensions[e]));
            EXPECT_EQ(extensions, facts->second.extensions);
            EXPECT_EQ(rule.Lang, facts->second.lang);
            std::vector<std::string> signatures;
            for (int n = 0; n < rule.FilterCount; ++n)
                signatures.emplace_back(reinterpret_cast<const char*>(rule.Filter[n]),
                                        rule.FilterLength[n]);
            EXPECT_EQ(signatures, facts->second.signatures);
            EXPECT_NE(rule.ErrorPrint, kErrorPrintUnset);
        }
        EXPECT_EQ(options, want.optionsByCode) << want.machine;
    }
}

TEST_F(ModelFilesTest, FirstTypeOffersEveryExtensionAndDecidesNothing) {
    for (const ModelProfile& model : models_) {
        SCOPED_TRACE(model.MachineName.view());
        ASSERT_GE(model.FileTypes.size(), 2u);
        const FileTypeRule& first = model.FileTypes[0];
        EXPECT_EQ(first.Name, messages_.Text("IDS_FILETYPE_ALL", 32));
        // No type code: the search for a split page's rule, which starts at the first type,
        // must find the real TIFF or JPEG type.
        EXPECT_EQ(first.FileTypeCode, kTypeOther);
        std::set<std::string> own, others;
        for (int e = 0; e < first.ExtCount; ++e) own.insert(Lower(first.Extensions[e].view()));
        for (size_t t = 1; t < model.FileTypes.size(); ++t)
            for (int e = 0; e < model.FileTypes[t].ExtCount; ++e)
                others.insert(Lower(model.FileTypes[t].Extensions[e].view()));
        // Compared as lower-case sets, so the first type may differ in case or repeat an entry,
        // but must cover exactly the extensions of the real types, no more and no fewer.
        EXPECT_EQ(own, others);
    }
}

TEST_F(ModelFilesTest, ChoiceTablesCarryNamedEntriesWithRealJobCommands) {
    // Keyed by table kind plus name, so the same name in the paper and tray tables does not clash.
    std::map<std::string, std::string> commandOfName;  // across models
    auto checkTable = [&](const ModelProfile& model, const char* what,
                          const std::vector<OptionEntry>& table,
                          const std::set<std::string>& values, bool emptyAllowed) {
        SCOPED_TRACE(std::string(model.MachineName.view()) + " " + what);
        EXPECT_FALSE(table.empty());
        std::set<std::string> names, commands;
        for (const OptionEntry& entry : table) {
            EXPECT_FALSE(entry.Name.empty()) << "a name key missing from the language file";
            EXPECT_TRUE(names.insert(std::string(entry.Name)).second) << entry.Name.view();
            const std::string command(entry.Command);
            // An empty command passes only where the caller allowed it: the media and tray tables,
            // not paper.
            if (command.empty()) {
                EXPECT_TRUE(emptyAllowed) << entry.Name.view();
            } else {
                EXPECT_TRUE(values.count(command)) << command;
                // Two names for one command: one of them asks for something it does not get.
                EXPECT_TRUE(commands.insert(command).second) << command;
            }
            // One name means one command on every model: the options window lists names only.
            const auto [it, fresh] =
                commandOfName.emplace(std::string(what) + entry.Name.c_str(), command);
            EXPECT_EQ(it->second, command) << entry.Name.view();
        }
    };
    ASSERT_EQ(models_.size(), Models().size());
    for (size_t m = 0; m < models_.size(); ++m) {
        const ModelProfile& model = models_[m];
        checkTable(model, "paper", model.Papers, kPaperValues, false);
        checkTable(model, "media", model.Media, kMediaValues, true);
        checkTable(model, "tray", model.Trays, kTrayValues, true);
        EXPECT_EQ(model.Trays.size(), Models()[m].trays);
        // Duplex 1 takes the first binding (long edge), any other the second.
        std::vector<std::string> bindings;
        for (const OptionEntry& b : model.Bindings) bindings.emplace_back(b.Command.view());
        const std::vector<std::string> duplexBindings = {"LONGEDGE", "SHORTEDGE"};
        // A model without duplex must carry no bindings at all.
        EXPECT_EQ(bindings, Models()[m].duplex ? duplexBindings : std::vector<std::string>())
            << model.MachineName.view();
    }
}

TEST_F(ModelFilesTest, DefaultChoicesOfANewUserAreOnEveryModel) {
    // Only the choices matter here: the password's keyring stays out of it.
    setenv("PDV_KEYRING", "off", 1);
    // A new user's defaults can depend on the country, so each code is tried against every model.
    for (const int country : {1, 44, 49, 81}) {
        // A fresh home each round keeps one country's saved settings from feeding the next.
        TempDir home;
        SettingsStore store(home / "PDV.conf");
        PersistentSettings profile(store, ReadSetupRecord(DistFolder()), country);
        PrintSettings settings;
        int32_t autoClose = 0;
        ASSERT_EQ(profile.LoadSettings(settings, autoClose), 1);
        for (const ModelProfile& model : models_) {
            SCOPED_TRACE(std::string(model.MachineName.view()) + " country " +
                         std::to_string(country));
            auto has = [](const std::vector<OptionEntry>& table, std::string_view name) {
                return std::any_of(table.begin(), table.end(),
                                   [&](const OptionEntry& e) { return e.Name == name; });
            };
            EXPECT_TRUE(has(model.Papers, settings.PaperSize.view())) << settings.PaperSize.view();
            EXPECT_TRUE(has(model.Trays, settings.PaperSource.view()))
                << settings.PaperSource.view();
            EXPECT_TRUE(has(model.Media, settings.MediaType.view())) << settings.MediaType.view();
        }
    }
}

struct SupportCase {
    std::vector<std::string> printerModels;
    const char* name;
    bool supported;
};

// The expected results show several rules. Extensions match whatever their case. report.pdf is
// taken only when some configured model prints PDF. Names ending in txt or in .bak are refused,
// even though the .bak one contains .pdf.
TEST_F(ModelFilesTest, ActiveTypesOfConfiguredPrintersDecideWhichNamesAreTaken) {
    const SupportCase cases[] = {
        {{"Acme RV230"}, "/home/ann/report.pdf", true},
        {{"Acme MX100"}, "/home/ann/report.pdf", false},
        {{"Acme MX100"}, "/home/ann/scan.TIFF", true},
        {{"Acme MX100", "Acme LX500"}, "/home/ann/report.pdf", true},
        {{"Acme MX100", "Acme LX500"}, "/home/ann/job.PCL", true},
        {{"Acme RV230", "Acme LX500", "Acme MX100"}, "/home/ann/photo.jpeg", true},
        {{"Acme RV230", "Acme LX500", "Acme MX100"}, "/home/ann/notes.txt", false},
        {{"Acme RV230", "Acme LX500", "Acme MX100"}, "/home/ann/report.pdf.bak", false},
    };
    for (const SupportCase& c : cases) {
        PrintSettings settings;
        settings.Models = &models_;
        for (const std::string& name : c.printerModels) {
            // PrinterNum counts the filled entries and gives the index of the next one.
            PrinterEntry& p = settings.Printers[settings.PrinterNum++];
            p.ModelName = name;
            // Every printer gets the same OutPut, so only the models differ between cases.
            p.OutPut = 1;
        }
        BuildActiveFileTypes(settings);
        EXPECT_EQ(IsSupportedName(settings.ActiveFileTypes, c.name), c.supported)
            << c.name << " with " << c.printerModels.size() << " printer(s), first "
            << c.printerModels[0];
    }
}

}  // namespace
}  // namespace pdv::test
