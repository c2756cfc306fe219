// The version window and the supported-model window on the headless backend.

#include <fstream>
#include <sstream>

#include "support/ConsoleCapture.h"
#include "support/RunFixtures.h"
#include "ui/CAboutDlg.h"
#include "ui/CSupportModelDlg.h"

namespace pdv::test {
namespace {

// A rule with only its name set.
FileTypeRule Type(const char* name) {
    FileTypeRule rule{};
    rule.Name = name;
    return rule;
}

ModelProfile Model(const char* name, const char* version, std::vector<FileTypeRule> types) {
    ModelProfile model;
    model.MachineName = name;
    model.Version = version;
    model.FileTypes = std::move(types);
    return model;
}

TEST(VersionText, TheProgramsVersionThenBothVersionsJoined) {
    struct Case {
        const char* file;
        const char* language;
        const char* text;
    };
    const Case cases[] = {
        {"2.00.000", "01", "2.00.000 (2.00.000.01)"},
        {"1.0.0", "01", "1.0.0 (1.0.0.01)"},
        // A language file without a version still shows the program's.
        {"1.0.0", "", "1.0.0 (1.0.0.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VersionText(c.file, c.language), c.text);
    }
}

// Reads the build script from the source tree and takes the first " VERSION " after the first
// "project(".
TEST(VersionText, TheProgramsVersionIsTheProjects) {
    std::ifstream in(std::string(PDV_SOURCE_DIR) + "/CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    // "project(NAME VERSION x.y.z ...": the word after VERSION.
    const std::string content = text.str();
    const std::size_t project = content.find("project(");
    ASSERT_NE(project, std::string::npos);
    const std::size_t version = content.find(" VERSION ", project);
    ASSERT_NE(version, std::string::npos);
    // 9 is the length of " VERSION ", so `start` lands on the version's first character. The word
    // ends at a blank, a newline or ')': "project(pdv VERSION 1.2.3)" yields "1.2.3".
    const std::size_t start = version + 9;
    const std::size_t end = content.find_first_of(" \n)", start);
    EXPECT_EQ(content.substr(start, end - start), kProgramFileVersion);
}

// The first type is skipped and the rest are joined with ", ". A nameless type still adds its
// separator, so {"All", "", "PCL"} gives ", PCL".
TEST(SupportedTypesText, TheTypesAfterTheFirstJoinedByACommaAndABlank) {
    struct Case {
        const char* title;
        std::vector<FileTypeRule> types;
        const char* text;
    };
    const Case cases[] = {
        {"three types", {Type("PDF"), Type("TIFF"), Type("JPEG")}, "TIFF, JPEG"},
        {"two types", {Type("All"), Type("PDF")}, "PDF"},
        {"one type", {Type("PDF")}, ""},
        {"no type", {}, ""},
        {"a nameless type keeps its place", {Type("All"), Type(""), Type("PCL")}, ", PCL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(SupportedTypesText(Model("M", "1", c.types)), c.text);
    }
}

class VersionWindows : public RunWindowsTest {
  protected:
    // The modal thread is reset before the base teardown, the same order as in the selection
    // fixture.
    void TearDown() override {
        modal.reset();
        RunWindowsTest::TearDown();
    }
    Hwnd Open(std::function<std::unique_ptr<Dialog>()> make, std::string_view name) {
        modal = std::make_unique<ModalThread>(std::move(make));
        const auto hwnd = driver->WaitForWindow(name);
        EXPECT_TRUE(hwnd.has_value()) << name;
        return hwnd.value_or(0);
    }
    Hwnd OpenAbout(std::string language, std::string fileVersion) {
        return Open(
            [language, fileVersion] { return std::make_unique<CAboutDlg>(language, fileVersion); },
            "IDD_ABOUTBOX");
    }
    // `block` may be null. `this` is captured so the factory can pass the fixture's profile.
    Hwnd OpenModels(const PrintSettings* block) {
        return Open(
            [this, block] { return std::make_unique<CSupportModelDlg>(block, profile.get()); },
            "IDD_SUPPORT_MODEL");
    }
    DialogResult End(Hwnd hwnd, int button) {
        EXPECT_TRUE(driver->Click(hwnd, button));
        EXPECT_TRUE(modal->Wait());
        return modal->Result();
    }
    // A language file of the test's own: the shipped one with these lines in place of its own.
    std::string Language(const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& replaced) {
        std::ifstream in(languageFile);
        std::string text, line, section;
        while (std::getline(in, line)) {
            // The section is updated before matching, so a header line is compared against its own
            // section.
            if (!line.empty() && line[0] == '[') section = line;
            bool skip = false;
            for (const auto& [where, with] : replaced) {
                const std::size_t slash = where.find('/');
                const std::string key = where.substr(slash + 1) + "=";
                // `rfind(key, 0) == 0` is a prefix test, and the key includes its '=', so
                // "IDS_VERSION=" can't match a longer key that merely starts the same way.
                if (section == "[" + where.substr(0, slash) + "]" && line.rfind(key, 0) == 0) {
                    skip = true;
                    if (!with.empty()) text += key + with + "\n";
                }
            }
            if (!skip) text += line + "\n";
        }
        return dir.Write(name, text);
    }
    std::string Label(Hwnd hwnd, int id) { return driver->Text(hwnd, id); }

    std::unique_ptr<ModalThread> modal;
};

// Each comparison turns into "1" or "0" through `to_string(bool)`, so a single vector can hold the
// texts and the geometry checks together.
TEST_F(VersionWindows, TheVersionWindowShowsTheVersionsInTheLanguageFilesWords) {
    const Hwnd hwnd = OpenAbout(languageFile, "2.00.000");
    const auto seen = driver->Inspect(hwnd, [](const Dialog& d) {
        return std::vector<std::string>{
            d.Title(),
            d.GetControl(IDC_LAB_APPNAME)->Text(),
            d.GetControl(IDC_LAB_VERSION)->Text(),
            d.GetControl(IDC_LAB_COMPANY)->Text(),
            std::to_string(d.ClientRect() == d.MapDialogRect({0, 0, 235, 55})),
            std::to_string(d.GetControl(IDC_LAB_COMPANY)->Place() ==
                           d.MapDialogRect({40, 34, 126, 8})),
            std::to_string(d.Icon()),
            std::to_string(d.DefaultId()),
        };
    });
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Version information on Prindova", "Prindova",
                                        "Version 2.00.000 (2.00.000.01)",
                                        "Copyright (C) 2026 Prindova", "1", "1", "128", "1"}));
    EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
}

// Each case writes its own language file and opens a fresh window. The wording's "%s" takes the
// joined versions, and any other conversion stays verbatim. With no wording the label is the
// joined text alone. With no program version, the label key's text up to its first comma is shown,
// and without that key "Version 1.00" is shown.
TEST_F(VersionWindows, TheVersionLabelForEveryLanguageFile) {
    struct Case {
        const char* title;
        std::vector<std::pair<std::string, std::string>> replaced;  // section/key, value
        const char* fileVersion;
        const char* label;
    };
    const Case cases[] = {
        {"the shipped file", {}, "2.00.000", "Version 2.00.000 (2.00.000.01)"},
        {"another wording",
         {{"Message/IDS_VERSION", "Fassung %s"}},
         "2.00.000",
         "Fassung 2.00.000 (2.00.000.01)"},
        {"a stray conversion is not read",
         {{"Message/IDS_VERSION", "%d %s %x"}},
         "2.00.000",
         "%d 2.00.000 (2.00.000.01) %x"},
        {"no wording at all", {{"Message/IDS_VERSION", ""}}, "2.00.000", "2.00.000 (2.00.000.01)"},
        {"another language version",
         {{"Main/Version", "07"}},
         "2.00.000",
         "Version 2.00.000 (2.00.000.07)"},
        {"no program version keeps the label",
         {{"IDD_ABOUTBOX/IDC_LAB_VERSION", "Build x,40,22,126,8"}},
         "",
         "Build x"},
        {"no program version and no label key",
         {{"IDD_ABOUTBOX/IDC_LAB_VERSION", ""}},
         "",
         "Version 1.00"},
    };
    // Numbers the files, so each case reads a language file of its own.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string language =
            Language("language" + std::to_string(++n) + ".ini", c.replaced);
        const Hwnd hwnd = OpenAbout(language, c.fileVersion);
        EXPECT_EQ(Label(hwnd, IDC_LAB_VERSION), c.label);
        EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
    }
}

// With no file version given, the window uses `kProgramFileVersion`, joined with the shipped
// language version "01".
TEST_F(VersionWindows, TheVersionWindowShowsTheProgramsOwnVersionUnlessTold) {
    const Hwnd hwnd =
        Open([this] { return std::make_unique<CAboutDlg>(languageFile); }, "IDD_ABOUTBOX");
    EXPECT_EQ(Label(hwnd, IDC_LAB_VERSION), "Version " + VersionText(kProgramFileVersion, "01"));
    EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
}

// The types column shows every type after the first. A model with one type or none, or with an
// empty version, gets empty cells.
TEST_F(VersionWindows, TheModelWindowListsEveryModelWithItsVersionAndTypes) {
    const std::vector<ModelProfile> models = {
        Model("Acme LX500", "2.10", {Type("All"), Type("PDF"), Type("TIFF"), Type("JPEG")}),
        Model("Acme MX100", "1.02", {Type("PDF")}),
        Model("Acme RV230", "", {}),
    };
    PrintSettings working;
    working.LanguageFile = languageFile;
    working.Models = &models;
    const Hwnd hwnd = OpenModels(&working);
    const auto seen = driver->Inspect(hwnd, [](const Dialog& d) {
        const auto& list = *d.Get<ListView>(IDC_LIST_SUPPORT);
        std::vector<std::string> lines = {
            d.Title(),
            std::to_string(d.Icon()),
            std::to_string(d.ClientRect() == d.MapDialogRect({0, 0, 300, 150})),
            std::to_string(list.Place() == d.MapDialogRect({7, 7, 286, 116})),
            std::to_string(
                list.ExtendedStyle() ==
                (lvstyle::kFullRowSelect | lvstyle::kHeaderDragDrop | lvstyle::kGridLines)),
        };
        for (int c = 0; c < list.ColumnCount(); ++c)
            lines.push_back(list.ColumnAt(c)->text + "," + std::to_string(list.ColumnWidth(c)));
        for (int r = 0; r < list.RowCount(); ++r)
            lines.push_back(list.ItemText(r, 0) + "|" + list.ItemText(r, 1) + "|" +
                            list.ItemText(r, 2));
        return lines;
    });
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Suppor Model", "128", "1", "1", "1", "Model Name,130",
                                        "Version,50", "File,200", "Acme LX500|2.10|PDF, TIFF, JPEG",
                                        "Acme MX100|1.02|", "Acme RV230||"}));
    EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
}

