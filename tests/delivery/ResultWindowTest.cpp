/*
 * Drives the result window on its own CResultThread and checks it through the fixture's driver.
 * Records posted as WM_RESULT_RECORD become list rows, and their file, status text and colour are
 * read back only after a Sync, because posting is asynchronous. Column clicks sort the rows. The
 * window refuses to close until WM_RESULT_RUN_ENDED arrives, and that message's wparam decides
 * whether it then closes by itself. Closing saves the window's place and column widths, and the
 * auto-close setting when the check box changed; the next Open or a fresh SettingsStore reads
 * these back.
 */
#include <string>
#include <tuple>

#include "delivery/CResultDlg.h"
#include "delivery/CResultThread.h"
#include "support/RunFixtures.h"

namespace pdv::test {
namespace {

// Location is the same for every record. The limit feeds only the too-large status, so a limit of
// 64 shows as "File larger than 64 MB".
ResultRecord Record(const char* model, const char* address, const char* path, uint16_t code,
                    uint16_t limit = 0) {
    ResultRecord r{};
    r.ModelName = model;
    r.Location = "Floor 2";
    r.Address = address;
    r.Path = path;
    r.Code = code;
    r.SizeLimit = limit;
    return r;
}

class ResultWindow : public RunWindowsTest {
  protected:
    // A window still open ends with its thread.
    void TearDown() override {
        // Quit is posted before the thread object goes, so a window a test left open does not keep
        // its loop running; the base class tears down last.
        if (thread) thread->PostQuit(0);
        thread.reset();
        RunWindowsTest::TearDown();
    }
    Hwnd Open(int32_t autoClose = 0) {
        // The first argument is the check box's state at opening: the check-box test passes the
        // same value it stores in live.
        thread = std::make_unique<CResultThread>(autoClose, languageFile, live, profile.get());
        EXPECT_TRUE(thread->Start());
        while (thread->Window() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return thread->Window();
    }
    void Post(Hwnd hwnd, const ResultRecord& record) {
        // The record travels as a payload copy and the window handles it later, which is why tests
        // Sync before reading rows.
        ASSERT_TRUE(Looper::Post(hwnd, WM_RESULT_RECORD, 0, 0, MakePayload<ResultRecord>(record)));
    }
    // Each row's file name, status and colour, top to bottom.
    std::vector<std::tuple<std::string, std::string, uint32_t>> Rows(Hwnd hwnd) {
        // Inspect's result is dereferenced at once. Columns 3 and 4 are the file name and the
        // status, as the expectations below show.
        return *driver->Inspect(hwnd, [](const Dialog& d) {
            std::vector<std::tuple<std::string, std::string, uint32_t>> rows;
            const auto& list = *d.Get<ListView>(IDC_RESULT_LIST);
            for (int i = 0; i < list.RowCount(); ++i)
                rows.emplace_back(list.ItemText(i, 3), list.ItemText(i, 4), list.TextColour(i));
            return rows;
        });
    }
    // The row's colour as its item data carries it, which the list draws by.
    std::vector<uint32_t> DataColours(Hwnd hwnd) {
        return *driver->Inspect(hwnd, [](const Dialog& d) {
            std::vector<uint32_t> colours;
            const auto& list = *d.Get<ListView>(IDC_RESULT_LIST);
            for (int i = 0; i < list.RowCount(); ++i)
                colours.push_back(static_cast<uint32_t>(list.ItemData(i) & 0xFFFFFF));
            return colours;
        });
    }

    std::unique_ptr<CResultThread> thread;
};

using Row = std::tuple<std::string, std::string, uint32_t>;

TEST_F(ResultWindow, RowsInArrivalOrderWithStatusTextsAndColours) {
    const Hwnd hwnd = Open();
    Post(hwnd, Record("Acme LX500", "127.0.0.2", "/srv/a.pdf", kResultSent));
    Post(hwnd, Record("Acme MX100", "127.0.0.3", "/srv/a.pdf", kResultCancelled));
    Post(hwnd, Record("Acme LX500", "127.0.0.2", "/srv/big.prn", kResultTooLarge, 64));
    Post(hwnd, Record("Acme MX100", "127.0.0.3", "/srv/x.doc", kResultNotSupported));
    Post(hwnd, Record("Acme MX100", "127.0.0.3", "/srv/y.pdf", kResultNeedsHardDisk));
    Post(hwnd, Record("Acme MX100", "127.0.0.3", "/srv/z.pdf", kResultOpenError));
    // Code 9 has no status of its own and falls back to "Send error".
    Post(hwnd, Record("Acme MX100", "127.0.0.3", "/srv/w.pdf", 9));
    ASSERT_TRUE(driver->Sync(hwnd));
    // Rows keep arrival order, and each path shows only its final name, so both /srv/a.pdf records
    // read "a.pdf".
    const std::vector<Row> expected = {
        {"a.pdf", "Sent", kColourSent},
        {"a.pdf", "Cancelled", kColourCancelled},
        {"big.prn", "File larger than 64 MB", kColourFailed},
        {"x.doc", "File type not supported", kColourFailed},
        {"y.pdf", "Needs a printer with a hard disk", kColourFailed},
        {"z.pdf", "The file could not be read", kColourFailed},
        {"w.pdf", "Send error", kColourFailed},
    };
    EXPECT_EQ(Rows(hwnd), expected);
    EXPECT_EQ(DataColours(hwnd),
              (std::vector<uint32_t>{0, 0xFF0000, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Row index 1 is the second posted record, the MX100 one; its model, location and address fill
    // columns 0 to 2.
    const auto firstRow = driver->Inspect(hwnd, [](const Dialog& d) {
        const auto& list = *d.Get<ListView>(IDC_RESULT_LIST);
        return std::vector<std::string>{list.ItemText(1, 0), list.ItemText(1, 1),
                                        list.ItemText(1, 2)};
    });
    EXPECT_EQ(*firstRow, (std::vector<std::string>{"Acme MX100", "Floor 2", "127.0.0.3"}));
}

TEST_F(ResultWindow, SortsByAColumnAndReversesOnTheSecondClick) {
    const Hwnd hwnd = Open();
    Post(hwnd, Record("B", "127.0.0.2", "/srv/b/one.pdf", kResultSent));
    Post(hwnd, Record("A", "127.0.0.3", "/srv/a/two.pdf", kResultCancelled));
    Post(hwnd, Record("C", "127.0.0.4", "/srv/c/three.pdf", kResultOpenError));
    // Column 4 sorts by status text: "Cancelled" comes before "Sent", which comes before "The file
    // could not be read".
    ASSERT_TRUE(driver->ClickColumn(hwnd, IDC_RESULT_LIST, 4));
    const std::vector<Row> ascending = {{"two.pdf", "Cancelled", kColourCancelled},
                                        {"one.pdf", "Sent", kColourSent},
                                        {"three.pdf", "The file could not be read", kColourFailed}};
    EXPECT_EQ(Rows(hwnd), ascending);
    // Colours travel with their rows, in the item data too.
    EXPECT_EQ(DataColours(hwnd),
              (std::vector<uint32_t>{kColourCancelled, kColourSent, kColourFailed}));
    // A second click on the same column reverses the order.
    ASSERT_TRUE(driver->ClickColumn(hwnd, IDC_RESULT_LIST, 4));
    EXPECT_EQ(Rows(hwnd), std::vector<Row>(ascending.rbegin(), ascending.rend()));
    // The file column sorts by the whole path (folders a, b, c), not the final name.
    ASSERT_TRUE(driver->ClickColumn(hwnd, IDC_RESULT_LIST, 3));
    // By final name the order would be one, three, two. By path (/srv/a/two.pdf, /srv/b/one.pdf,
    // /srv/c/three.pdf) it is two, one, three, ascending on a column's first click.
    const auto names = Rows(hwnd);
    EXPECT_EQ(std::get<0>(names[0]), "two.pdf");
    EXPECT_EQ(std::get<0>(names[1]), "one.pdf");
    EXPECT_EQ(std::get<0>(names[2]), "three.pdf");
}

TEST_F(ResultWindow, StaysUntilTheRunEndsThenClosesAsTold) {
    struct Case {
        const char* title;
        WParam autoCloseTime;
        bool closesByItself;
    };
    // autoCloseTime is sent as the wparam of WM_RESULT_RUN_ENDED: 0 leaves the window open, 1 lets
    // it close by itself.
    const Case cases[] = {{"AutoCloseTime 0: stays", 0, false}, {"AutoCloseTime 1", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const Hwnd hwnd = Open();
        driver->Close(hwnd);
        ASSERT_TRUE(driver->Sync(hwnd));  // the run is not over: the close box does nothing
        EXPECT_FALSE(*driver->Inspect(
            hwnd, [](const Dialog& d) { return d.GetControl(IDC_RESULT_CLOSE)->IsEnabled(); }));
        // Ending the run enables both the Close button and the system close box.
        ASSERT_TRUE(Looper::Post(hwnd, WM_RESULT_RUN_ENDED, c.autoCloseTime));
        EXPECT_TRUE(*driver->Inspect(hwnd, [](const Dialog& d) {
            return d.GetControl(IDC_RESULT_CLOSE)->IsEnabled() && d.IsSystemCloseEnabled();
        }));
        if (c.closesByItself) {
            EXPECT_TRUE(driver->WaitForClose(hwnd));
        } else {
            // Waits 1.5 s on the thread and expects it still running, then closes the window by
            // hand.
            EXPECT_EQ(WaitFor(*thread, std::chrono::milliseconds(1500)), WaitResult::TimedOut);
            ASSERT_TRUE(driver->Click(hwnd, IDC_RESULT_CLOSE));
            EXPECT_TRUE(driver->WaitForClose(hwnd));
        }
        // Resetting ends this case's thread before the next case opens a new window.
        thread.reset();
    }
}

TEST_F(ResultWindow, KeepsItsPlaceAndColumnWidthsAndFallsBackWhenTooLarge) {
    Hwnd hwnd = Open();
    const Rect initial = *driver->Inspect(hwnd, [](const Dialog& d) { return d.WindowRect(); });
    ASSERT_TRUE(driver->Inspect(hwnd, [](const Dialog& d) {
        // What a person would do: drag a column wider and move the window.
        auto& dialog = const_cast<Dialog&>(d);
        dialog.Get<ListView>(IDC_RESULT_LIST)->SetColumnWidth(1, 123);
        dialog.Get<ListView>(IDC_RESULT_LIST)->SetColumnWidth(4, 321);
        dialog.MoveWindow({40, 30, 40 + 700, 30 + 400});
        return true;
    }));
    // The Close button is disabled until the run has ended, so the end is posted first.
    Looper::Post(hwnd, WM_RESULT_RUN_ENDED, 0);
    ASSERT_TRUE(driver->Click(hwnd, IDC_RESULT_CLOSE));
    thread.reset();
    const std::string section(kResultSettingsSection);
    // ColumnWidth1 keeps the dragged 123, while ColumnWidth4 reads -1 even though 321 was dragged.
    EXPECT_EQ(Saved(section, "ColumnWidth1"), 123);
    EXPECT_EQ(Saved(section, "ColumnWidth4"), -1);  // the Status column is never kept
    // The place is saved as left, top, width and height, not as right and bottom.
    EXPECT_EQ(std::tuple(Saved(section, "MainLeft"), Saved(section, "MainTop"),
                         Saved(section, "MainWidth"), Saved(section, "MainHeight")),
              std::tuple(40, 30, 700, 400));

    // Next run: the saved place, the saved widths; the Status column at its default.
    store->Reload();
    // Reopening after Reload reads what the previous close wrote.
    hwnd = Open();
    const auto reopened = *driver->Inspect(hwnd, [](const Dialog& d) {
        const auto& list = *d.Get<ListView>(IDC_RESULT_LIST);
        return std::tuple(d.WindowRect(), list.ColumnWidth(1), list.ColumnWidth(4));
    });
    // The saved 40, 30, 700, 400 become the rectangle 40, 30, 740, 430, and the dragged status
    // width of 321 is back to 150.
    EXPECT_EQ(reopened, std::tuple(Rect{40, 30, 740, 430}, 123, 150));
    // The list followed the larger window: its distance to the right edge stayed.
    const auto listRight = *driver->Inspect(hwnd, [](const Dialog& d) {
        // Measures the gap from the list's right edge to the client area's right edge, here at 700
        // wide and again below at the default width.
        return d.ClientRect().right - d.Get<ListView>(IDC_RESULT_LIST)->Place().right;
    });
    Looper::Post(hwnd, WM_RESULT_RUN_ENDED, 0);
    ASSERT_TRUE(driver->Click(hwnd, IDC_RESULT_CLOSE));
    thread.reset();

    // A saved width larger than the screen: the default size at the saved place.
    store->Reload();
    // A width of 5000 cannot fit, so the window keeps the saved left and top but takes its size
    // from the first, default opening.
    store->SetNumber("PDV\\Settings\\ResultDlg", "MainWidth", 5000);
    ASSERT_TRUE(store->Commit());
    hwnd = Open();
    const Rect placed = *driver->Inspect(hwnd, [](const Dialog& d) { return d.WindowRect(); });
    EXPECT_EQ(placed, (Rect{40, 30, 40 + initial.Width(), 30 + initial.Height()}));
    const auto listRightDefault = *driver->Inspect(hwnd, [](const Dialog& d) {
        return d.ClientRect().right - d.Get<ListView>(IDC_RESULT_LIST)->Place().right;
    });
    // The gap matches the one at 700 wide, so the list's right edge followed the window's at both
    // sizes.
    EXPECT_EQ(listRight, listRightDefault);
    Looper::Post(hwnd, WM_RESULT_RUN_ENDED, 0);
    ASSERT_TRUE(driver->Click(hwnd, IDC_RESULT_CLOSE));
}

TEST_F(ResultWindow, CheckBoxSetsTheLiveFlagAtOnceAndIsSavedWhenChanged) {
    struct Case {
        const char* title;
        int32_t atOpen;
        int clicks;
        const char* saved;  // nullptr: nothing written
    };
    const Case cases[] = {
        {"off to on", 0, 1, "TRUE"},
        {"on to off", 1, 1, "FALSE"},
        {"back where it was", 1, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts with no settings file, so nothing saved by an earlier case can satisfy
        // it.
        std::filesystem::remove(dir / "PDV.conf");
        store->Reload();
        // live starts at the same value the window is opened with.
        live = c.atOpen;
        const Hwnd hwnd = Open(c.atOpen);
        for (int i = 0; i < c.clicks; ++i) {
            ASSERT_TRUE(driver->Click(hwnd, IDC_RESULT_AUTOCLOSE));
            // Each click flips live at once, before the window closes: opening at 1 and clicking
            // twice gives 0, then 1.
            EXPECT_EQ(live.load(), (c.atOpen + i + 1) % 2);
        }
        Looper::Post(hwnd, WM_RESULT_RUN_ENDED, 0);
        ASSERT_TRUE(driver->Click(hwnd, IDC_RESULT_CLOSE));
        thread.reset();
        // A fresh store reads the file as it was written to disk.
        SettingsStore reread(dir / "PDV.conf");
        const auto saved = reread.GetText("PDV", "ProgressAutoClose");
        if (c.saved) {
            EXPECT_EQ(saved, std::optional<std::string>(c.saved));
        } else {
            // Clicking back to the opening state writes no key at all.
            EXPECT_FALSE(saved.has_value());
        }
    }
}

}  // namespace
}  // namespace pdv::test
