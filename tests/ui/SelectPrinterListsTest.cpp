// The lists of the printer selection window: what a search fills in, the cache a second opening
// shows, what OK hands back and what Cancel leaves for the next opening.

#include "ui/SelectionFixture.h"

namespace pdv::test {
namespace {

TEST_F(SelectionTest, AFirstOpeningSearchesAndListsWhatWasFoundWithItsStatus) {
    Configure({NetworkPrinter("Acme LX500", "10.0.0.5")});
    // Of the four results only two are listed. The row without a model is dropped, and the network
    // LX500 at the configured address is already selected. The local LX500 has another port, so it
    // stays.
    results.push_back(SearchResult{
        NetworkPrinter("Acme MX100", "10.0.0.2", kStatusWarning),
        NetworkPrinter("", "10.0.0.3"),            // answered, but not with its model: never listed
        NetworkPrinter("Acme LX500", "10.0.0.5"),  // already chosen
        LocalPrinter("Acme LX500", "usb://Acme/LX500", "lx500", kStatusPowerSave),
    });
    const Hwnd hwnd = Open();
    EXPECT_EQ(Rows(hwnd, IDC_SELECT_LIST_SELECTED),
              (std::vector<RowTexts>{{"Acme LX500", "Floor 2", "10.0.0.5", "1"}}));
    EXPECT_EQ(Rows(hwnd, IDC_SELECT_LIST_FOUND),
              (std::vector<RowTexts>{
                  {"Acme MX100", "Floor 2", "10.0.0.2", "Warning"},
                  {"Acme LX500", "Desk", "usb://Acme/LX500 (lx500)", "Power save"},
              }));
    EXPECT_EQ(driver->Text(hwnd, IDC_SELECT_LAB_SELECTED), "1 printers selected.");
    EXPECT_EQ(driver->Text(hwnd, IDC_SELECT_LAB_FOUND), "2 printers found");
    EXPECT_EQ(*driver->Inspect(hwnd, [](const Dialog& d) { return d.Title(); }),
              "Prindova - Select Printers");
    // With no row selected in either list, all four move buttons start disabled.
    for (int id : {IDC_SELECT_UP, IDC_SELECT_DOWN, IDC_SELECT_ADD, IDC_SELECT_DELETE})
        EXPECT_FALSE(Enabled(hwnd, id)) << id;
    EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);

    // The search worked from the working copy's search settings and model table.
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(lastRequest.TimeOut, 7);
    EXPECT_EQ(lastRequest.AddressNum, 1);
    EXPECT_EQ(lastRequest.AddressTotal, 20);
    ASSERT_EQ(lastRequest.Addresses.size(), 1u);
    EXPECT_EQ(lastRequest.Addresses[0].EndAddress[3], 20);
    EXPECT_EQ(lastRequest.UseIpOption, 1);
    EXPECT_EQ(lastRequest.ModelCount, 2);
    EXPECT_EQ(lastRequest.Models.size(), 2u);
    EXPECT_EQ(lastRequest.LanguageFile.view(), languageFile);
    EXPECT_EQ(lastRequest.Community, "");  // no setup record: the search asks with "public"
}

TEST_F(SelectionTest, EveryStatusHasItsText) {
    struct Case {
        int32_t status;
        const char* text;
    };
    // Values outside the known status constants, here 7 and -2, fall back to Unknown.
    const Case cases[] = {{kStatusReady, "Ready"},
                          {kStatusWarning, "Warning"},
                          {kStatusUnknown, "Unknown"},
                          {kStatusError, "Error"},
                          {kStatusPowerSave, "Power save"},
                          {kStatusPowerOff, "Power off"},
                          {7, "Unknown"},
                          {-2, "Unknown"}};
    SearchResult found;
    for (const Case& c : cases) found.push_back(NetworkPrinter("Acme MX100", "10.0.0.2", c.status));
    results.push_back(found);
    const Hwnd hwnd = Open();
    const std::vector<RowTexts> rows = Rows(hwnd, IDC_SELECT_LIST_FOUND);
    ASSERT_EQ(rows.size(), std::size(cases));
    // Rows are compared with the cases by position, so the list must show them in the order the
    // search returned them.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][3], cases[i].text) << i;
}

TEST_F(SelectionTest, ASecondOpeningShowsTheCacheWithoutTheChosenAndDoesNotSearch) {
    results.push_back(SearchResult{NetworkPrinter("A", "10.0.0.2"), NetworkPrinter("B", "10.0.0.3"),
                                   NetworkPrinter("C", "10.0.0.4")});
    Hwnd hwnd = Open();
    AddFound(hwnd, {"B"});
    ASSERT_EQ(End(hwnd, IDOK), DialogResult::Ok);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].ModelName.view(), "B");
    // The chosen printer comes back with OutPut set to 1, and the cache keeps the result minus
    // what was chosen.
    EXPECT_EQ(chosen[0].OutPut, 1);
    ASSERT_TRUE(working.FoundPrinters.has_value());
    EXPECT_EQ(Names(*working.FoundPrinters), (std::vector<std::string>{"A", "C"}));

    // The main window takes the chosen printer over; the next opening shows the rest.
    Configure({chosen[0]});
    hwnd = Open();
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_SELECTED), (std::vector<std::string>{"B"}));
    EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
    // Still one search in total, because the second opening used the cache.
    EXPECT_EQ(searches, 1);
}

