/*
 * Tests the progress window shown while a job is sent, first through its pure helpers for
 * placement, bar position and caption, then through real windows driven by posted messages. The
 * ProgressWindow fixture opens a window through the launcher and waits for the WM_PROGRESS_READY
 * message whose lparam carries the window handle. It records both the handle and the companion
 * thread the launcher returns. Tests post messages with Looper::Post, then use driver->Sync or
 * Inspect to read the dialog, and TearDown cancels every window still open.
 */
#include <string>

#include "delivery/CProgressDlg.h"
#include "delivery/CProgressThread.h"
#include "support/RunFixtures.h"

namespace pdv::test {
namespace {

// The expected places show the rule: 300 x 200 windows sit on a 310 x 210 grid (a 10-pixel gap)
// from the bottom left, so the first row is at 728 - 200 = 528 and the next at 528 - 210 = 318;
// 1024 holds three columns because 3 x 310 = 930, so index 3 wraps upward.
TEST(ProgressPlace, TilesFromTheBottomLeftOrOverlapsWhenTheyCannotFit) {
    struct Case {
        const char* title;
        Rect work;
        int index, count;
        Point expected;
    };
    // Windows of 300 x 200 pixels.
    const Case cases[] = {
        {"first window at the bottom left", {0, 0, 1024, 728}, 0, 3, {0, 528}},
        {"second to its right", {0, 0, 1024, 728}, 1, 3, {310, 528}},
        {"fourth starts the row above", {0, 0, 1024, 728}, 3, 4, {0, 318}},
        {"negative index counts as the first", {0, 0, 1024, 728}, -2, 3, {0, 528}},
        // 700 x 420 holds two columns and two rows: five windows overlap in 100-pixel steps,
        // (700 - 300 + 99) / 100 = 4 columns.
        {"overlapping, second", {0, 0, 700, 420}, 1, 5, {100, 220}},
        {"overlapping, fifth wraps upwards", {0, 0, 700, 420}, 4, 5, {0, 120}},
        // Narrower than a window: one column, never a division by zero.
        {"work area narrower than a window", {0, 0, 200, 728}, 1, 2, {0, 318}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(ProgressWindowPlace(c.work, 300, 200, c.index, c.count), c.expected);
    }
}

// The position is done as a percentage of total, rounded down (999 of 1000 gives 99), or nullopt
// when nothing was sent or the total is zero.
TEST(ProgressPosition, ScalesSmallFilesAndDividesLargeOnes) {
    struct Case {
        std::uint64_t total, done;
        std::optional<int> position;
    };
    // Totals of 16 MiB and 20 MiB cover large files, and whichever way a total is handled, done
    // equal to total must give exactly 100 and never more.
    constexpr std::uint64_t k16M = 16777216;
    constexpr std::uint64_t k20M = 20 * 1024 * 1024;
    const Case cases[] = {
        {1000, 0, std::nullopt},  // nothing sent: the bar is left alone
        {1000, 1, 0},
        {1000, 999, 99},
        {1000, 1000, 100},
        {k16M, k16M / 2, 50},
        {k16M, k16M, 100},
        {k20M, 1, 0},
        {k20M, k20M / 4, 25},
        {k20M, k20M, 100},            // a large file still reaches the end
        {3 * k20M, 3 * k20M, 100},    // three copies of it in one job
        {0, 10, std::nullopt},        // no total: nothing to scale by
        {k20M + 99, k20M + 99, 100},  // never beyond the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " " + std::to_string(c.done));
        EXPECT_EQ(ProgressPosition(c.total, c.done), c.position);
    }
}

// Keeps each opened handle in opened and each launcher thread in companions, so TearDown can
// cancel the windows and wait them out before the base fixture tears down.
class ProgressWindow : public RunWindowsTest {
  protected:
    // Windows still open are told the run stopped, so that none outlives its test.
    void TearDown() override {
        for (const Hwnd hwnd : opened) Looper::Post(hwnd, WM_PROGRESS_CANCEL);
        windows.WaitAll();
        RunWindowsTest::TearDown();
    }
    // Builds the start record every test opens with; autoClose sets the checkbox, and index and
    // count feed the window's placement.
    ProgressStart Start(std::string path, int32_t autoClose = 0, int32_t index = 0,
                        int32_t count = 1) {
        ProgressStart start{};
        start.EngineWindow = engine.hwnd();
        start.PrinterLabel = "Acme LX500 (127.0.0.2)";
        start.FirstPath = path;
        start.AutoClose = autoClose;
        start.JobIndex = index;
        start.OutputCount = count;
        return start;
    }
    // Opens a window and gives its handle, which it sends its engine when ready.
    Hwnd Open(const ProgressStart& start, int nth = 1) {
        companions.push_back(windows.Launcher()(start));
        EXPECT_NE(companions.back(), nullptr);
        // READY messages pile up in the sink across opens, so nth names the one to wait for: the
        // second window opened in a test passes 2.
        const auto ready = engine.WaitFor(WM_PROGRESS_READY, nth);
        EXPECT_TRUE(ready.has_value());
        // The handle travels in lparam; a timeout yields 0, which is still recorded so opened
        // keeps one entry per open.
        const Hwnd hwnd = ready ? static_cast<Hwnd>(ready->lparam) : 0;
        opened.push_back(hwnd);
        return hwnd;
    }
    // Reads one control of type T through driver->Inspect and returns the optional result, so
    // callers pick a fallback with value_or.
    template <class T>
    auto Read(Hwnd hwnd, int id, auto get) {
        return driver->Inspect(hwnd, [id, get](const Dialog& d) { return get(*d.Get<T>(id)); });
    }
    int Bar(Hwnd hwnd) {
        return Read<ProgressBar>(hwnd, IDC_PROGRESS_BAR,
                                 [](const ProgressBar& b) { return b.Position(); })
            .value_or(-1);
    }

    MessageSink engine;
    ProgressWindows windows{languageFile, live};
    std::vector<std::unique_ptr<Thread>> companions;
    std::vector<Hwnd> opened;
};

TEST_F(ProgressWindow, OpensLabelledAndTellsItsEngine) {
    const Hwnd hwnd = Open(Start("/srv/docs/report.pdf", 1));
    ASSERT_NE(hwnd, 0u);
    EXPECT_EQ(driver->Text(hwnd, IDC_PROGRESS_PRINTER), "Printer : Acme LX500 (127.0.0.2)");
    EXPECT_EQ(driver->Text(hwnd, IDC_PROGRESS_FILE), "File Name : /srv/docs/report.pdf");
    const auto state = driver->Inspect(hwnd, [](const Dialog& d) {
        return std::tuple(d.Title(), d.IsChecked(IDC_PROGRESS_AUTOCLOSE),
                          d.GetControl(IDC_PROGRESS_CLOSE)->TakesInput(),
                          d.GetControl(IDC_PROGRESS_CANCEL)->TakesInput(), d.FocusedId(),
                          d.IsSystemCloseEnabled());
    });
    ASSERT_TRUE(state);
    // AutoClose 1 shows as a checked box; while sending, Close is disabled, Cancel takes input and
    // focus, and the system close box is off.
    EXPECT_EQ(*state, std::tuple(std::string("Prindova - Printting... - Acme LX500 (127.0.0.2)"),
                                 true, false, true, IDC_PROGRESS_CANCEL, false));
}

TEST_F(ProgressWindow, ShortensAPathTooWideForTheFileLine) {
    const std::string longPath = "/srv/" + std::string(150, 'd') + "/quarterly-report.pdf";
    const Hwnd hwnd = Open(Start(longPath));
    EXPECT_EQ(driver->Text(hwnd, IDC_PROGRESS_FILE), "File Name : .../quarterly-report.pdf");
    // The next file, short enough, shows whole and starts the bar again.
    Looper::Post(hwnd, WM_PROGRESS_SENT, 1000, 500);
    ASSERT_TRUE(driver->Sync(hwnd));
    // A total of 1000 with 500 done gives 50.
    EXPECT_EQ(Bar(hwnd), 50);
    ProgressFile next{};
    next.Path = "/srv/b.tif";
    // The new path comes as a ProgressFile payload, and the window must reset the bar to 0 along
    // with the file line.
    Looper::Post(hwnd, WM_PROGRESS_FILE, 0, 0, MakePayload<ProgressFile>(next));
    ASSERT_TRUE(driver->Sync(hwnd));
    EXPECT_EQ(driver->Text(hwnd, IDC_PROGRESS_FILE), "File Name : /srv/b.tif");
    EXPECT_EQ(Bar(hwnd), 0);
}

TEST_F(ProgressWindow, CancelAsksTheEngineOnceUntilItIsEnabledAgain) {
    const Hwnd hwnd = Open(Start("/srv/a.pdf"));
    ASSERT_TRUE(driver->Click(hwnd, IDC_PROGRESS_CANCEL));
    ASSERT_TRUE(engine.WaitFor(WM_PROGRESS_CANCEL));
    // A second quick press finds the button disabled.
    driver->Click(hwnd, IDC_PROGRESS_CANCEL);
    // The second click is not asserted, since the disabled button may refuse it; once the window
    // has caught up, the engine must still have only one cancel.
    ASSERT_TRUE(driver->Sync(hwnd));
    EXPECT_EQ(engine.Count(WM_PROGRESS_CANCEL), 1);
    // After this message the button takes a press again, and the engine sees a second cancel.
    Looper::Post(hwnd, WM_PROGRESS_ENABLE_CANCEL);
    ASSERT_TRUE(driver->Click(hwnd, IDC_PROGRESS_CANCEL));
    EXPECT_TRUE(engine.WaitFor(WM_PROGRESS_CANCEL, 2));
}

TEST_F(ProgressWindow, CloseBoxWorksOnlyOnceThePrinterIsDone) {
    // With live at 0 the window must not close by itself once done, so it stays open for the
    // checks below.
    live = 0;
    const Hwnd hwnd = Open(Start("/srv/a.pdf"));
    driver->Close(hwnd);
    driver->Key(hwnd, IDC_PROGRESS_CANCEL, vk::kEscape);
    ASSERT_TRUE(driver->Sync(hwnd));  // still there
    // Done turns the window around: Close becomes usable and focused, Cancel is hidden, the bar
    // fills to 100 and the system close box is enabled.
    Looper::Post(hwnd, WM_PROGRESS_DONE);
    const auto state = driver->Inspect(hwnd, [](const Dialog& d) {
        return std::tuple(d.GetControl(IDC_PROGRESS_CLOSE)->TakesInput(),
                          d.GetControl(IDC_PROGRESS_CANCEL)->IsVisible(), d.FocusedId(),
                          d.Get<ProgressBar>(IDC_PROGRESS_BAR)->Position(),
                          d.IsSystemCloseEnabled());
    });
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, std::tuple(true, false, IDC_PROGRESS_CLOSE, 100, true));
    // The engine's side ends with the window.
    EXPECT_EQ(WaitFor(*companions.back(), std::chrono::milliseconds(200)), WaitResult::TimedOut);
    ASSERT_TRUE(driver->Close(hwnd));
    EXPECT_TRUE(driver->WaitForClose(hwnd));
    EXPECT_EQ(WaitFor(*companions.back(), std::chrono::seconds(5)), WaitResult::Signalled);
}

TEST_F(ProgressWindow, ClosesByItselfWhenTheLiveFlagSaysSoOrTheRunStops) {
    struct Case {
        const char* title;
        int32_t liveFlag;
        MessageId message;
    };
    const Case cases[] = {
        {"done, auto-close on", 1, WM_PROGRESS_DONE},
        {"stopped, auto-close off", 0, WM_PROGRESS_CANCEL},
    };
    // The sink keeps READY messages from earlier iterations, so this counter gives Open the index
    // of the next one.
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The window reads the flag when its printer is done, not when it opened.
        live = 1 - c.liveFlag;
        // AutoClose is the opposite of the flag the window finally sees, so each close must come
        // from live or from the stop, not from the start record.
        const Hwnd hwnd = Open(Start("/srv/a.pdf", 1 - c.liveFlag), ++opened);
        live = c.liveFlag;
        Looper::Post(hwnd, c.message);
        EXPECT_TRUE(driver->WaitForClose(hwnd));
    }
}

TEST_F(ProgressWindow, ThreeWindowsOnASmallWorkAreaOverlapInSteps) {
    // On 640 x 480 the windows are expected in one row at 0, 100 and 200, the 100-pixel overlap
    // step, all on the bottom edge.
    ui->workArea = {0, 0, 640, 480};
    std::vector<Rect> places;
    for (int i = 0; i < 3; ++i) {
        const Hwnd hwnd = Open(Start("/srv/a.pdf", 0, i, 3), i + 1);
        places.push_back(*driver->Inspect(hwnd, [](const Dialog& d) { return d.WindowRect(); }));
    }
    const int height = places[0].Height();
    ASSERT_GT(places[0].Width() + 10, 640 / 2);  // two would not fit side by side
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(places[i].left, 100 * i);
        EXPECT_EQ(places[i].top, 480 - height);
    }
}

