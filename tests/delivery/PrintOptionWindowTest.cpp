// The print options window on the headless backend: what its lists offer, when Apply is
// pending, and what OK, Apply and Cancel leave in the working copy and the profile.

#include <cstdio>
#include <optional>

#include "app/ActiveProfile.h"
#include "delivery/CPrintOptionDlg.h"
#include "support/ConsoleCapture.h"
#include "support/RunFixtures.h"

namespace pdv::test {
namespace {

// Every entry's command is "CMD-" plus its name. An empty name gives "CMD-", so nameless entries
// still carry a command.
std::vector<OptionEntry> Table(std::initializer_list<const char*> names) {
    std::vector<OptionEntry> table;
    for (const char* name : names) {
        OptionEntry entry{};
        entry.Name = name;
        entry.Command = std::string("CMD-") + name;
        table.push_back(entry);
    }
    return table;
}

// What the window shows: each list's items and chosen item, the checked radio button, Apply.
struct Shown {
    std::vector<std::string> papers, trays, media;
    std::string paper, tray, medium;  // "" when nothing is chosen
    int duplexButton = 0;             // the checked radio button, 0 for none
    bool applyEnabled = false;
    // The defaulted comparison lets EXPECT_EQ compare every field at once. The operator<< below
    // prints both sides on failure.
    friend bool operator==(const Shown&, const Shown&) = default;
};

// Each list prints as "[a;b;] chosen 'x'", so an empty list and an empty choice stay visible in
// failure output.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    const auto list = [&out](const std::vector<std::string>& items, const std::string& chosen) {
        out << "[";
        for (const std::string& item : items) out << item << ";";
        out << "] chosen '" << chosen << "' ";
    };
    list(s.papers, s.paper);
    list(s.trays, s.tray);
    list(s.media, s.medium);
    return out << "radio " << s.duplexButton << " apply " << s.applyEnabled;
}

class PrintOptionWindow : public RunWindowsTest {
  protected:
    // The working copy starts on the first or second entry of each table with no duplex, so a
    // freshly opened window differs in nothing.
    void SetUp() override {
        RunWindowsTest::SetUp();
        working.LanguageFile = languageFile;
        working.PaperSize = "A4";
        working.PaperSource = "Auto select";
        working.MediaType = "Plain";
        working.Duplex = kDuplexNone;
        offered.Papers = Table({"A4", "Letter", "Legal"});
        offered.Trays = Table({"Auto select", "Cassette 1", "Manual feed"});
        offered.Media = Table({"Printer default", "Plain", "Recycled"});
    }
    void TearDown() override {
        // The dialog thread is ended first. It holds references to working and the profile, which
        // must outlive it.
        modal.reset();
        RunWindowsTest::TearDown();
    }

    Hwnd Open(const ModelProfile* profileTables) {
        // The dialog runs on its own modal thread and is built over the working copy, the given
        // tables and the base fixture's profile. The test thread then waits for the window by its
        // resource name.
        modal = std::make_unique<ModalThread>([this, profileTables]() -> std::unique_ptr<Dialog> {
            return std::make_unique<CPrintOptionDlg>(working, profileTables, profile.get());
        });
        const auto hwnd = driver->WaitForWindow("IDD_PRINDOVA_OPTION");
        EXPECT_TRUE(hwnd.has_value());
        // 0 is returned when the window never appears, and the EXPECT above has already failed the
        // test.
        return hwnd.value_or(0);
    }
    Hwnd Open() { return Open(&offered); }
    DialogResult End(Hwnd hwnd, int button) {
        EXPECT_TRUE(driver->Click(hwnd, button));
        // Wait confirms that the modal thread ended before its result is read.
        EXPECT_TRUE(modal->Wait());
        return modal->Result();
    }
    Shown Read(Hwnd hwnd) {
        return driver
            ->Inspect(hwnd,
                      [](const Dialog& d) {
                          Shown s;
                          const auto read = [&d](int id, std::vector<std::string>& items,
                                                 std::string& chosen) {
                              const auto& box = *d.Get<DropDownList>(id);
                              for (const auto& item : box.Items()) items.push_back(item.text);
                              // With nothing chosen, ItemAt gives no item, and chosen stays "".
                              if (const auto* item = box.ItemAt(box.CurSel())) chosen = item->text;
                          };
                          read(IDC_CBOX_PAPER_SIZE, s.papers, s.paper);
                          read(IDC_CBOX_PAPER_SOURCE, s.trays, s.tray);
                          read(IDC_CBOX_MEDIA_TYPE, s.media, s.medium);
                          for (int id : {IDC_RBTN_NONE, IDC_RBTN_LONG_EDGE, IDC_RBTN_SHORT_EDGE})
                              if (d.IsChecked(id)) s.duplexButton = id;
                          s.applyEnabled = d.GetControl(IDC_BTN_SAVE)->IsEnabled();
                          return s;
                      })
            .value_or(Shown{});
    }
    bool ApplyEnabled(Hwnd hwnd) { return Read(hwnd).applyEnabled; }
    // The four values as the next run reads them from the profile; nothing when never saved.
    std::optional<std::string> SavedText(std::string_view name) {
        // A new store on the file reads what was written to disk, not what the live store holds.
        return SettingsStore(dir / "PDV.conf").GetText("PDV", name);
    }
    std::optional<uint32_t> SavedDuplex() {
        return SettingsStore(dir / "PDV.conf").GetNumber("PDV", "Duplex");
    }
    std::vector<std::string> WorkingValues() const {
        // The values are paper, tray, medium, and duplex as a number; by the tests below, long
        // edge is 1 and short edge is 2.
        return {std::string(working.PaperSize.view()), std::string(working.PaperSource.view()),
                std::string(working.MediaType.view()), std::to_string(working.Duplex)};
    }