TEST_F(SelectionTest, AnEmptyCacheIsStillACache) {
    results.push_back(SearchResult{NetworkPrinter("A", "10.0.0.2")});
    Hwnd hwnd = Open();
    AddFound(hwnd, {"A"});
    ASSERT_EQ(End(hwnd, IDOK), DialogResult::Ok);
    ASSERT_TRUE(working.FoundPrinters.has_value());
    // Choosing every found printer leaves a present but empty cache. It still counts as a cache,
    // so the reopened window lists nothing and does not search.
    EXPECT_TRUE(working.FoundPrinters->empty());
    Configure({chosen[0]});
    hwnd = Open();
    EXPECT_EQ(driver->Text(hwnd, IDC_SELECT_LAB_FOUND), "0 printers found");
    EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
    EXPECT_EQ(searches, 1);
}

TEST_F(SelectionTest, ASearchThatFindsNothingEmptiesTheListAndACancelledOneChangesNothing) {
    results.push_back(SearchResult{NetworkPrinter("A", "10.0.0.2")});
    results.push_back(std::nullopt);  // the user aborts the second search
    results.push_back(SearchResult{});
    const Hwnd hwnd = Open();
    // The opening ran the first search. This click runs the second, which is aborted and leaves
    // the list as the first search filled it.
    ASSERT_TRUE(driver->Click(hwnd, IDC_SELECT_SEARCH));
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND), (std::vector<std::string>{"A"}));
    // The third search returns an empty result, and that empties the list instead of being ignored
    // like the abort.
    ASSERT_TRUE(driver->Click(hwnd, IDC_SELECT_SEARCH));
    EXPECT_TRUE(Models(hwnd, IDC_SELECT_LIST_FOUND).empty());
    EXPECT_EQ(driver->Text(hwnd, IDC_SELECT_LAB_FOUND), "0 printers found");
    EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
    EXPECT_EQ(searches, 3);
    // Nothing found leaves no cache: the next opening searches again.
    EXPECT_FALSE(working.FoundPrinters.has_value());
}