TEST_F(ProgressWindow, WindowsTileByTheirWholeFrameInsideTheWorkArea) {
    struct Case {
        const char* title;
        FrameMetrics frame;
        Rect work;
        int count;
    };
    const Case cases[] = {
        {"no frame", {0, 0, 0}, {0, 0, 1024, 728}, 4},
        {"thin border and caption", {4, 4, 20}, {0, 0, 1024, 728}, 4},
        {"thick caption", {1, 1, 40}, {0, 0, 1024, 728}, 4},
        {"a panel at the top of the screen", {3, 3, 24}, {0, 32, 1280, 800}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ui->frame = c.frame;
        ui->workArea = c.work;
        std::vector<Rect> places;
        for (int i = 0; i < c.count; ++i) {
            // Windows from earlier cases stay open, so nth counts every window opened so far in
            // the test, not just in this case.
            const Hwnd hwnd =
                Open(Start("/srv/a.pdf", 0, i, c.count), static_cast<int>(opened.size()) + 1);
            places.push_back(
                *driver->Inspect(hwnd, [](const Dialog& d) { return d.WindowRect(); }));
            const auto client =
                driver->Inspect(hwnd, [](const Dialog& d) { return d.ClientRect(); });
            // The window is its client area and the whole frame around it.
            EXPECT_EQ(places.back().Width(), client->Width() + 2 * c.frame.borderWidth);
            EXPECT_EQ(places.back().Height(),
                      client->Height() + 2 * c.frame.borderHeight + c.frame.captionHeight);
        }
        for (int i = 0; i < c.count; ++i) {
            const Rect& a = places[static_cast<std::size_t>(i)];
            EXPECT_GE(a.left, c.work.left) << i;
            EXPECT_LE(a.right, c.work.right) << i;
            EXPECT_LE(a.bottom, c.work.bottom) << i;
            EXPECT_GE(a.top, c.work.top) << i;
            for (int j = 0; j < i; ++j) {
                const Rect& b = places[static_cast<std::size_t>(j)];
                // Two rectangles are apart when one ends at or before the other starts on either
                // axis, so touching edges count as apart.
                const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
                                   b.bottom <= a.top;
                EXPECT_TRUE(apart) << i << " covers " << j;
            }
        }
        EXPECT_EQ(places[0].bottom, c.work.bottom) << "the first sits on the bottom edge";
    }
}

// The caption joins caption and label with " - ". The expected values show line breaks in the
// label turned into one space and other control bytes dropped, so even empty inputs give " - ".
TEST(ProgressCaption, NamesThePrinterOnOneLine) {
    struct Case {
        const char* caption;
        const char* label;
        const char* expected;
    };
    const Case cases[] = {
        {"Prindova - Printting...", "Acme LX500 (127.0.0.2)",
         "Prindova - Printting... - Acme LX500 (127.0.0.2)"},
        {"Prindova", "Acme MX100\n(lpd (Office))", "Prindova - Acme MX100 (lpd (Office))"},
        {"Prindova", "Acme\r\n\x1b[31mRed", "Prindova - Acme [31mRed"},
        {"", "", " - "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressCaption(c.caption, c.label), c.expected) << c.label;
}

TEST_F(ProgressWindow, AnimationTurnsThroughItsFrames) {
    const Hwnd hwnd = Open(Start("/srv/a.pdf"));
    const auto image = [&] {
        return Read<Picture>(hwnd, IDC_PROGRESS_IMAGE, [](const Picture& p) { return p.Image(); })
            .value_or(0);
    };
    EXPECT_EQ(image(), kSendFrameFirst);
    // Frames change on the window's timer; wait for the next one, whenever it comes.
    while (image() == kSendFrameFirst) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(image(), kSendFrameFirst + 1);
}

}  // namespace
}  // namespace pdv::test
