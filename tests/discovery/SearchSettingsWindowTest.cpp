// The search settings window on the headless backend.


#include "SearchWindowFixtures.h"
#include "app/MessageTable.h"
#include "discovery/CSearchSettingDlg.h"
#include "platform/ui/InputScript.h"
#include "support/ConsoleCapture.h"

namespace pdv::test {
namespace {

// Sets both ends and marks UseEndAddress; entry{} zeroes every other field first.
AddressRange Range(std::array<std::uint8_t, 4> start, std::array<std::uint8_t, 4> end) {
    AddressRange entry{};
    std::copy(start.begin(), start.end(), entry.StartAddress);
    std::copy(end.begin(), end.end(), entry.EndAddress);
    entry.UseEndAddress = 1;
    return entry;
}

// Only the start is filled, so the end stays zero and UseEndAddress stays 0, which makes this a
// single address.
AddressRange Single(std::array<std::uint8_t, 4> address) {
    AddressRange entry{};
    std::copy(address.begin(), address.end(), entry.StartAddress);
    return entry;
}

// Lists are compared as their displayed row texts, which is simpler than comparing the structs
// field by field.
std::vector<std::string> Rows(const std::vector<AddressRange>& entries) {
    std::vector<std::string> rows;
    for (const AddressRange& entry : entries) rows.push_back(AddressRowText(entry));
    return rows;
}

TEST(AddressRows, ShowAndReadBackEveryEntry) {
    struct Case {
        AddressRange entry;
        const char* row;
    };
    const Case cases[] = {
        {Range({10, 0, 0, 1}, {10, 0, 0, 255}), " 10.  0.  0.  1 -  10.  0.  0.255"},
        {Range({192, 168, 1, 250}, {192, 168, 2, 4}), "192.168.  1.250 - 192.168.  2.  4"},
        {Single({192, 168, 1, 10}), "192.168.  1. 10"},
        {Single({0, 0, 0, 0}), "  0.  0.  0.  0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(AddressRowText(c.entry), c.row);
        EXPECT_EQ(AddressRowText(AddressRowEntry(c.row)), c.row);
        EXPECT_EQ(AddressRowEntry(c.row).UseEndAddress, c.entry.UseEndAddress);
    }
}

TEST(AddressRows, CountTheAddressesAsThirtyTwoBitNumbers) {
    EXPECT_EQ(AddressCount(Range({10, 0, 0, 1}, {10, 0, 0, 255})), 255);
    EXPECT_EQ(AddressCount(Range({192, 168, 1, 250}, {192, 168, 2, 4})), 11);
    EXPECT_EQ(AddressCount(Range({10, 0, 255, 255}, {10, 1, 0, 0})), 2);
    EXPECT_EQ(AddressCount(Single({10, 0, 0, 1})), 1);
    EXPECT_EQ(AddressCount({Range({10, 0, 0, 1}, {10, 0, 0, 10}), Single({10, 0, 0, 5})}), 11);
}

// RefuseAddressEntry returns a message key or nothing. A range that is wider than 255 or reversed
// gives IDS_ADR_WIDE. A total above 255 gives IDS_ADR_TOTAL_KEY: 250 + 6 = 256 is refused, while
// 250 + 5 = 255 is taken. An entry whose start, end and kind all match an existing one gives
// IDS_SAME_ADDRESS. Partial overlaps are accepted.
TEST(AddressRows, EntriesTheListRefuses) {
    const std::vector<AddressRange> list250 = {Range({10, 0, 0, 1}, {10, 0, 0, 250})};
    const std::vector<AddressRange> oneAddress = {Single({192, 168, 1, 10})};
    const std::vector<AddressRange> oneRange = {Range({192, 168, 1, 10}, {192, 168, 1, 20})};
    struct Case {
        const char* title;
        std::vector<AddressRange> list;
        AddressRange entry;
        const char* refusal;  // nullptr: taken
    };
    const Case cases[] = {
        {"255 addresses", {}, Range({10, 0, 0, 1}, {10, 0, 0, 255}), nullptr},
        {"256 addresses", {}, Range({10, 0, 0, 0}, {10, 0, 0, 255}), "IDS_ADR_WIDE"},
        {"end below start", {}, Range({10, 0, 0, 9}, {10, 0, 0, 1}), "IDS_ADR_WIDE"},
        {"a range over a third number", {}, Range({192, 168, 1, 250}, {192, 168, 2, 4}), nullptr},
        {"250 and 6 more", list250, Range({10, 0, 1, 1}, {10, 0, 1, 6}), "IDS_ADR_TOTAL_KEY"},
        {"250 and 5 more", list250, Range({10, 0, 1, 1}, {10, 0, 1, 5}), nullptr},
        {"the same address twice", oneAddress, Single({192, 168, 1, 10}), "IDS_SAME_ADDRESS"},
        {"an address and a range starting there", oneAddress,
         Range({192, 168, 1, 10}, {192, 168, 1, 20}), nullptr},
        {"the same range twice", oneRange, Range({192, 168, 1, 10}, {192, 168, 1, 20}),
         "IDS_SAME_ADDRESS"},
        {"a range with the same start only", oneRange, Range({192, 168, 1, 10}, {192, 168, 1, 30}),
         nullptr},
        {"an address inside a range", oneRange, Single({192, 168, 1, 15}), nullptr},
        {"an address where a range starts", oneRange, Single({192, 168, 1, 10}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The current total is passed in rather than recounted, so a caller can pass a total that
        // differs from the list.
        const auto refusal = RefuseAddressEntry(c.list, AddressCount(c.list), c.entry);
        EXPECT_EQ(refusal.value_or(""), std::string_view(c.refusal ? c.refusal : ""));
    }
    // A list stored by hand above the limit takes nothing more, not even an address it holds.
    const std::vector<AddressRange> over = {Range({10, 0, 0, 1}, {10, 0, 0, 250}),
                                            Range({10, 0, 1, 1}, {10, 0, 1, 10})};
    // 260 + 1 passes 255, so the total key comes back even for an address that already lies inside
    // the first range.
    EXPECT_EQ(RefuseAddressEntry(over, 260, Single({10, 0, 0, 1})).value_or(""),
              "IDS_ADR_TOTAL_KEY");
}

// nullopt means the typed text already stands as a valid 1-60 value; otherwise the result is the
// text to show instead. Values above 60 become "60", and empty or zero becomes "1". Leading zeros
// drop ("05" becomes "5"), text after the digits is cut ("4a" becomes "4"), and text with no
// digits becomes "1".
TEST(TimeOutField, WhatTheFieldShowsForWhatWasTyped) {
    struct Case {
        const char* typed;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {"5", std::nullopt}, {"60", std::nullopt}, {"75", "60"},  {"61", "60"},
        {"", "1"},           {"0", "1"},           {"00", "1"},   {"05", "5"},
        {"4a", "4"},         {"a", "1"},           {"999", "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TimeOutRewrite(c.typed), c.shown);
    }
}

// The controls the check box and the radio buttons enable, in this order.
constexpr int kSwitched[] = {
    IDC_RDO_RANGE, IDC_RDO_DIRECT,       IDC_IPADDRESS_START, IDC_IPADDRESS_END, IDC_BTN_IPADD,
    IDC_BTN_IPDEL, IDC_IPADDRESS_DIRECT, IDC_LST_SEARCHIP,    IDC_EDT_TIMEOUT,   IDC_SPN_TIMEOUT};

// Builds on SearchWindowTest's Open, Read, driver, ui and Closed to run the settings dialog and
// inspect it.
class SearchSettingsWindow : public SearchWindowTest {
  protected:
    // The dialog holds block by reference and edits it in place, which is why the tests read block
    // after closing.
    Hwnd OpenSettings(SearchSettingsEdit& block) {
        return Open(
            [this, &block] { return std::make_unique<CSearchSettingDlg>(block, languageFile); },
            "IDD_SEARCHSETTING");
    }
    // Runs script lines (as the program's scripts write them) against the window.
    void Act(Hwnd hwnd, const std::vector<std::string>& lines) {
        // A line that does not parse stops the helper before anything is posted, and the error is
        // reported with the line.
        for (const std::string& line : lines) {
            std::string error;
            const auto input = ParseScriptLine(line, error);
            ASSERT_TRUE(input) << line << ": " << error;
            ASSERT_TRUE(driver->Post(hwnd, *input)) << line;
        }
    }
    // Read runs the lambda against the dialog's state; only column 0 holds each row's text.
    std::vector<std::string> ListRows(Hwnd hwnd) {
        return Read(hwnd, [](const Dialog& d) {
            const auto* list = d.Get<ListView>(IDC_LST_SEARCHIP);
            std::vector<std::string> rows;
            for (int row = 0; row < list->RowCount(); ++row) rows.push_back(list->ItemText(row, 0));
            return rows;
        });
    }
    // Looks keys up in the same language file the dialog uses, so refusal texts are compared with
    // the file's own wording.
    std::string Message(std::string_view key) const { return MessageTable(languageFile).Text(key); }

    // AddressTotal is computed before entries is moved into the block; the other order would count
    // an empty list.
    static SearchSettingsEdit Block(std::vector<AddressRange> entries, uint16_t timeOut = 5,
                                    int32_t useIpOption = 1) {
        SearchSettingsEdit block;
        block.TimeOut = timeOut;
        block.UseIpOption = useIpOption;
        block.AddressTotal = static_cast<uint16_t>(AddressCount(entries));
        block.Addresses = std::move(entries);
        return block;
    }
};

// Positions are checked against dialog units mapped through MapDialogRect, so the test holds at
// any font scaling.
TEST_F(SearchSettingsWindow, OpensWithTheSettingsAndTheLanguageFilesLayout) {
    SearchSettingsEdit block =
        Block({Range({10, 0, 0, 1}, {10, 0, 0, 20}), Single({10, 0, 0, 30})}, 12);
    const Hwnd hwnd = OpenSettings(block);
    const auto seen = Read(hwnd, [](const Dialog& d) {
        const auto* list = d.Get<ListView>(IDC_LST_SEARCHIP);
        const auto* spin = d.Get<SpinButton>(IDC_SPN_TIMEOUT);
        const Rect field = d.GetControl(IDC_EDT_TIMEOUT)->Place();
        return std::vector<std::string>{
            d.Title(),
            d.GetControl(IDC_CHK_RANGE)->Text(),
            d.GetControl(IDC_BTN_IPADD)->Text(),
            d.GetControl(IDC_LAB_SECONDS)->Text(),
            std::to_string(d.GetControl(IDC_IPADDRESS_END)->Place() ==
                           d.MapDialogRect({128, 42, 90, 13})),
            std::to_string(d.GetControl(IDC_LST_SEARCHIP)->Place() ==
                           d.MapDialogRect({14, 90, 166, 42})),
            std::to_string(d.ClientRect() == d.MapDialogRect({0, 0, 251, 185})),
            std::to_string(d.Icon()),
            std::to_string(d.IsChecked(IDC_CHK_RANGE)),
            std::to_string(d.IsChecked(IDC_RDO_RANGE)),
            std::to_string(d.IsChecked(IDC_RDO_DIRECT)),
            d.GetControl(IDC_EDT_TIMEOUT)->Text(),
            std::to_string(d.Get<Edit>(IDC_EDT_TIMEOUT)->Limit()),
            std::to_string(spin->Low()) + "-" + std::to_string(spin->High()) + " at " +
                std::to_string(spin->Position()) + " on " + std::to_string(spin->Buddy()),
            // The spin sits at the right end of the field, as the language file placed it.
            std::to_string(field.left == d.MapDialogRect({50, 146, 30, 12}).left &&
                           spin->Place().right == d.MapDialogRect({50, 146, 30, 12}).right &&
                           spin->Place().left == field.right),
            list->ColumnAt(0)->text,
            std::to_string(list->ColumnWidth(0) == list->Place().Width() - 5),
            std::to_string(list->ExtendedStyle() == lvstyle::kFullRowSelect),
            std::to_string(list->IsSingleSelect()),
            std::to_string(d.DefaultId()),
        };
    });
    // The spin's buddy is 1029, the time-out field the scripts type into; the field takes at most
    // two characters; the default button is IDOK (1). The range radio is checked and the direct
    // one is not.
    EXPECT_EQ(seen, (std::vector<std::string>{"Search settings",
                                              "&Search following IP Address",
                                              "&ADD",
                                              "Sec (1-60)",
                                              "1",
                                              "1",
                                              "1",
                                              "128",
                                              "1",
                                              "1",
                                              "0",
                                              "12",
                                              "2",
                                              "1-60 at 12 on 1029",
                                              "1",
                                              "name",
                                              "1",
                                              "1",
                                              "0",
                                              "1"}));
    // Rows appear in stored order, in the same fixed-width format the list is later read back
    // from.
    EXPECT_EQ(ListRows(hwnd),
              (std::vector<std::string>{" 10.  0.  0.  1 -  10.  0.  0. 20", " 10.  0.  0. 30"}));
}

// In the scripts, 1031 is the check box, 1033 the range radio and 1035 the direct radio. Switching
// the check box off and on keeps whichever radio was chosen.
TEST_F(SearchSettingsWindow, TheCheckBoxAndTheRadioButtonsEnableTheirControls) {
    struct Case {
        const char* title;
        int32_t useIpOption;
        std::vector<std::string> clicks;
        std::vector<bool> enabled;  // kSwitched in order
    };
    // With the check box off, only the time-out field and its spin stay enabled.
    const std::vector<bool> off = {false, false, false, false, false,
                                   false, false, false, true,  true};
    // Choosing range enables the start and end fields and disables the direct field.
    const std::vector<bool> range = {true, true, true, true, true, true, false, true, true, true};
    // Choosing direct disables the start and end fields and enables the direct field.
    const std::vector<bool> direct = {true, true, false, false, true, true, true, true, true, true};
    const Case cases[] = {
        {"off when opened", 0, {}, off},
        {"on when opened", 1, {}, range},
        {"direct chosen", 1, {"click 1035"}, direct},
        {"range chosen again", 1, {"click 1035", "click 1033"}, range},
        {"switched on", 0, {"click 1031"}, range},
        {"switched off with direct chosen", 1, {"click 1035", "click 1031"}, off},
        {"switched on again keeps direct", 1, {"click 1035", "click 1031", "click 1031"}, direct},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SearchSettingsEdit block = Block({}, 5, c.useIpOption);
        const Hwnd hwnd = OpenSettings(block);
        Act(hwnd, c.clicks);
        const auto enabled = Read(hwnd, [](const Dialog& d) {
            std::vector<bool> states;
            for (const int id : kSwitched) states.push_back(d.GetControl(id)->IsEnabled());
            return states;
        });
        EXPECT_EQ(enabled, c.enabled);
        // Each case cancels so that the next one opens a fresh window on a fresh block.
        ASSERT_TRUE(driver->Click(hwnd, IDCANCEL));
        EXPECT_EQ(Closed(), DialogResult::Cancel);
    }
}

TEST_F(SearchSettingsWindow, AddKeepsTheListWithinWhatASearchCanRun) {
    const std::vector<AddressRange> list250 = {Range({10, 0, 0, 1}, {10, 0, 0, 250})};
    const std::vector<AddressRange> oneAddress = {Single({192, 168, 1, 10})};
    struct Case {
        const char* title;
        std::vector<AddressRange> list;
        std::vector<std::string> actions;
        const char* refusal;             // the box's text key; nullptr: no box
        std::vector<std::string> added;  // rows after the ones the list had
        uint16_t total;                  // what OK stores
    };
    const Case cases[] = {
        {"255 addresses",
         {},
         {"type 1023 10.0.0.1", "type 1024 10.0.0.255"},
         nullptr,
         {" 10.  0.  0.  1 -  10.  0.  0.255"},
         255},
        {"256 addresses",
         {},
         {"type 1023 10.0.0.0", "type 1024 10.0.0.255"},
         "IDS_ADR_WIDE",
         {},
         0},
        {"end below start",
         {},
         {"type 1023 10.0.0.9", "type 1024 10.0.0.1"},
         "IDS_ADR_WIDE",
         {},
         0},
        {"over the third number",
         {},
         {"type 1023 192.168.1.250", "type 1024 192.168.2.4"},
         nullptr,
         {"192.168.  1.250 - 192.168.  2.  4"},
         11},
        {"250 and 6 more",
         list250,
         {"type 1023 10.0.1.1", "type 1024 10.0.1.6"},
         "IDS_ADR_TOTAL_KEY",
         {},
         250},
        {"250 and 5 more",
         list250,
         {"type 1023 10.0.1.1", "type 1024 10.0.1.5"},
         nullptr,
         {" 10.  0.  1.  1 -  10.  0.  1.  5"},
         255},
        {"the same address twice",
         oneAddress,
         {"click 1035", "type 1037 192.168.1.10"},
         "IDS_SAME_ADDRESS",
         {},
         1},
        {"an address and a range starting there",
         oneAddress,
         {"type 1023 192.168.1.10", "type 1024 192.168.1.20"},
         nullptr,
         {"192.168.  1. 10 - 192.168.  1. 20"},
         12},
        {"a part typed as 300",
         {},
         {"click 1035", "type 1037 192.168.1.300"},
         nullptr,
         {"192.168.  1.255"},
         1},
        {"empty parts count as 0",
         {},
         {"type 1023 10.0", "type 1024 10.0.0.9"},
         nullptr,
         {" 10.  0.  0.  0 -  10.  0.  0.  9"},
         10},
        {"an empty field adds nothing", oneAddress, {"type 1024 10.0.0.9"}, nullptr, {}, 1},
        {"an empty direct field adds nothing", {}, {"click 1035"}, nullptr, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SearchSettingsEdit block = Block(c.list);
        const Hwnd hwnd = OpenSettings(block);
        Act(hwnd, c.actions);
        // Add is clicked after each case's typing; the same refusal rules as RefuseAddressEntry
        // apply.
        Act(hwnd, {"click 1026"});
        // TakeBoxes drains the recorded message boxes, so each case sees only its own.
        const auto boxes = ui->TakeBoxes();
        if (c.refusal) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, Message(c.refusal));
            EXPECT_EQ(boxes[0].caption, "Prindova");
            EXPECT_EQ(boxes[0].icon, MessageBoxIcon::Error);
            EXPECT_EQ(boxes[0].owner, hwnd);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // The expected rows are the stored rows followed by the ones this case added.
        std::vector<std::string> rows = Rows(c.list);
        rows.insert(rows.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(ListRows(hwnd), rows);
        ASSERT_TRUE(driver->Click(hwnd, IDOK));
        EXPECT_EQ(Closed(), DialogResult::Ok);
        // OK writes the dialog's rows back into block.Addresses, and the stored total follows
        // them.
        EXPECT_EQ(Rows(block.Addresses), rows);
        EXPECT_EQ(block.AddressTotal, c.total);
    }
}

TEST_F(SearchSettingsWindow, DeleteRebuildsTheListFromTheRowsLeft) {
    SearchSettingsEdit block =
        Block({Range({10, 0, 0, 1}, {10, 0, 0, 10}), Single({192, 168, 1, 10}),
               Range({192, 168, 1, 250}, {192, 168, 2, 4})});
    const Hwnd hwnd = OpenSettings(block);
    // 1078 is the address list: rows 0 and 2 are selected and 1028 (Delete) removes them both at
    // once.
    Act(hwnd, {"select 1078 0,2", "click 1028"});
    EXPECT_EQ(ListRows(hwnd), (std::vector<std::string>{"192.168.  1. 10"}));
    // One address left: a range of 254 fits; with the 22 of before it would not.
    Act(hwnd, {"type 1023 10.0.0.1", "type 1024 10.0.0.254", "click 1026"});
    EXPECT_TRUE(ui->TakeBoxes().empty());
    // Nothing selected: nothing goes.
    ASSERT_TRUE(driver->SelectRows(hwnd, IDC_LST_SEARCHIP, {}));
    Act(hwnd, {"click 1028"});
    ASSERT_TRUE(driver->Click(hwnd, IDOK));
    EXPECT_EQ(Closed(), DialogResult::Ok);
    EXPECT_EQ(Rows(block.Addresses),
              (std::vector<std::string>{"192.168.  1. 10", " 10.  0.  0.  1 -  10.  0.  0.254"}));
    // 1 + 254.
    EXPECT_EQ(block.AddressTotal, 255);
    // Each row keeps its own kind after the rebuild: the added range stays a range and the address
    // stays single.
    EXPECT_EQ(block.Addresses[1].UseEndAddress, 1);
    EXPECT_EQ(block.Addresses[0].UseEndAddress, 0);
}

// The field starts with the stored value. Typing after "7" gives "75", which is shown as "60".
// Inserting a 0 before "7" is taken back to "7", and a letter is dropped. Out-of-range stored
// values are shown already clamped, and OK stores whatever the field shows.
TEST_F(SearchSettingsWindow, TheTimeOutFieldKeepsToOneToSixty) {
    struct Case {
        const char* title;
        uint16_t stored;
        std::vector<std::string> actions;
        const char* shown;
    };
    const Case cases[] = {
        {"75 typed", 7, {"key 1029 end", "type 1029 5"}, "60"},
        {"text deleted", 7, {"key 1029 end", "key 1029 back"}, "1"},
        {"a leading zero", 7, {"key 1029 home", "type 1029 0"}, "7"},
        {"a letter", 7, {"key 1029 end", "type 1029 x"}, "7"},
        {"zero", 7, {"key 1029 end", "key 1029 back", "key 1029 delete", "type 1029 0"}, "1"},
        {"spin up", 30, {"spin 1042 +1"}, "31"},
        {"spin beyond the top", 60, {"spin 1042 +1"}, "60"},
        {"spin beyond the bottom", 1, {"spin 1042 -1"}, "1"},
        {"a stored 0 is shown mended", 0, {}, "1"},
        {"a stored 99 is shown mended", 99, {}, "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SearchSettingsEdit block = Block({}, c.stored);
        const Hwnd hwnd = OpenSettings(block);
        Act(hwnd, c.actions);
        EXPECT_EQ(driver->Text(hwnd, IDC_EDT_TIMEOUT), c.shown);
        // Not stored before OK.
        EXPECT_EQ(block.TimeOut, c.stored);
        ASSERT_TRUE(driver->Click(hwnd, IDOK));
        EXPECT_EQ(Closed(), DialogResult::Ok);
        // The value stored on OK is the mended one, so 0 becomes 1 and 99 becomes 60.
        EXPECT_EQ(block.TimeOut, std::stoi(c.shown));
        EXPECT_TRUE(ui->TakeBoxes().empty());
    }
}

// OK and Enter commit. Cancel, Esc and the close box leave the block untouched, including
// SearchSettingsChanged.
TEST_F(SearchSettingsWindow, OkCommitsEverythingAndCancelNothing) {
    struct Case {
        const char* title;
        UserInput close;
        DialogResult result;
    };
    const Case cases[] = {
        {"OK", UserInput::Of(InputKind::Click, IDOK), DialogResult::Ok},
        {"Enter", UserInput::Of(InputKind::Key).WithValue(vk::kReturn), DialogResult::Ok},
        {"Cancel", UserInput::Of(InputKind::Click, IDCANCEL), DialogResult::Cancel},
        {"Esc", UserInput::Of(InputKind::Key).WithValue(vk::kEscape), DialogResult::Cancel},
        {"close box", UserInput::Of(InputKind::Close), DialogResult::Cancel},
    };
    const std::vector<AddressRange> stored = {Range({10, 0, 0, 1}, {10, 0, 0, 10}),
                                              Single({192, 168, 1, 10})};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SearchSettingsEdit block = Block(stored, 5, 1);
        const Hwnd hwnd = OpenSettings(block);
        // Every kind of edit: a row gone, a row added, the time-out, the check box.
        Act(hwnd, {"select 1078 0", "click 1028", "click 1035", "type 1037 10.9.8.7", "click 1026",
                   "key 1029 end", "type 1029 0", "click 1031"});
        ASSERT_TRUE(driver->Post(hwnd, c.close));
        EXPECT_EQ(Closed(), c.result);
        if (c.result == DialogResult::Ok) {
            EXPECT_EQ(Rows(block.Addresses),
                      (std::vector<std::string>{"192.168.  1. 10", " 10.  9.  8.  7"}));
            EXPECT_EQ(block.AddressTotal, 2);
            EXPECT_EQ(block.TimeOut, 50);
            EXPECT_EQ(block.UseIpOption, 0);
            EXPECT_EQ(block.SearchSettingsChanged, 1);
        } else {
            EXPECT_EQ(Rows(block.Addresses), Rows(stored));
            // 11 is the 10 addresses of the range plus the single address that Block counted at
            // the start.
            EXPECT_EQ(block.AddressTotal, 11);
            EXPECT_EQ(block.TimeOut, 5);
            EXPECT_EQ(block.UseIpOption, 1);
            EXPECT_EQ(block.SearchSettingsChanged, 0);
        }
    }
}

// On the console nobody can choose addresses: the window shows its list and takes its Cancel.
TEST(SearchSettingsConsole, ShowsItsListAndCancels) {
    // Bounds the whole test at 30 seconds in case the modal loop never returns.
    Watchdog watchdog{std::chrono::seconds(30)};
    ConsoleCapture console;
    SearchSettingsEdit block;
    block.TimeOut = 5;
    block.UseIpOption = 1;
    block.Addresses = {Range({10, 0, 0, 1}, {10, 0, 0, 10}), Single({192, 168, 1, 10})};
    DialogResult closed = DialogResult::None;
    {
        // The dialog runs modally on its own thread; its result reaches the test through the
        // captured closed.
        Thread window([&] {
            // PDV_SOURCE_DIR locates the shipped English language file, from which the title
            // "Search settings" comes.
            CSearchSettingDlg dialog(block, std::string(PDV_SOURCE_DIR) + "/dist/English.ini");
            closed = dialog.DoModal();
            return 0;
        });
        ASSERT_TRUE(window.Start());
        // The inner scope ends the Thread object's life before the console capture is restored and
        // read.
        EXPECT_EQ(WaitFor(window, std::chrono::seconds(10)), WaitResult::Signalled);
    }
    console.Restore();
    const std::string lines = console.Output();
    EXPECT_EQ(closed, DialogResult::Cancel);
    // Each row is printed as a tab-separated "row" line: the title, the row's index and the row's
    // text.
    EXPECT_EQ(lines,
              "row\tSearch settings\t0\t 10.  0.  0.  1 -  10.  0.  0. 10\n"
              "row\tSearch settings\t1\t192.168.  1. 10\n");
    // The console path closes with Cancel, so the block keeps its two addresses and is not marked
    // changed.
    EXPECT_EQ(block.SearchSettingsChanged, 0);
    EXPECT_EQ(block.Addresses.size(), 2u);
}

}  // namespace
}  // namespace pdv::test