TEST_F(SelectionTest, CancelRestoresTheWholeResultLessTheConfiguredPrinters) {
    const DeviceInfo configured = NetworkPrinter("Acme LX500", "10.0.0.5");
    const DeviceInfo queue = LocalPrinter("Acme LX500", "usb://Acme/LX500", "lx500");
    Configure({configured, queue});
    // The same queue under another name is the same printer to the settings, not to the list.
    results.push_back(SearchResult{NetworkPrinter("A", "10.0.0.2"), configured,
                                   NetworkPrinter("", "10.0.0.9"), NetworkPrinter("B", "10.0.0.3"),
                                   LocalPrinter("Acme LX500", "usb://Acme/LX500", "other")});
    const Hwnd hwnd = Open();
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND),
              (std::vector<std::string>{"A", "B", "Acme LX500"}));
    AddFound(hwnd, {"A"});
    // Row 0 of the selected list is the configured network LX500, so Delete moves it into the
    // found list after the other rows.
    ASSERT_TRUE(driver->SelectRows(hwnd, IDC_SELECT_LIST_SELECTED, {0}));
    ASSERT_TRUE(driver->Click(hwnd, IDC_SELECT_DELETE));
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND),
              (std::vector<std::string>{"B", "Acme LX500", "Acme LX500"}));
    EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
    ASSERT_TRUE(working.FoundPrinters.has_value());
    // The cache kept on Cancel is rebuilt from the whole search result, not from the rows on
    // screen. Of the five results, the configured printer, the row without a model and the other
    // queue on the configured port drop out, leaving A and B.
    EXPECT_EQ(Names(*working.FoundPrinters), (std::vector<std::string>{"A", "B"}));
}

TEST_F(SelectionTest, OkHandsBackTheChosenPrintersInTheirOrder) {
    results.push_back(SearchResult{NetworkPrinter("A", "10.0.0.2"), NetworkPrinter("B", "10.0.0.3"),
                                   NetworkPrinter("C", "10.0.0.4")});
    const Hwnd hwnd = Open();
    AddFound(hwnd, {"A", "B", "C"});
    EXPECT_EQ(Rows(hwnd, IDC_SELECT_LIST_SELECTED),
              (std::vector<RowTexts>{{"A", "Floor 2", "10.0.0.2", "1"},
                                     {"B", "Floor 2", "10.0.0.3", "2"},
                                     {"C", "Floor 2", "10.0.0.4", "3"}}));
    EXPECT_EQ(driver->Text(hwnd, IDC_SELECT_LAB_SELECTED), "3 printers selected.");
    EXPECT_EQ(driver->Text(hwnd, IDC_SELECT_LAB_FOUND), "0 printers found");
    // C to the top, by two steps up.
    ASSERT_TRUE(driver->SelectRows(hwnd, IDC_SELECT_LIST_SELECTED, {2}));
    EXPECT_TRUE(Enabled(hwnd, IDC_SELECT_UP));
    EXPECT_FALSE(Enabled(hwnd, IDC_SELECT_DOWN));
    ASSERT_TRUE(driver->Click(hwnd, IDC_SELECT_UP));
    ASSERT_TRUE(driver->Click(hwnd, IDC_SELECT_UP));
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_SELECTED), (std::vector<std::string>{"C", "A", "B"}));
    // At the top UP gives way, and the focus goes to Down.
    EXPECT_FALSE(Enabled(hwnd, IDC_SELECT_UP));
    EXPECT_TRUE(Enabled(hwnd, IDC_SELECT_DOWN));
    EXPECT_EQ(*driver->Inspect(hwnd, [](const Dialog& d) { return d.FocusedId(); }),
              IDC_SELECT_DOWN);
    // A and B together one down.
    ASSERT_TRUE(driver->SelectRows(hwnd, IDC_SELECT_LIST_SELECTED, {0, 1}));
    // Moving the first two rows of C, A, B down one gives B, C, A, and the selection follows the
    // moved rows to rows 1 and 2.
    ASSERT_TRUE(driver->Click(hwnd, IDC_SELECT_DOWN));
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_SELECTED), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(*driver->Inspect(hwnd,
                               [](const Dialog& d) {
                                   return d.Get<ListView>(IDC_SELECT_LIST_SELECTED)->SelectedRows();
                               }),
              (std::vector<int>{1, 2}));
    EXPECT_EQ(End(hwnd, IDOK), DialogResult::Ok);
    // OK hands back the printers in the selected list's final order.
    EXPECT_EQ(Names(chosen), (std::vector<std::string>{"B", "C", "A"}));
    for (const PrinterEntry& p : chosen) EXPECT_EQ(p.OutPut, 1);
}

