// The selection window with the program's own search settings window.

#include "discovery/CSearchSettingDlg.h"
#include "ui/SelectionFixture.h"

namespace pdv::test {
namespace {

TEST_F(SelectionTest, TheSearchSettingsWindowEditsTheSettingsOnlyOnOk) {
    struct Case {
        const char* title;
        int button;
        int32_t changed;
    };
    const Case cases[] = {{"OK", IDOK, 1}, {"Cancel", IDCANCEL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        working.SearchSettingsChanged = 0;
        working.UseIpOption = 0;
        working.FoundPrinters = std::vector<DeviceInfo>{};  // no search here: none may be made
        SelectionCallouts callouts = SearchWindowCallouts();
        callouts.search = [](const SearchRequest&, Dialog&) -> std::optional<SearchResult> {
            ADD_FAILURE() << "a search was made";
            return std::nullopt;
        };
        const Hwnd hwnd = Open(callouts);
        ASSERT_TRUE(driver->Post(hwnd, UserInput::Of(InputKind::Click, IDC_SELECT_SETTING)));
        const auto settings = driver->WaitForWindow("IDD_SEARCHSETTING");
        ASSERT_TRUE(settings);
        // The window shows what the settings hold: the time-out and the address list.
        EXPECT_EQ(driver->Text(*settings, IDC_EDT_TIMEOUT), "7");
        ASSERT_TRUE(driver->Click(*settings, IDC_CHK_RANGE));
        ASSERT_TRUE(driver->Click(*settings, c.button));
        ASSERT_TRUE(driver->WaitForClose(*settings));
        EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
        EXPECT_EQ(working.SearchSettingsChanged, c.changed);
        EXPECT_EQ(working.UseIpOption, c.changed);  // the check box was set
        EXPECT_EQ(working.TimeOut, 7);
        EXPECT_EQ(working.Addresses.size(), 1u);
    }
}

}  // namespace
}  // namespace pdv::test