    PrintSettings working;
    ModelProfile offered;
    std::unique_ptr<ModalThread> modal;
};

TEST_F(PrintOptionWindow, TakesItsTextsPlacesAndIconFromTheLanguageFile) {
    const Hwnd hwnd = Open();
    const auto seen = driver->Inspect(hwnd, [](const Dialog& d) {
        return std::vector<std::string>{
            d.Title(),
            d.GetControl(IDOK)->Text(),
            d.GetControl(IDC_BTN_SAVE)->Text(),
            d.GetControl(IDC_GBOX_TRAY)->Text(),
            d.GetControl(IDC_LAB_PAPER_SOURCE)->Text(),
            d.GetControl(IDC_RBTN_SHORT_EDGE)->Text(),
            std::to_string(d.ClientRect() == d.MapDialogRect({0, 0, 187, 174})),
            std::to_string(d.GetControl(IDC_CBOX_MEDIA_TYPE)->Place() ==
                           d.MapDialogRect({66, 65, 81, 55})),
            std::to_string(d.GetControl(IDC_BTN_SAVE)->Place() ==
                           d.MapDialogRect({130, 152, 50, 13})),
            std::to_string(d.Icon()),
            std::to_string(d.DefaultId()),
            std::string(d.Font().faceName.view()),
        };
    });
    // The texts come from the language file, where a single & marks an access key and && shows one
    // ampersand. Each "1" confirms that a size or place equals the dialog-unit rectangle mapped to
    // pixels, and the default button is 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"Option", "OK", "&Apply", "Source && Tray",
                                              "Paper So&urce:", "Flip on short edge", "1", "1", "1",
                                              "128", "1", "DejaVu Sans"}));
    EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
}