TEST_F(SelectionTest, SettingsWriteBackOnlyWhenChangedAndConfirmed) {
    struct Case {
        const char* title;
        bool ok;
        int32_t changed;
        bool written;
    };
    // Only the first case writes back. Confirming without the change flag leaves the working copy
    // alone, and so does Cancel even with the flag set.
    const Case cases[] = {{"OK with a change", true, 1, true},
                          {"OK without a change", true, 0, false},
                          {"Cancel", false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        working.FoundPrinters = std::vector<DeviceInfo>{};  // no search at opening
        working.TimeOut = 7;
        working.SearchSettingsChanged = 0;
        SearchSettingsEdit edit;
        edit.TimeOut = 30;
        edit.UseIpOption = 0;
        edit.Addresses = {AddressRange{{192, 168, 5, 1}, {0, 0, 0, 0}, 0},
                          AddressRange{{192, 168, 6, 1}, {0, 0, 0, 0}, 0}};
        edit.AddressTotal = 2;
        edit.SearchSettingsChanged = c.changed;
        // settingsEdit holds what the settings window returns, and settingsOk says whether it
        // confirms. settingsSeen and settingsLanguage record what the window was given.
        settingsEdit = edit;
        settingsOk = c.ok;
        const Hwnd hwnd = Open();
        ASSERT_TRUE(driver->Click(hwnd, IDC_SELECT_SETTING));
        EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
        // The window was given what the settings hold.
        EXPECT_EQ(settingsSeen.TimeOut, 7);
        EXPECT_EQ(settingsSeen.Addresses.size(), 1u);
        EXPECT_EQ(settingsLanguage, languageFile);
        // A write copies every edited field checked here, the change flag included: 30, 0, two
        // ranges, 2 and 1.
        EXPECT_EQ(working.TimeOut, c.written ? 30 : 7);
        EXPECT_EQ(working.UseIpOption, c.written ? 0 : 1);
        EXPECT_EQ(working.Addresses.size(), c.written ? 2u : 1u);
        EXPECT_EQ(working.AddressTotal, c.written ? 2 : 20);
        EXPECT_EQ(working.SearchSettingsChanged, c.written ? 1 : 0);
        // The original range, count and option are put back, so the next case starts from the same
        // settings.
        working.Addresses = {AddressRange{{10, 0, 0, 1}, {10, 0, 0, 20}, 1}};
        working.AddressTotal = 20;
        working.UseIpOption = 1;
    }
    // Every case set an empty cache, so no opening searched.
    EXPECT_EQ(searches, 0);
}

TEST_F(SelectionTest, ColumnWidthsAreKeptInTheProfile) {
    working.FoundPrinters = std::vector<DeviceInfo>{};
    Hwnd hwnd = Open();
    // Each width arrives as column-width input for one column of one list: column 1 of the
    // selected list and column 3 of the found list.
    ASSERT_TRUE(driver->Post(
        hwnd,
        UserInput::Of(InputKind::ColumnWidth, IDC_SELECT_LIST_SELECTED).WithItem(1).WithValue(77)));
    ASSERT_TRUE(driver->Post(
        hwnd,
        UserInput::Of(InputKind::ColumnWidth, IDC_SELECT_LIST_FOUND).WithItem(3).WithValue(91)));
    EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
    // Closing the window writes the widths to the profile under the select-device section. The
    // found list's column 0, never resized, still gets a positive width.
    EXPECT_EQ(Saved(kSelectDeviceSection, "SelectColumnWidth1"), 77);
    EXPECT_EQ(Saved(kSelectDeviceSection, "SearchColumnWidth3"), 91);
    EXPECT_GT(Saved(kSelectDeviceSection, "SearchColumnWidth0"), 0);

    // The reopened window reads the saved widths back into both lists.
    hwnd = Open();
    const auto widths = driver->Inspect(hwnd, [](const Dialog& d) {
        return std::pair{d.Get<ListView>(IDC_SELECT_LIST_SELECTED)->ColumnWidth(1),
                         d.Get<ListView>(IDC_SELECT_LIST_FOUND)->ColumnWidth(3)};
    });
    EXPECT_EQ(*widths, (std::pair{77, 91}));
}

}  // namespace
}  // namespace pdv::test