// Removing the middle column's key falls back to "Version" at width 50, while the replaced third
// key supplies both text and width.
TEST_F(VersionWindows, AMissingColumnKeyGivesTheDefaultTextAndWidth) {
    PrintSettings working;
    working.LanguageFile =
        Language("columns.ini", {{"IDD_SUPPORT_MODEL/IDC_LIST_SUPPORT_LO", ""},
                                 {"IDD_SUPPORT_MODEL/IDC_LIST_SUPPORT_PO", "Types,240"}});
    const Hwnd hwnd = OpenModels(&working);
    const auto columns = driver->Inspect(hwnd, [](const Dialog& d) {
        const auto& list = *d.Get<ListView>(IDC_LIST_SUPPORT);
        std::vector<std::string> texts;
        for (int c = 0; c < list.ColumnCount(); ++c)
            texts.push_back(list.ColumnAt(c)->text + "," + std::to_string(list.ColumnWidth(c)));
        return texts;
    });
    EXPECT_EQ(columns, (std::vector<std::string>{"Model Name,130", "Version,50", "Types,240"}));
    EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
}

// Moves the window by (37, 21) and sets column 2 to 321 and column 0 to 77, leaving column 1 at
// 50. On OK the position and all three widths are saved. Reopening restores the widths but not the
// moved position.
TEST_F(VersionWindows, TheColumnWidthsComeBackButNotThePlace) {
    const std::vector<ModelProfile> models = {Model("Acme LX500", "2.10", {})};
    PrintSettings working;
    working.LanguageFile = languageFile;
    working.Models = &models;
    Hwnd hwnd = OpenModels(&working);
    const Rect opened = *driver->Inspect(hwnd, [](const Dialog& d) { return d.WindowRect(); });
    const Rect moved{opened.left + 37, opened.top + 21, opened.right + 37, opened.bottom + 21};
    ASSERT_TRUE(driver->Post(hwnd, UserInput::Of(InputKind::MoveWindow).WithRect(moved)));
    ASSERT_TRUE(driver->Post(
        hwnd, UserInput::Of(InputKind::ColumnWidth, IDC_LIST_SUPPORT).WithItem(2).WithValue(321)));
    ASSERT_TRUE(driver->Post(
        hwnd, UserInput::Of(InputKind::ColumnWidth, IDC_LIST_SUPPORT).WithItem(0).WithValue(77)));
    EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
    EXPECT_EQ(Saved(kSupportModelSection, "MainLeft"), moved.left);
    EXPECT_EQ(Saved(kSupportModelSection, "MainTop"), moved.top);
    EXPECT_EQ(Saved(kSupportModelSection, "SuppColumnWidth0"), 77);
    EXPECT_EQ(Saved(kSupportModelSection, "SuppColumnWidth1"), 50);
    EXPECT_EQ(Saved(kSupportModelSection, "SuppColumnWidth2"), 321);

    hwnd = OpenModels(&working);
    const auto again = driver->Inspect(hwnd, [](const Dialog& d) {
        const auto& list = *d.Get<ListView>(IDC_LIST_SUPPORT);
        return std::pair{d.WindowRect(), std::vector<int>{list.ColumnWidth(0), list.ColumnWidth(1),
                                                          list.ColumnWidth(2)}};
    });
    ASSERT_TRUE(again.has_value());
    // The saved MainLeft and MainTop are not applied on reopening, so the window comes back at its
    // opened place.
    EXPECT_EQ(again->first, opened);
    EXPECT_EQ(again->second, (std::vector<int>{77, 50, 321}));
    EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
}