TEST_F(PrintOptionWindow, OpensOnTheWorkingCopysChoices) {
    const std::vector<std::string> papers = {"A4", "Letter", "Legal"};
    const std::vector<std::string> trays = {"Auto select", "Cassette 1", "Manual feed"};
    const std::vector<std::string> media = {"Printer default", "Plain", "Recycled"};
    struct Case {
        const char* title;
        const char* paper;
        const char* tray;
        const char* medium;
        uint16_t duplex;
        Shown shown;
    };
    // A value not in a table shows the first entry, or None for duplex, and leaves Apply pending,
    // because the window then differs from the working copy. Names are compared with case, so
    // "cassette 1" is not found.
    const Case cases[] = {
        {"every value offered",
         "Letter",
         "Manual feed",
         "Recycled",
         kDuplexLongEdge,
         {papers, trays, media, "Letter", "Manual feed", "Recycled", IDC_RBTN_LONG_EDGE, false}},
        {"short edge",
         "A4",
         "Auto select",
         "Plain",
         kDuplexShortEdge,
         {papers, trays, media, "A4", "Auto select", "Plain", IDC_RBTN_SHORT_EDGE, false}},
        {"a paper size the printers do not have",
         "A3",
         "Cassette 1",
         "Plain",
         kDuplexNone,
         {papers, trays, media, "A4", "Cassette 1", "Plain", IDC_RBTN_NONE, true}},
        {"names compared with their case",
         "Auto select",
         "cassette 1",
         "Plain",
         kDuplexNone,
         {papers, trays, media, "A4", "Auto select", "Plain", IDC_RBTN_NONE, true}},
        {"an unknown duplex mode shows None",
         "A4",
         "Auto select",
         "Plain",
         7,
         {papers, trays, media, "A4", "Auto select", "Plain", IDC_RBTN_NONE, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        working.PaperSize = c.paper;
        working.PaperSource = c.tray;
        working.MediaType = c.medium;
        working.Duplex = c.duplex;
        const Hwnd hwnd = Open();
        EXPECT_EQ(Read(hwnd), c.shown);
        EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
    }
}

TEST_F(PrintOptionWindow, ListsOnlyNamedEntriesAndChoosesTheLastOfAName) {
    // The second "A4" stands for a later table entry: choosing it must store that entry's name.
    offered.Papers = Table({"A4", "", "Letter", "A4"});
    offered.Trays = Table({"", "Cassette 1", "", "Manual feed"});
    offered.Media = {};
    working.PaperSize = "A4";
    working.PaperSource = "Manual feed";
    const Hwnd hwnd = Open();
    const Shown shown = Read(hwnd);
    EXPECT_EQ(shown.papers, (std::vector<std::string>{"A4", "Letter", "A4"}));
    EXPECT_EQ(driver->Inspect(hwnd,
                              [](const Dialog& d) {
                                  return d.Get<DropDownList>(IDC_CBOX_PAPER_SIZE)->CurSel();
                              }),
              2);
    EXPECT_EQ(shown.trays, (std::vector<std::string>{"Cassette 1", "Manual feed"}));
    EXPECT_EQ(shown.tray, "Manual feed");
    // An empty table gives an empty list with nothing chosen, which differs in nothing.
    EXPECT_TRUE(shown.media.empty());
    EXPECT_EQ(shown.medium, "");
    EXPECT_FALSE(shown.applyEnabled);
    EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
    // The list without a choice left its value alone.
    EXPECT_EQ(WorkingValues(), (std::vector<std::string>{"A4", "Manual feed", "Plain", "0"}));
}

TEST_F(PrintOptionWindow, TheItemChosenStoresItsOwnEntrysNameByOkAndByApply) {
    // An empty tray name before the wanted entry shifts the items against the table.
    offered.Trays = Table({"Auto select", "", "Cassette 1", "Manual feed"});
    for (const int end : {IDOK, IDC_BTN_SAVE}) {
        SCOPED_TRACE(end == IDOK ? "OK" : "Apply");
        working.PaperSource = "Auto select";
        const Hwnd hwnd = Open();
        // List item 1 is "Cassette 1", which is table entry 2, so storing the entry at table
        // position 1 would give the empty name instead.
        ASSERT_TRUE(driver->SelectItem(hwnd, IDC_CBOX_PAPER_SOURCE, 1));
        EXPECT_EQ(Read(hwnd).tray, "Cassette 1");
        EXPECT_TRUE(ApplyEnabled(hwnd));
        if (end == IDOK) {
            EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
        } else {
            ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_SAVE));
            // Apply copies into the working copy at once, before the window ends.
            EXPECT_EQ(working.PaperSource.view(), "Cassette 1");
            EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
        }
        EXPECT_EQ(working.PaperSource.view(), "Cassette 1");
    }
}

