// The searching window on the headless backend, with a search that sends nothing.

#include <fstream>
#include <set>
#include <thread>

#include "SearchWindowFixtures.h"
#include "discovery/CSearchingDlg.h"
#include "platform/ui/Attendance.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

namespace pdv::test {
namespace {

// Only the four fields the tests vary are set; every other field keeps its SearchRequest default,
// and the language file is empty unless given.
SearchRequest Request(uint16_t timeOut, int32_t useIpOption, uint16_t addressTotal,
                      std::string_view languageFile = {}) {
    SearchRequest request;
    request.TimeOut = timeOut;
    request.UseIpOption = useIpOption;
    request.AddressTotal = addressTotal;
    request.LanguageFile = languageFile;
    return request;
}

// The cases count two ticks per second with a four-second minimum. Broadcast only gives
// max(time-out, 4 s), e.g. 3 s counts as 4 s, which is 8 ticks. With the address list on, the
// passes are addresses*8/250 + 4 in integer division, each lasting the time-out. For a full list,
// 255*8 = 2040, and 2040/250 = 8, so 12 passes of 60 s make 720 s, or 1440 ticks.
TEST(SearchEstimate, TicksFollowTheTimeOutAndTheAddressWorkersPasses) {
    struct Case {
        const char* title;
        uint16_t timeOut;
        int32_t useIpOption;
        uint16_t addressTotal;
        int ticks;
    };
    const Case cases[] = {
        {"broadcast only: 3 s counts as the shortest, 4 s", 3, 0, 0, 8},
        {"broadcast only: the time-out itself", 10, 0, 0, 20},
        {"address list off: its addresses do not count", 5, 0, 254, 10},
        {"254 addresses: 2032 / 250 + 4 = 12 passes of 5 s", 5, 1, 254, 120},
        {"no address at all still takes four passes", 1, 1, 0, 8},
        {"a full list at the longest time-out", 60, 1, 255, 1440},
        {"no time-out: the shortest search", 0, 1, 255, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(SearchProgress::TotalTicks(Request(c.timeOut, c.useIpOption, c.addressTotal)),
                  c.ticks);
    }
}

// A tick shows tick*100/total rounded down, and only when it differs from what is shown. With 8
// ticks, 3*100/8 = 37. With 120 ticks, the first tick gives 0, which is no change, and the seventh
// gives 5 again, which is also no change.
TEST(SearchEstimate, TheBarMovesOnlyForwardAndStopsAtTheEnd) {
    struct Case {
        int totalTicks;
        std::vector<std::optional<int>> positions;  // what each tick shows
    };
    const Case cases[] = {
        // Four seconds: steps of 12 or 13, full after the eighth tick, then still.
        {8, {12, 25, 37, 50, 62, 75, 87, 100, std::nullopt, std::nullopt}},
        // A long search: a tick below the next whole percent moves nothing.
        {120, {std::nullopt, 1, 2, 3, 4, 5, std::nullopt, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalTicks);
        SearchProgress progress(c.totalTicks);
        std::vector<std::optional<int>> shown;
        // Each Tick returns the new position, or nullopt when the bar stays where it is.
        for (std::size_t i = 0; i < c.positions.size(); ++i) shown.push_back(progress.Tick());
        EXPECT_EQ(shown, c.positions);
    }
}

class SearchingWindow : public SearchWindowTest {
  protected:
    // The request is captured by reference, so it must outlive the window; each test keeps it
    // alive until the window has closed. found_ is cleared first so that a previous case's list
    // cannot show through.
    Hwnd OpenSearching(const SearchRequest& request) {
        found_.clear();
        return Open(
            [this, &request] {
                return std::make_unique<CSearchingDlg>(request, search.Function());
            },
            "IDD_SEARCHING",
            [this](Dialog& window) {
                // This runs on the window's thread after DoModal returned and before the dialog is
                // destroyed, so the list is moved out while it still exists.
                found_ = std::move(static_cast<CSearchingDlg&>(window).Result);
            });
    }
    // The position is read through the driver on the window's own thread, not from the recorded
    // history.
    int Bar(Hwnd hwnd) {
        return Read(hwnd,
                    [](const Dialog& d) { return d.Get<ProgressBar>(IDC_PGS_SEARCH)->Position(); });
    }
    // The list the window kept, once it closed.
    const SearchResult& Result() const { return found_; }
    // This is the label text the tests expect once an abort is under way, matching the English
    // language file.
    std::string WaitText() const { return "Stopping the search, please wait..."; }

    // This is written on the window's thread and read by the test only after Closed has seen that
    // thread end.
    SearchResult found_;
};

// The shipped file, a file written here and a missing file each open the window. In all three
// cases the places are compared after mapping dialog units, and the icon, focus, default button
// and first picture must stay the same.
TEST_F(SearchingWindow, TextsPlacesAndFontComeFromTheLanguageFile) {
    TempDir dir;
    const std::string own = dir / "Own.ini";
    // The quoted title keeps its comma as part of the text, and the bar and picture entries carry
    // places only, with no text.
    std::ofstream(own) << "[IDD_SEARCHING]\n"
                          "ID_TITLE=\"Looking, for printers\",0,0,200,90\n"
                          "ID_FONT=DejaVu Sans,-14,0,0,0,700,0,0,0,0,0,0,0,0\n"
                          "IDC_STC_DLGSEARCHING=Looking...,40,10,120,8\n"
                          "IDC_BTN_ABORT=&Stop,70,66,50,14\n"
                          "IDC_PGS_SEARCH=8,48,180,10\n"
                          "IDC_STC_SEARCH_IMG=8,8,30,30\n";
    struct Case {
        std::string file;
        std::string title, label, abort;
        int fontHeight;
        DluRect client, bar, picture, button;
    };
    const Case cases[] = {
        {languageFile,
         "Device searching",
         "Searching a device...",
         "Abort",
         -11,
         {0, 0, 187, 81},
         {10, 44, 167, 10},
         {10, 6, 32, 32},
         {68, 61, 50, 14}},
        {own,
         "Looking, for printers",
         "Looking...",
         "&Stop",
         -14,
         {0, 0, 200, 90},
         {8, 48, 180, 10},
         {8, 8, 30, 30},
         {70, 66, 50, 14}},
        // No language file: the built-in template.
        {dir / "missing.ini",
         "Device searching",
         "Searching a device...",
         "Abort",
         DialogTemplate::DefaultDialogFont().height,
         {0, 0, 187, 81},
         {10, 44, 167, 10},
         {10, 6, 32, 32},
         {68, 61, 50, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const SearchRequest request = Request(3, 0, 0, c.file);
        const Hwnd hwnd = OpenSearching(request);
        // Every value is turned into a string so that one comparison shows all mismatches at once;
        // each place check reads "1" when it matches.
        const auto seen = Read(hwnd, [&c](const Dialog& d) {
            return std::vector<std::string>{
                d.Title(),
                d.GetControl(IDC_STC_DLGSEARCHING)->Text(),
                d.GetControl(IDC_BTN_ABORT)->Text(),
                std::to_string(d.Font().height),
                std::to_string(d.ClientRect() == d.MapDialogRect(c.client)),
                std::to_string(d.GetControl(IDC_PGS_SEARCH)->Place() == d.MapDialogRect(c.bar)),
                std::to_string(d.GetControl(IDC_STC_SEARCH_IMG)->Place() ==
                               d.MapDialogRect(c.picture)),
                std::to_string(d.GetControl(IDC_BTN_ABORT)->Place() == d.MapDialogRect(c.button)),
                std::to_string(d.Icon()),
                std::to_string(d.FocusedId()),
                std::to_string(d.DefaultId()),
                std::to_string(d.Get<Picture>(IDC_STC_SEARCH_IMG)->Image()),
            };
        });
        EXPECT_EQ(seen,
                  (std::vector<std::string>{c.title, c.label, c.abort, std::to_string(c.fontHeight),
                                            "1", "1", "1", "1", "128", "1086", "1086", "171"}));
        // The search works from the opener's request itself.
        EXPECT_EQ(search.WaitForRun(), &request);
        // A missing answer ends the search, and the window closes with Cancel.
        search.Answer(std::nullopt);
        EXPECT_EQ(Closed(), DialogResult::Cancel);
        // Without this reset, the next case's WaitForRun would return at once with this case's
        // stale request.
        search.Reset();
    }
}

TEST_F(SearchingWindow, TheTimersMoveTheBarAndTheAnimation) {
    // A 1 s time-out counts as the 4 s minimum, which makes 8 ticks.
    const SearchRequest request = Request(1, 0, 0, languageFile);  // 4 s, 8 ticks
    const Hwnd hwnd = OpenSearching(request);
    ASSERT_NE(search.WaitForRun(), nullptr);
    // Both timers tick every half second; wait for the first ticks to come.
    std::set<int> frames;
    // The loop polls for at most 400 * 10 ms, or 4 s, and stops once two different frames were
    // seen and the bar has moved off zero.
    for (int i = 0; i < 400 && (frames.size() < 2 || Bar(hwnd) == 0); ++i) {
        frames.insert(Read(
            hwnd, [](const Dialog& d) { return d.Get<Picture>(IDC_STC_SEARCH_IMG)->Image(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(frames.count(171), 1u);
    EXPECT_GE(frames.size(), 2u);
    // The animation frames stay within 171 to 176.
    EXPECT_LE(*frames.rbegin(), 176);
    // The first step of a four-second estimate: 1 * 100 / 8.
    std::vector<int> moved;
    // The history also holds the bar's zero settings, so only the positions that moved are kept.
    for (const int position : ui->Positions(hwnd)) {
        if (position > 0) moved.push_back(position);
    }
    ASSERT_FALSE(moved.empty());
    // One tick of eight gives 1*100/8 = 12.5, which rounds down to 12.
    EXPECT_EQ(moved.front(), 12);
    // An answer with an empty list still closes the window with Ok: only no answer at all means
    // Cancel.
    search.Answer(SearchResult{});
    EXPECT_EQ(Closed(), DialogResult::Ok);
}

TEST_F(SearchingWindow, AListClosesWithOkAndAFullBar) {
    // 200 addresses give 200*8/250 + 4 = 10 passes of 30 s, which makes 600 ticks, so the bar
    // could not have got near its end by ticking alone.
    const SearchRequest request = Request(30, 1, 200, languageFile);
    const Hwnd hwnd = OpenSearching(request);
    ASSERT_NE(search.WaitForRun(), nullptr);
    search.Answer(SearchResult{FoundPrinter("Acme LX500", 20), FoundPrinter("", 21)});
    EXPECT_EQ(Closed(), DialogResult::Ok);
    // Long before the estimate ran out, the bar jumped to its end.
    const std::vector<int> bar = ui->Positions(hwnd);
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.back(), 100);
    ASSERT_EQ(Result().size(), 2u);
    EXPECT_EQ(Result()[0].ModelName.view(), "Acme LX500");
    EXPECT_EQ(Result()[1].IpAddress[3], 21);  // an entry with an empty model is delivered too
    // The fake search has returned, so it no longer holds the abort flag.
    EXPECT_TRUE(search.WaitForEnd());
}

TEST_F(SearchingWindow, NoListClosesWithCancel) {
    const SearchRequest request = Request(3, 0, 0, languageFile);
    OpenSearching(request);
    ASSERT_NE(search.WaitForRun(), nullptr);
    search.Answer(std::nullopt);  // failed, nobody having aborted
    EXPECT_EQ(Closed(), DialogResult::Cancel);
    EXPECT_TRUE(Result().empty());
}

// Each input sets the abort flag to 1 and leaves the window open. The last case shows that the
// coordinator's answer alone decides the result, even after an abort.
TEST_F(SearchingWindow, AbortButtonEnterEscAndCloseBoxAbortWithoutClosing) {
    struct Case {
        const char* title;
        UserInput input;
        std::optional<SearchResult> answer;  // what the coordinator still gives
        DialogResult closes;
    };
    const Case cases[] = {
        {"Abort button", UserInput::Of(InputKind::Click, IDC_BTN_ABORT), std::nullopt,
         DialogResult::Cancel},
        {"Esc", UserInput::Of(InputKind::Key).WithValue(vk::kEscape), std::nullopt,
         DialogResult::Cancel},
        {"Enter", UserInput::Of(InputKind::Key).WithValue(vk::kReturn), std::nullopt,
         DialogResult::Cancel},
        {"close box", UserInput::Of(InputKind::Close), std::nullopt, DialogResult::Cancel},
        // The coordinator was already past its last look at the flag: the list still counts.
        {"Esc after the last abort check", UserInput::Of(InputKind::Key).WithValue(vk::kEscape),
         SearchResult{FoundPrinter("Acme LX500", 30)}, DialogResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const SearchRequest request = Request(1, 0, 0, languageFile);
        const Hwnd hwnd = OpenSearching(request);
        ASSERT_NE(search.WaitForRun(), nullptr);
        // The flag is 0 while the search runs; it is read right after Post with no waiting, so it
        // must already be set when Post returns.
        EXPECT_EQ(search.AbortFlag(), 0);
        ASSERT_TRUE(driver->Post(hwnd, c.input));
        EXPECT_EQ(search.AbortFlag(), 1);
        // Timer ticks that come now change nothing.
        Looper::Post(hwnd, WM_TIMER, kSearchProgressTimer);
        Looper::Post(hwnd, WM_TIMER, kSearchAnimationTimer);
        const auto state = Read(hwnd, [](const Dialog& d) {
            return std::make_tuple(d.GetControl(IDC_STC_DLGSEARCHING)->Text(),
                                   d.Get<ProgressBar>(IDC_PGS_SEARCH)->Position(),
                                   d.GetControl(IDC_BTN_ABORT)->IsEnabled(),
                                   d.Get<Picture>(IDC_STC_SEARCH_IMG)->Image());
        });
        EXPECT_EQ(std::get<0>(state), WaitText());
        // The bar stays at zero because no tick has moved it since the abort.
        EXPECT_EQ(std::get<1>(state), 0);
        EXPECT_FALSE(std::get<2>(state));
        const int frame = std::get<3>(state);
        // Still open after half a second more: only the coordinator's answer closes it.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        EXPECT_EQ(
            Read(hwnd, [](const Dialog& d) { return d.Get<Picture>(IDC_STC_SEARCH_IMG)->Image(); }),
            frame);
        EXPECT_EQ(Bar(hwnd), 0);
        // A second Esc is no second abort and no close either.
        ASSERT_TRUE(driver->Key(hwnd, 0, vk::kEscape));
        // No answer closes with Cancel; a list, even after the abort, closes with Ok and is kept.
        search.Answer(c.answer);
        EXPECT_EQ(Closed(), c.closes);
        EXPECT_EQ(Result().size(), c.answer ? c.answer->size() : 0u);
        search.Reset();
    }
}

TEST_F(SearchingWindow, AWindowEndedFromOutsideStopsItsSearch) {
    // The fake then returns nothing as soon as it sees the flag set, instead of waiting for an
    // answer.
    search.EndOnAbort();
    const SearchRequest request = Request(3, 1, 10, languageFile);
    OpenSearching(request);
    ASSERT_NE(search.WaitForRun(), nullptr);
    // The thread's loop is told to quit, as when the program ends: the window goes at once and
    // its coordinator, told to quit and to stop, ends before the request can go.
    modal->GetThread().PostQuit(0);
    ASSERT_TRUE(modal->Wait());
    // The modal loop ended by the quit message, so DoModal gives None rather than Ok or Cancel.
    EXPECT_EQ(modal->Result(), DialogResult::None);
    // Ending the window set the flag that the search was given.
    EXPECT_EQ(search.AbortFlag(), 1);
    EXPECT_TRUE(search.WaitForEnd());
}

// Nobody operates windows on the console, yet a search needs nobody: it runs and its progress is
// written as other windows' progress is.
TEST(SearchingWindowConsole, RunsAndReportsItsProgress) {
    Watchdog watchdog{std::chrono::seconds(30)};
    ConsoleCapture console;
    // Under the console capture no person can operate windows, so the window runs without one.
    ASSERT_FALSE(PersonCanOperateWindows());
    FakeSearch search;
    const SearchRequest request =
        Request(3, 0, 0, std::string(PDV_SOURCE_DIR) + "/dist/English.ini");
    // The answer comes from a thread of its own, after the search has started, because DoModal
    // blocks the window's thread.
    std::thread answer([&] {
        search.WaitForRun();
        search.Answer(SearchResult{FoundPrinter("Acme LX500", 40)});
    });
    SearchResult result;
    DialogResult closed = DialogResult::None;
    {
        // The Thread is scoped so that it is gone before the answering thread is joined and the
        // output is read.
        Thread window([&] {
            CSearchingDlg dialog(request, search.Function());
            closed = dialog.DoModal();
            result = std::move(dialog.Result);
            return 0;
        });
        ASSERT_TRUE(window.Start());
        EXPECT_EQ(WaitFor(window, std::chrono::seconds(10)), WaitResult::Signalled);
    }
    answer.join();
    // The console is restored before its output is read, so that nothing written later is mixed
    // in.
    console.Restore();
    const std::string lines = console.Output();
    EXPECT_EQ(closed, DialogResult::Ok);
    EXPECT_EQ(result.size(), 1u);
    // The progress lines carry the title and label from the English file, and appear once at 0 and
    // once at 100.
    EXPECT_NE(lines.find("progress\tDevice searching\t0\tSearching a device...\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("progress\tDevice searching\t100\tSearching a device...\n"),
              std::string::npos)
        << lines;
}

}  // namespace
}  // namespace pdv::test
