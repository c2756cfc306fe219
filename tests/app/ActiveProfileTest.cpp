// The merged profile of the main window's printers and the open-file filter made from it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/ActiveProfile.h"
#include "support/FileTypeRules.h"

namespace pdv::test {
namespace {

// Each option uses its text as both name and value. Every model also gets a version, a binding, a
// port and a size limit, which the merged profile must leave out.
ModelProfile Model(const char* name, std::vector<FileTypeRule> types,
                   std::vector<const char*> papers, std::vector<const char*> media,
                   std::vector<const char*> trays) {
    ModelProfile m;
    m.MachineName = name;
    m.Version = "1.0";
    m.FileTypes = std::move(types);
    for (const char* p : papers) m.Papers.push_back(Option(p, p));
    for (const char* p : media) m.Media.push_back(Option(p, p));
    for (const char* p : trays) m.Trays.push_back(Option(p, p));
    m.Bindings.push_back(Option("Long edge", "LONGEDGE"));
    m.Ports.emplace_back("usb");
    m.FileSizeLimit = 8;
    return m;
}

// Reducing entries to their names lets EXPECT_EQ compare whole ordered lists and print them on
// failure.
std::vector<std::string> Names(const std::vector<OptionEntry>& entries) {
    std::vector<std::string> names;
    for (const OptionEntry& e : entries) names.emplace_back(e.Name.view());
    return names;
}

std::vector<std::string> Names(const std::vector<FileTypeRule>& rules) {
    std::vector<std::string> names;
    for (const FileTypeRule& r : rules) names.emplace_back(r.Name.view());
    return names;
}

using Strings = std::vector<std::string>;

class ActiveProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both models have PDF (with different extension lists), A4, Letter, Thick, Auto and
        // Manual. Model A alone has TIFF, Legal, Plain and Tray 1; Model B alone has All, JPEG and
        // A5. The union and intersection cases below depend on this split.
        models = {
            Model("Model A",
                  {FullRule("PDF", {"pdf"}, "PDF", {}, 0, kTypePdf),
                   FullRule("TIFF", {"tif", "tiff"}, "TIFF", {}, 0, kTypeTif)},
                  {"A4", "Letter", "Legal"}, {"Plain", "Thick"}, {"Auto", "Tray 1", "Manual"}),
            Model("Model B",
                  {FullRule("All", {"pdf", "jpg"}, "", {}, 0, kTypeOther),
                   FullRule("PDF", {"pdf", "pd"}, "PDF", {}, 0, kTypePdf),
                   FullRule("JPEG", {"jpg"}, "JPEG", {}, 0, kTypeJpg)},
                  {"Letter", "A4", "A5"}, {"Thick"}, {"Manual", "Auto"}),
        };
    }
    // Each printer carries only a model name; its other fields are value-initialised.
    void Build(std::initializer_list<const char*> printerModels) {
        std::vector<PrinterEntry> printers;
        for (const char* name : printerModels) {
            PrinterEntry p{};
            p.ModelName = name;
            printers.push_back(p);
        }
        // `active` is not reset here, so successive Build calls in one test see the previous
        // profile.
        BuildActiveProfile(models, printers, active);
    }
    std::vector<ModelProfile> models;
    std::optional<ModelProfile> active;
};

