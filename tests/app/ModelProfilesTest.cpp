/*
 * Checks how model profiles load from an installation that the test helper writes to disk, and how
 * the file-type rules of configured printers merge into one active table. Tests edit the helper's
 * file map, then Load installs it, reads the setup record from the folder and calls
 * LoadModelProfiles, whose result is 1 on success and 0 on failure. The ActiveTypes fixture loads
 * once per test and points the settings at its own copy of the models. Each Configure call then
 * replaces the printer list and rebuilds the active table, which IsSupportedName consults.
 */
#include "app/ModelProfiles.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Installation.h"

namespace pdv {
namespace {

using test::Installation;

// Collects everything one load reports, so each test can inspect the result code, the models, the
// department-code switch and the message texts together.
struct Loaded {
    int result = 0;
    std::vector<ModelProfile> models;
    int32_t deptCode = 0;
    FileCheckTexts texts;
};

// Install writes the files and returns their folder, so any edit to install.files must come before
// this call; the setup record read from that folder then drives the load.
Loaded Load(Installation& install) {
    const std::string folder = install.Install();
    Loaded l;
    l.result = LoadModelProfiles(ReadSetupRecord(folder), l.models, l.deptCode, l.texts);
    return l;
}

TEST(ModelProfiles, LoadsEveryTableOfEveryModel) {
    Installation install;
    const Loaded l = Load(install);
    ASSERT_EQ(l.result, 1);
    ASSERT_EQ(l.models.size(), 2u);
    const ModelProfile& a = l.models[0];
    EXPECT_EQ(a.MachineName, "Model A");
    EXPECT_EQ(a.Version, "1.2");
    EXPECT_EQ(a.FileSizeLimit, 4);
    ASSERT_EQ(a.FileTypes.size(), 3u);
    // Index 0 holds the placeholder rule, so Model A's PDF rule is the second entry.
    const FileTypeRule& pdf = a.FileTypes[1];
    EXPECT_EQ(pdf.Name, "PDF Document");
    EXPECT_EQ(pdf.Lang, "PDF");
    EXPECT_EQ(pdf.FilterCount, 1);
    EXPECT_EQ(pdf.FilterLength[0], 4);
    // Filter bytes are raw rather than text, so only the first FilterLength bytes are compared.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pdf.Filter[0]), 4), "%PDF");
    EXPECT_EQ(pdf.OptionBits, kOptHardDisk);
    EXPECT_EQ(pdf.FileTypeCode, kTypePdf);
    EXPECT_EQ(pdf.ErrorPrint, kErrorPrintOn);
    EXPECT_EQ(a.FileTypes[2].ExtCount, 2);
    EXPECT_EQ(a.FileTypes[2].Extensions[1], "tiff");
    ASSERT_EQ(a.Papers.size(), 2u);
    EXPECT_EQ(a.Papers[1].Name, "Letter");
    EXPECT_EQ(a.Papers[1].Command, "LETTER");
    // No media table: one entry of the default name and no command.
    ASSERT_EQ(a.Media.size(), 1u);
    EXPECT_EQ(a.Media[0].Name, "Printer Default");
    EXPECT_TRUE(a.Media[0].Command.empty());
    ASSERT_EQ(a.Trays.size(), 1u);
    EXPECT_TRUE(a.Bindings.empty());
    ASSERT_EQ(a.Ports.size(), 1u);
    EXPECT_EQ(a.Ports[0], "usb");
    // Model B: no File Size gives 1 unit; its Department Code switches the code on.
    EXPECT_EQ(l.models[1].FileSizeLimit, 1);
    EXPECT_EQ(l.deptCode, 1);
    EXPECT_EQ(l.models[1].FileTypes[2].Filter[0][0], 0xFF);
    EXPECT_EQ(l.models[1].FileTypes[2].Filter[0][1], 0xD8);
    EXPECT_EQ(l.texts.FileOver, "Ten files at most.");
}

TEST(ModelProfiles, ReadsTheEdgesOfAFileType) {
    Installation install;
    // Rule 2 announces 20 extensions and six filters, more than are kept; rule 3 announces no
    // extension at all. A filter's decimal value becomes its four bytes, most significant first:
    // 4292411360 gives FF D8 FF E0.
    std::string model =
        "[Main]\nMachine=Model A\n[Model A]\nSupport file=3\n"
        "2File Name=IDS_PDF\n2File ExtNum=20\n2Lang=PDF\n2FillterNum=6\n"
        "2FillterLen1=9\n2Fillter1=4292411360\n2FillterLen2=0\n2Fillter2=65\n"
        "3File Name=IDS_TIFF\n3File ExtNum=0\n3Lang=TIFF\n3FillterNum=1\n3FileType=TIF\n"
        "3ErrorPrint=Off\n";
    for (int e = 1; e <= 20; ++e)
        model += "2File Ext" + std::to_string(e) + "=e" + std::to_string(e) + "\n";
    install.files["ModelA.ini"] = model;
    const Loaded l = Load(install);
    ASSERT_EQ(l.result, 1);
    const FileTypeRule& many = l.models[0].FileTypes[1];
    // Twenty announced extensions are held to 16, keeping the first sixteen in order.
    EXPECT_EQ(many.ExtCount, 16);
    EXPECT_EQ(many.Extensions[15], "e16");
    EXPECT_EQ(many.FilterCount, 4);  // six announced, four kept
    // A stated length of 9 is held to the four bytes a numeric filter provides.
    EXPECT_EQ(many.FilterLength[0], 4);
    const uint8_t jfif[] = {0xFF, 0xD8, 0xFF, 0xE0};
    EXPECT_EQ(0, std::memcmp(many.Filter[0], jfif, 4));
    // A zero length leaves the filter's bytes at zero even though a value of 65 is given.
    EXPECT_EQ(many.FilterLength[1], 0);
    EXPECT_EQ(many.Filter[1][0], 0);
    // Without extensions nothing else is read, but the error-print choice is.
    const FileTypeRule& none = l.models[0].FileTypes[2];
    EXPECT_EQ(none.ExtCount, 0);
    EXPECT_TRUE(none.Lang.empty());
    EXPECT_EQ(none.FilterCount, 0);
    // Rule 3's FileType line is skipped along with the rest, so the type code stays at its
    // default.
    EXPECT_EQ(none.FileTypeCode, kTypeOther);
    EXPECT_EQ(none.ErrorPrint, kErrorPrintOff);
}

TEST(ModelProfiles, ASingleFileTypeCountsAsNone) {
    Installation install;
    install.files["ModelB.ini"] =
        "[Main]\nMachine=Model B\n[Model B]\nSupport file=1\n"
        "1File Name=IDS_PDF\n1File ExtNum=1\n1File Ext1=pdf\n";
    const Loaded l = Load(install);
    ASSERT_EQ(l.result, 1);
    // ModelB.ini is the second listed model, so its profile sits at index 1; its one declared type
    // yields an empty table.
    EXPECT_TRUE(l.models[1].FileTypes.empty());
}

TEST(ModelProfiles, FailsWhenTheInstallationIsIncomplete) {
    // Each case names a file to replace; null content removes the file, while an empty string
    // leaves it present but empty. The last case's language file lacks message texts the load
    // needs.
    const Installation::Damage cases[] = {
        {"language file missing", "English.ini", nullptr},
        {"language file empty", "English.ini", ""},
        {"no model listed", "PDV.ini",
         "[Main]\nLanguage=English.ini\n[SUPPORT MODEL]\nModel Num=0\nModel1=ModelA.ini\n"},
        {"negative model count", "PDV.ini",
         "[Main]\nLanguage=English.ini\n[SUPPORT MODEL]\nModel Num=-1\n"},
        {"model file missing", "ModelB.ini", nullptr},
        {"model file empty", "ModelB.ini", ""},
        {"text missing", "English.ini", "[Message]\nIDS_NOT_SUPPORT=x\nIDS_FILE_NAME_LONG=y\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Installation install;
        install.Apply(c);
        const Loaded l = Load(install);
        EXPECT_EQ(l.result, 0);
        // In every case here a failed load also leaves the model list empty.
        EXPECT_TRUE(l.models.empty());
    }
}

// Counts far beyond any printer: 65 535 models naming one small model file whose every count
// is 65 535. Each count reads as its limit, so the load stays small and quick (it once asked
// for terabytes).
TEST(ModelProfiles, HugeCountsAreHeldToTheirLimits) {
    Installation install;
    // Model Num announces 65535, but only kMaxModels + 1 names follow, and the load keeps
    // kMaxModels of them.
    install.files["PDV.ini"] = "[Main]\nLanguage=English.ini\n[SUPPORT MODEL]\nModel Num=65535\n";
    for (int m = 1; m <= kMaxModels + 1; ++m)
        install.files["PDV.ini"] += "Model" + std::to_string(m) + "=ModelB.ini\n";
    install.files["ModelB.ini"] =
        "[Main]\nMachine=Model B\n[Model B]\nSupport file=65535\nPaperNum=65535\n"
        "MediaNum=65535\nTrayNum=65535\nBindingNum=65535\nPortNum=65535\n"
        "1File ExtNum=65535\n1File Ext1=pdf\n1OptionNum=65535\n1FillterNum=65535\n";
    const Loaded l = Load(install);
    ASSERT_EQ(l.result, 1);
    ASSERT_EQ(l.models.size(), size_t{kMaxModels});
    for (const ModelProfile& model : {l.models.front(), l.models.back()}) {
        EXPECT_EQ(model.FileTypes.size(), size_t{kMaxModelFileTypes});
        EXPECT_EQ(model.FileTypes[0].ExtCount, kMaxExtensions);
        EXPECT_EQ(model.FileTypes[0].FilterCount, kMaxFilters);
        for (const auto* table : {&model.Papers, &model.Media, &model.Trays, &model.Bindings})
            EXPECT_EQ(table->size(), size_t{kMaxTableEntries});
        EXPECT_EQ(model.Ports.size(), size_t{kMaxPortNames});
    }
}

// Loads the default installation once per test and keeps its own copy of the models for the
// settings to point at.
class ActiveTypes : public ::testing::Test {
  protected:
    void SetUp() override {
        const Loaded l = Load(install);
        ASSERT_EQ(l.result, 1);
        models = l.models;
        // The settings hold a pointer to this member, so the vector must outlive every use of
        // settings; both are members of the fixture.
        settings.Models = &models;
    }
    // Resets the printer count before filling, so each call describes a whole new printer list and
    // then rebuilds the active table from it.
    void Configure(std::initializer_list<const char*> names) {
        settings.PrinterNum = 0;
        for (const char* name : names) settings.Printers[settings.PrinterNum++].ModelName = name;
        BuildActiveFileTypes(settings);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& rule : settings.ActiveFileTypes) names.emplace_back(rule.Name.view());
        return names;
    }
    Installation install;
    std::vector<ModelProfile> models;
    PrintSettings settings;
};

TEST_F(ActiveTypes, OnePrinterTakesItsModelsTypes) {
    Configure({"Model A"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"Placeholder", "PDF Document", "TIFF Image"}));
    // A printer of an unknown model leaves the table as it was.
    Configure({"Model Z"});
    EXPECT_EQ(Names().size(), 3u);
}

TEST_F(ActiveTypes, MergesModelsKeepingTheRuleWithMoreExtensions) {
    Configure({"Model A", "Model B", "Model A"});
    // B's PDF rule (two extensions) takes A's place; rules without a language move last.
    EXPECT_EQ(Names(), (std::vector<std::string>{"PDF Document", "TIFF Image", "Placeholder",
                                                 "JPEG Image"}));
    EXPECT_EQ(settings.ActiveFileTypes[0].ExtCount, 2);
    // The models themselves keep their own tables.
    EXPECT_EQ(models[0].FileTypes[1].ExtCount, 1);
}

TEST_F(ActiveTypes, OrderOfPrintersDecidesTheBase) {
    Configure({"Model B", "Model A"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"PDF Document", "TIFF Image", "Placeholder",
                                                 "JPEG Image"}));
    // With no printers the table comes out as Model A's own three rules.
    Configure({});
    EXPECT_EQ(Names(), (std::vector<std::string>{"Placeholder", "PDF Document", "TIFF Image"}));
}