TEST_F(PrintOptionWindow, ApplyIsPendingExactlyWhileTheChoicesDiffer) {
    struct Step {
        const char* title;
        int control;
        int item;  // the item chosen; -1 for a click
        bool applyEnabled;
    };
    // Apply is compared with the values at opening, not with the previous step. Returning the
    // medium leaves Apply pending because long edge still differs, and only "None again" brings
    // everything back.
    const Step steps[] = {
        {"another paper size", IDC_CBOX_PAPER_SIZE, 1, true},
        {"the first one again", IDC_CBOX_PAPER_SIZE, 0, false},
        {"another medium", IDC_CBOX_MEDIA_TYPE, 2, true},
        {"long edge as well", IDC_RBTN_LONG_EDGE, -1, true},
        {"the medium back", IDC_CBOX_MEDIA_TYPE, 1, true},
        {"None again", IDC_RBTN_NONE, -1, false},
        {"short edge", IDC_RBTN_SHORT_EDGE, -1, true},
        {"another tray", IDC_CBOX_PAPER_SOURCE, 2, true},
    };
    const Hwnd hwnd = Open();
    EXPECT_FALSE(ApplyEnabled(hwnd));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        if (step.item >= 0)
            ASSERT_TRUE(driver->SelectItem(hwnd, step.control, step.item));
        else
            ASSERT_TRUE(driver->Click(hwnd, step.control));
        EXPECT_EQ(ApplyEnabled(hwnd), step.applyEnabled);
    }
    // Apply takes them all: nothing is pending any more, and the focus moves on from Apply.
    ASSERT_TRUE(driver->Focus(hwnd, IDC_BTN_SAVE));
    ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_SAVE));
    EXPECT_FALSE(ApplyEnabled(hwnd));
    EXPECT_EQ(driver->Inspect(hwnd, [](const Dialog& d) { return d.FocusedId(); }),
              IDC_CBOX_PAPER_SIZE);
    // The tray is "Manual feed" (item 2) and duplex is 2, short edge; the paper and medium are
    // back at their opening values.
    EXPECT_EQ(WorkingValues(), (std::vector<std::string>{"A4", "Manual feed", "Plain", "2"}));
    EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
}