// With no settings there are no columns or rows, and the test expects -1 from `Saved` for both a
// width and the position, so nothing was stored on closing.
TEST_F(VersionWindows, WithoutTheSettingsTheModelWindowIsItsTemplateAndKeepsNothing) {
    const Hwnd hwnd = OpenModels(nullptr);
    const auto seen = driver->Inspect(hwnd, [](const Dialog& d) {
        const auto& list = *d.Get<ListView>(IDC_LIST_SUPPORT);
        return std::vector<int>{list.ColumnCount(), list.RowCount(), d.Icon()};
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 128}));
    EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
    // No widths of columns that were never there.
    EXPECT_EQ(Saved(kSupportModelSection, "SuppColumnWidth0"), -1);
    EXPECT_EQ(Saved(kSupportModelSection, "MainTop"), -1);
}

// All four pairs of window and way of closing end with `Cancel`.
TEST_F(VersionWindows, EscAndTheCloseBoxEndBothWindowsAsCancel) {
    PrintSettings working;
    working.LanguageFile = languageFile;
    for (const bool about : {true, false}) {
        for (const bool closeBox : {true, false}) {
            SCOPED_TRACE(std::string(about ? "version" : "models") +
                         (closeBox ? ", close box" : ", Esc"));
            const Hwnd hwnd = about ? OpenAbout(languageFile, "1.0.0") : OpenModels(&working);
            ASSERT_TRUE(closeBox ? driver->Close(hwnd) : driver->Key(hwnd, 0, vk::kEscape));
            EXPECT_TRUE(modal->Wait());
            EXPECT_EQ(modal->Result(), DialogResult::Cancel);
        }
    }
}

// Where nobody operates windows, nobody could press OK: both windows close at once.
TEST(VersionWindowsOnTheConsole, CloseAtOnce) {
    Watchdog watchdog;
    Looper looper;
    ConsoleCapture console;
    PrintSettings working;
    working.LanguageFile = std::string(PDV_SOURCE_DIR) + "/dist/English.ini";
    DialogResult about = DialogResult::None;
    DialogResult models = DialogResult::None;
    {
        CAboutDlg window(std::string(working.LanguageFile.view()));
        about = window.DoModal();
    }
    {
        CSupportModelDlg window(&working, nullptr);
        models = window.DoModal();
    }
    console.Restore();
    EXPECT_EQ(about, DialogResult::Cancel);
    EXPECT_EQ(models, DialogResult::Cancel);
}

}  // namespace
}  // namespace pdv::test
