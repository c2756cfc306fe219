/*
 * Installs a console backend that writes plain report lines to a temporary file, drives dialogs
 * through it, and compares the whole file against the expected text. Each test gets its own
 * backend, and the one that was installed before comes back afterwards. The tests show three
 * things: progress and list-row changes are reported only while the window is visible, and only
 * when the value changes; a window marked for a person ends at once with Cancel; and file dialogs
 * are cancelled.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "UiFixtures.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/console/ConsoleBackend.h"

namespace pdv::test {
namespace {

// A console backend writing its report lines to a temporary file, installed for one test.
class ConsoleReport : public ::testing::Test {
  protected:
    // InstallBackend hands back the backend it replaced, which TearDown puts back so later tests
    // see the environment unchanged.
    void SetUp() override {
        out_ = std::tmpfile();
        ASSERT_NE(out_, nullptr);
        previous_ = InstallBackend(std::make_unique<ConsoleBackend>(out_));
    }
    void TearDown() override {
        // The returned console backend is a temporary that is destroyed at the end of this
        // statement, before the file it writes to is closed on the next line.
        InstallBackend(std::move(previous_));
        std::fclose(out_);
    }
    // Flushing and rewinding reads everything written since SetUp, so each call returns the whole
    // report. fgets appends line pieces, so a line longer than the buffer still comes out whole.
    std::string Lines() {
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out_)) text += buffer;
        return text;
    }

    Watchdog watchdog_;
    Looper looper_;
    std::FILE* out_ = nullptr;
    std::unique_ptr<Backend> previous_;
};

DialogTemplate ProgressTemplate() {
    DialogTemplate t;
    t.name = "IDD_PROGRESS";
    t.caption = "Printing";
    t.cx = 200;
    t.cy = 100;
    t.controls = {{1054, ControlKind::ProgressBar, "", {10, 10, 150, 12}},
                  {1082, ControlKind::ListView, "", {10, 30, 180, 60}}};
    return t;
}

TEST_F(ConsoleReport, ProgressAndRowsOfVisibleWindowsOneLineEach) {
    Dialog dialog(ProgressTemplate());
    ASSERT_TRUE(dialog.Create());
    auto& bar = *dialog.Get<ProgressBar>(1054);
    auto& list = *dialog.Get<ListView>(1082);
    list.InsertColumn(0, "Model", 100);
    list.InsertColumn(1, "Status", 100);
    bar.SetPosition(30);  // hidden: nothing yet
    list.InsertRow(0, {"Model A", "Sent"});
    // The tab in the title comes out as a space in the report, because the report uses tabs to
    // separate its fields.
    dialog.SetTitle("Printing\tnow");
    dialog.ShowWindow(true);  // reports what stands
    // Once the bar is shown, 30 was already reported, so this call adds no line; the repeated 55
    // below likewise gives only one line.
    bar.SetPosition(30);
    bar.SetPosition(55);
    bar.SetPosition(55);
    list.InsertRow(1, {"Model B", "Not\tsupported"});
    list.SetItemText(0, 1, "Cancelled");
    list.SetTextColour(0, 0xFF0000);  // colours are no event here
    dialog.ShowWindow(false);
    // The window is hidden again, so 100 never reaches the report.
    bar.SetPosition(100);
    // Each line reads: kind, title, then either the position or the row index followed by its
    // cells.
    EXPECT_EQ(Lines(),
              "progress\tPrinting now\t30\n"
              "row\tPrinting now\t0\tModel A\tSent\n"
              "progress\tPrinting now\t55\n"
              "row\tPrinting now\t1\tModel B\tNot supported\n"
              "row\tPrinting now\t0\tModel A\tCancelled\n");
}

TEST_F(ConsoleReport, AWindowThatOnlyAPersonCouldEndEndsAtOnce) {
    // Style 0 is the control case: without kNeedsPerson the dialog runs until its timer fires and
    // ends it with Ok.
    for (const unsigned style : {wstyle::kNeedsPerson, 0u}) {
        SCOPED_TRACE(style);
        DialogTemplate t = ProgressTemplate();
        t.style |= style;
        Probe dialog(t);
        // Without the style the window waits: a timer ends it here, to keep the test finite.
        dialog.onInit = [](Probe& d) { d.SetTimer(1, std::chrono::milliseconds(10)); };
        dialog.onMessage = [](Probe& d, Message& m) {
            if (m.msg == WM_TIMER) d.EndDialog(DialogResult::Ok);
        };
        // With kNeedsPerson set, DoModal returns Cancel without waiting for the timer.
        EXPECT_EQ(dialog.DoModal(), style ? DialogResult::Cancel : DialogResult::Ok);
    }
}

// Under the console backend, no one can pick a file, so DoModal gives Cancel.
TEST_F(ConsoleReport, FileDialogsAreCancelled) {
    FileDialog dialog({"Open", "All|*|", 1, "", true, 4096});
    EXPECT_EQ(dialog.DoModal(), DialogResult::Cancel);
}

}  // namespace
}  // namespace pdv::test