TEST_F(PrintOptionWindow, WhatEachEndLeavesInTheWorkingCopyAndTheProfile) {
    struct Case {
        const char* title;
        std::vector<int> presses;  // after the choices, in order
        DialogResult result;
        std::vector<std::string> working;
        bool saved;
    };
    const std::vector<std::string> before = {"A4", "Auto select", "Plain", "0"};
    const std::vector<std::string> chosen = {"Legal", "Cassette 1", "Recycled", "1"};
    const Case cases[] = {
        {"OK copies without saving", {IDOK}, DialogResult::Ok, chosen, false},
        {"Cancel copies nothing", {IDCANCEL}, DialogResult::Cancel, before, false},
        {"Apply then Cancel keeps what Apply took",
         {IDC_BTN_SAVE, IDCANCEL},
         DialogResult::Cancel,
         chosen,
         true},
        {"Apply then OK", {IDC_BTN_SAVE, IDOK}, DialogResult::Ok, chosen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case deletes the profile file and builds a new store and profile, so nothing saved
        // by an earlier case is read.
        std::remove((dir / "PDV.conf").c_str());
        store = std::make_unique<SettingsStore>(dir / "PDV.conf");
        profile = std::make_unique<PersistentSettings>(*store, ProfileSetup(), 49);
        working.PaperSize = before[0];
        working.PaperSource = before[1];
        working.MediaType = before[2];
        working.Duplex = kDuplexNone;
        const Hwnd hwnd = Open();
        // Items 2, 1 and 2 give Legal, Cassette 1 and Recycled, and long edge gives 1: the chosen
        // values.
        ASSERT_TRUE(driver->SelectItem(hwnd, IDC_CBOX_PAPER_SIZE, 2));
        ASSERT_TRUE(driver->SelectItem(hwnd, IDC_CBOX_PAPER_SOURCE, 1));
        ASSERT_TRUE(driver->SelectItem(hwnd, IDC_CBOX_MEDIA_TYPE, 2));
        ASSERT_TRUE(driver->Click(hwnd, IDC_RBTN_LONG_EDGE));
        // Every press but the last is a click; the last ends the window through End.
        for (std::size_t i = 0; i + 1 < c.presses.size(); ++i)
            ASSERT_TRUE(driver->Click(hwnd, c.presses[i]));
        EXPECT_EQ(End(hwnd, c.presses.back()), c.result);
        EXPECT_EQ(WorkingValues(), c.working);
        if (c.saved) {
            EXPECT_EQ(SavedText("Paper Size"), "Legal");
            EXPECT_EQ(SavedText("Paper Source"), "Cassette 1");
            EXPECT_EQ(SavedText("Media Type"), "Recycled");
            EXPECT_EQ(SavedDuplex(), 1u);
        } else {
            // Without Apply the profile file holds none of the four values.
            EXPECT_EQ(SavedText("Paper Size"), std::nullopt);
            EXPECT_EQ(SavedDuplex(), std::nullopt);
        }
    }
}

TEST_F(PrintOptionWindow, TwoModelsOfferWhatBothHaveInTheFirstModelsOrder) {
    std::vector<ModelProfile> models(2);
    models[0].MachineName = "Acme A";
    models[0].Papers = Table({"A4", "Letter", "Legal"});
    models[0].Trays = Table({"Auto select", "Cassette 1"});
    models[0].Media = Table({"Printer default", "Plain"});
    models[1].MachineName = "Acme B";
    models[1].Papers = Table({"Letter", "A5", "A4"});
    models[1].Trays = Table({"Manual feed", "Auto select"});
    models[1].Media = Table({"Printer default", "Recycled"});
    PrinterEntry printers[2]{};
    // The first printer is Acme B, so the lists follow B's order: Letter before A4, though Acme A
    // lists A4 first. Only names that both models have remain.
    printers[0].ModelName = "Acme B";
    printers[1].ModelName = "Acme A";
    std::optional<ModelProfile> active;
    BuildActiveProfile(models, printers, active);
    ASSERT_TRUE(active.has_value());
    working.PaperSize = "Legal";
    const Hwnd hwnd = Open(&*active);
    const Shown shown = Read(hwnd);
    EXPECT_EQ(shown.papers, (std::vector<std::string>{"Letter", "A4"}));
    EXPECT_EQ(shown.trays, (std::vector<std::string>{"Auto select"}));
    EXPECT_EQ(shown.media, (std::vector<std::string>{"Printer default"}));
    // Legal is no longer offered: the first size is shown, and taking it is pending.
    EXPECT_EQ(shown.paper, "Letter");
    EXPECT_TRUE(shown.applyEnabled);
    EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
    EXPECT_EQ(working.PaperSize.view(), "Letter");
}

TEST_F(PrintOptionWindow, WithoutAKnownModelTheListsAreEmptyAndOnlyDuplexChanges) {
    // Without model tables every list is empty, so only the duplex buttons can make a choice
    // differ.
    const Hwnd hwnd = Open(nullptr);
    const Shown shown = Read(hwnd);
    EXPECT_TRUE(shown.papers.empty() && shown.trays.empty() && shown.media.empty());
    EXPECT_FALSE(shown.applyEnabled);
    ASSERT_TRUE(driver->Click(hwnd, IDC_RBTN_SHORT_EDGE));
    EXPECT_TRUE(ApplyEnabled(hwnd));
    EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
    // OK leaves the three list values as they were and takes short edge as 2.
    EXPECT_EQ(WorkingValues(), (std::vector<std::string>{"A4", "Auto select", "Plain", "2"}));
}

TEST_F(PrintOptionWindow, EnterIsOkAndEscIsCancel) {
    for (const auto& [key, result] :
         {std::pair{vk::kReturn, DialogResult::Ok}, std::pair{vk::kEscape, DialogResult::Cancel}}) {
        working.PaperSize = "A4";
        const Hwnd hwnd = Open();
        ASSERT_TRUE(driver->SelectItem(hwnd, IDC_CBOX_PAPER_SIZE, 1));
        // Enter pressed in the combo box acts as OK and takes Letter, the selected item; Esc acts
        // as Cancel and keeps A4.
        ASSERT_TRUE(driver->Key(hwnd, IDC_CBOX_PAPER_SIZE, key));
        EXPECT_TRUE(modal->Wait());
        EXPECT_EQ(modal->Result(), result);
        EXPECT_EQ(working.PaperSize.view(), result == DialogResult::Ok ? "Letter" : "A4");
    }
}

// Where nobody operates windows the window cannot be answered: it takes its Cancel at once and
// changes nothing.
TEST(PrintOptionWindowOnTheConsole, CancelsAtOnceAndChangesNothing) {
    Watchdog watchdog;
    Looper looper;
    ConsoleCapture console;
    PrintSettings working;
    working.LanguageFile = std::string(PDV_SOURCE_DIR) + "/dist/English.ini";
    working.PaperSize = "Letter";
    working.Duplex = kDuplexShortEdge;
    ModelProfile offered;
    offered.Papers = Table({"A4", "Letter"});
    DialogResult end = DialogResult::None;
    {
        // No profile is passed, and DoModal is called with no window driver present.
        CPrintOptionDlg window(working, &offered, nullptr);
        end = window.DoModal();
    }
    // The console is restored before the checks, so their failure messages print normally.
    console.Restore();
    EXPECT_EQ(end, DialogResult::Cancel);
    EXPECT_EQ(working.PaperSize.view(), "Letter");
    EXPECT_EQ(working.Duplex, kDuplexShortEdge);
}

}  // namespace
}  // namespace pdv::test
