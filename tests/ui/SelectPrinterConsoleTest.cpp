// On the console nobody can choose: the selection window writes what it shows and cancels.

#include <gtest/gtest.h>

#include "support/ConsoleCapture.h"
#include "support/Watchdog.h"
#include "ui/CSelectPrinterDlg.h"
#include "ui/SelectionFixture.h"

namespace pdv::test {
namespace {

TEST(SelectionOnTheConsole, ListsWhatItFoundAndCancels) {
    Watchdog watchdog;
    Looper looper;
    ConsoleCapture console;

    PrintSettings working;
    const std::string languageFile = std::string(PDV_SOURCE_DIR) + "/dist/English.ini";
    working.LanguageFile = languageFile;
    working.PrinterNum = 1;
    working.Printers[0] = NetworkPrinter("Acme LX500", "10.0.0.5");
    int searches = 0;
    SelectionCallouts callouts;
    callouts.search = [&](const SearchRequest&, Dialog&) -> std::optional<SearchResult> {
        ++searches;
        return SearchResult{NetworkPrinter("Acme MX100", "10.0.0.2", kStatusError),
                            NetworkPrinter("Acme LX500", "10.0.0.5")};
    };
    std::optional<DialogResult> end;
    {
        // The inner scope ends the window before the capture is restored, so everything the window
        // writes lands in the capture.
        CSelectPrinterDlg window(working, callouts, nullptr);
        end = window.DoModal();
    }
    console.Restore();
    EXPECT_EQ(end, DialogResult::Cancel);
    // With no cache, the opening runs exactly one search.
    EXPECT_EQ(searches, 1);
    const std::string lines = console.Output();
    EXPECT_NE(lines.find("row\tPrindova - Select Printers\t0\tAcme LX500\tFloor 2\t10.0.0.5\t1\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(
        lines.find("row\tPrindova - Select Printers\t0\tAcme MX100\tFloor 2\t10.0.0.2\tError\n"),
        std::string::npos)
        << lines;
    // Cancel keeps the search's printers for a later window of the run.
    ASSERT_TRUE(working.FoundPrinters.has_value());
    // Only the Acme MX100 stays cached, because the LX500 at the configured address is left out of
    // the kept result.
    EXPECT_EQ(working.FoundPrinters->size(), 1u);
}

}  // namespace
}  // namespace pdv::test