TEST_F(ActiveProfileTest, PrintersGiveTheUnionOfTypesAndTheSharedOptions) {
    struct Case {
        const char* title;
        std::vector<const char*> printers;
        Strings types, papers, media, trays;
    };
    // Traced for "Model A", "Model B": papers keep A's order and drop Legal and A5, giving A4,
    // Letter. Types start with A's PDF and TIFF, then B's JPEG, with All last.
    const Case cases[] = {
        {"one printer",
         {"Model B"},
         {"All", "PDF", "JPEG"},
         {"Letter", "A4", "A5"},
         {"Thick"},
         {"Manual", "Auto"}},
        {"two models: the first's order, the shared entries only",
         {"Model A", "Model B"},
         {"PDF", "TIFF", "JPEG", "All"},
         {"A4", "Letter"},
         {"Thick"},
         {"Auto", "Manual"}},
        {"the other order",
         {"Model B", "Model A"},
         {"PDF", "JPEG", "TIFF", "All"},
         {"Letter", "A4"},
         {"Thick"},
         {"Manual", "Auto"}},
        {"one model twice",
         {"Model A", "Model A"},
         {"PDF", "TIFF"},
         {"A4", "Letter", "Legal"},
         {"Plain", "Thick"},
         {"Auto", "Tray 1", "Manual"}},
        {"an unknown model beside a known one",
         {"Model Z", "Model B"},
         {"All", "PDF", "JPEG"},
         {"Letter", "A4", "A5"},
         {"Thick"},
         {"Manual", "Auto"}},
        {"no printer: the first model",
         {},
         {"PDF", "TIFF"},
         {"A4", "Letter", "Legal"},
         {"Plain", "Thick"},
         {"Auto", "Tray 1", "Manual"}},
        {"only unknown models: the first model",
         {"Model Y", "Model Z"},
         {"PDF", "TIFF"},
         {"A4", "Letter", "Legal"},
         {"Plain", "Thick"},
         {"Auto", "Tray 1", "Manual"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The reset keeps one case from inheriting the last case's profile, since a lone unknown
        // model leaves `active` as it was.
        active.reset();
        std::vector<PrinterEntry> printers;
        for (const char* name : c.printers) {
            PrinterEntry p{};
            p.ModelName = name;
            printers.push_back(p);
        }
        BuildActiveProfile(models, printers, active);
        // Every case here must yield a profile. With no printers, or with only unknown models, the
        // first model stands in.
        ASSERT_TRUE(active.has_value());
        EXPECT_EQ(Names(active->FileTypes), c.types);
        EXPECT_EQ(Names(active->Papers), c.papers);
        EXPECT_EQ(Names(active->Media), c.media);
        EXPECT_EQ(Names(active->Trays), c.trays);
        // Nothing else of a model belongs to the merged profile.
        EXPECT_TRUE(active->MachineName.empty());
        EXPECT_TRUE(active->Version.empty());
        EXPECT_TRUE(active->Bindings.empty());
        EXPECT_TRUE(active->Ports.empty());
        EXPECT_EQ(active->FileSizeLimit, 0);
    }
}

TEST_F(ActiveProfileTest, TheRuleWithMoreExtensionsWins) {
    Build({"Model A", "Model B"});
    ASSERT_TRUE(active.has_value());
    // The two PDF rules merge into the one with more extensions: B's pdf and pd beat A's pdf. The
    // merged rule therefore has ExtCount 2 and "pd" as its second extension.
    EXPECT_EQ(active->FileTypes[0].ExtCount, 2);
    EXPECT_EQ(active->FileTypes[0].Extensions[1].view(), "pd");
    // The model table keeps its own rules.
    EXPECT_EQ(models[0].FileTypes[0].ExtCount, 1);
}

TEST_F(ActiveProfileTest, OnePrinterOfUnknownModelLeavesTheProfileAsItWas) {
    // With no profile built yet, a lone unknown model leaves `active` empty. After Model B has
    // built one, the next unknown model keeps Model B's profile.
    Build({"Model Z"});
    EXPECT_FALSE(active.has_value());
    Build({"Model B"});
    Build({"Model Z"});
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(Names(active->FileTypes), (Strings{"All", "PDF", "JPEG"}));
}

TEST_F(ActiveProfileTest, NoModelsLeaveNoProfile) {
    // With an empty model table, even the first-model fallback has nothing to give, so no profile
    // is built.
    models.clear();
    Build({"Model A", "Model B"});
    EXPECT_FALSE(active.has_value());
}

TEST(OpenFileFilterTest, EachTypeGivesADescriptionAndItsPatterns) {
    struct Case {
        const char* title;
        std::vector<FileTypeRule> rules;
        const char* filter;
        const char* defaultExtension;
    };
    // Each type adds "Name(*.a;*.b)|", then "*.ext; " for each extension, then "|". The default
    // extension is the first rule's first extension, and no rules give two empty strings.
    const Case cases[] = {
        {"one extension",
         {FullRule("PDF", {"pdf"}, "PDF", {}, 0, kTypePdf)},
         "PDF(*.pdf)|*.pdf; |",
         "pdf"},
        {"two extensions",
         {FullRule("TIFF", {"tif", "tiff"}, "TIFF", {}, 0, kTypeTif)},
         "TIFF(*.tif;*.tiff)|*.tif; *.tiff; |",
         "tif"},
        {"two types",
         {FullRule("PDF", {"pdf"}, "PDF", {}, 0, kTypePdf),
          FullRule("JPEG", {"jpg", "jpeg"}, "JPEG", {}, 0, kTypeJpg)},
         "PDF(*.pdf)|*.pdf; |JPEG(*.jpg;*.jpeg)|*.jpg; *.jpeg; |",
         "pdf"},
        {"no types", {}, "", ""},
    };
    // Only FileTypes is set; the rest of the profile stays default-constructed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ModelProfile profile;
        profile.FileTypes = c.rules;
        const OpenFileFilter filter = FileFilterOf(profile);
        EXPECT_EQ(filter.filter, c.filter);
        EXPECT_EQ(filter.defaultExtension, c.defaultExtension);
    }
}

}  // namespace
}  // namespace pdv::test