TEST_F(ActiveTypes, ExtensionTestIgnoresCaseAndLooksOnlyAtTheLastExtension) {
    Configure({"Model A"});
    // Only the text after the last dot of the final path part counts, compared without regard to
    // case. dmy belongs to Model A's placeholder rule; jpg fails because only Model B has a JPEG
    // rule.
    const std::pair<const char*, int> cases[] = {
        {"report.pdf", 1},
        {"REPORT.PDF", 1},
        {"/home/a.b/report.Tiff", 1},
        {"report.pdf.bak", 0},
        {"report", 0},
        {"dir.pdf/report", 0},
        {"", 0},
        {"report.", 0},
        {"x.dmy", 1},
        {"report.jpg", 0},
    };
    for (const auto& [name, supported] : cases)
        EXPECT_EQ(IsSupportedName(settings.ActiveFileTypes, name), supported) << name;
}

TEST_F(ActiveTypes, FindModelTrustsTheIndexOnlyWhenTheNameAgrees) {
    PrinterEntry printer{};
    printer.ModelName = "Model B";
    // Index 0 points at Model A, whose name disagrees, so the model is found by name instead;
    // index 99 lies outside the list and ends the same way.
    printer.ModelIndex = 0;
    EXPECT_EQ(FindModel(models, printer), &models[1]);
    printer.ModelIndex = 1;
    EXPECT_EQ(FindModel(models, printer), &models[1]);
    printer.ModelIndex = 99;
    EXPECT_EQ(FindModel(models, printer), &models[1]);
    printer.ModelName = "model b";  // names compare exactly
    EXPECT_EQ(FindModel(models, printer), nullptr);
}

}  // namespace
}  // namespace pdv
