/*
 * Runs the main window on its own thread with fixed saved settings and gives tests helpers to
 * drive and inspect it through the headless driver. SetUp fills saved, models and files. Open then
 * starts a ModalThread whose dialog is a Kept built from those members, so a test changes saved or
 * files before calling Open. When Kept is destroyed it copies the window's working settings into
 * chosen, so a test can read what Print or Cancel left after End. The search callout hands out
 * queued results one per call, under a mutex because the dialog runs on another thread.
 */
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "delivery/CPrintOptionDlg.h"
#include "support/FileTypeRules.h"
#include "support/RunFixtures.h"
#include "ui/CMainDlg.h"
#include "ui/CSelectPrinterDlg.h"
#include "ui/FoundListSort.h"

namespace pdv::test {

using Texts = std::vector<std::string>;

// The main window on a thread of its own, on the headless backend: three network printers of a
// PDF model, one PDF file, and stand-ins for the searching window and the help.
class MainWindowTest : public RunWindowsTest {
  protected:
    void SetUp() override {
        RunWindowsTest::SetUp();
        // Clears the found-list sort state so an order set by one test does not carry into the
        // next.
        FoundSort() = {};
        ModelProfile pdf;
        pdf.MachineName = "Pdf Printer";
        pdf.FileTypes = {FullRule("PDF", {"pdf"}, "PDF", {}, 0, kTypePdf)};
        pdf.Papers = {Option("A4", "A4"), Option("Letter", "LETTER")};
        models = {pdf};
        saved.LanguageFile = languageFile;
        saved.Models = &models;
        saved.Copies = 1;
        saved.CopyMode = 0;
        saved.TimeOut = 5;
        for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
            AddPrinter(saved, Printer("Pdf Printer", address));
        // Only the first printer starts with a count, matching saved.Copies of 1 in tandem mode
        // (CopyMode 0).
        for (int i = 0; i < saved.PrinterNum; ++i) saved.Printers[i].PrnCopies = i == 0 ? 1 : 0;
        files = FileList{};
        files.Files[files.Count++] = dir.Write("a.pdf", "%PDF-1.4\n");
    }
    void TearDown() override {
        // Releases the window thread before the base fixture tears down, because its dialog refers
        // to members of this fixture.
        modal.reset();
        RunWindowsTest::TearDown();
    }

    static PrinterEntry Printer(const char* model, const char* address) {
        PrinterEntry p{};
        p.ModelName = model;
        p.Location = "Floor 2";
        p.KindPort = kKindNetwork;
        // A bad address shows up as a test failure, not just as an ignored return value.
        EXPECT_TRUE(ParseDottedAddress(address, p.IpAddress));
        p.Port = address;
        p.OutPut = 1;
        return p;
    }
    static void AddPrinter(PrintSettings& s, const PrinterEntry& p) {
        s.Printers[s.PrinterNum++] = p;
    }

    MainWindowCallouts Callouts() {
        MainWindowCallouts callouts;
        callouts.selection.search = [this](const SearchRequest&,
                                           Dialog&) -> std::optional<SearchResult> {
            std::lock_guard lock(mutex);
            // An empty queue means the search found nothing.
            if (results.empty()) return std::nullopt;
            std::optional<SearchResult> next = results.front();
            results.pop_front();
            return next;
        };
        callouts.help = [this] { ++helps; };
        return callouts;
    }

    Hwnd Open() {
        modal = std::make_unique<ModalThread>([this]() -> std::unique_ptr<Dialog> {
            // The dialog is built inside the thread's factory, so each Open sees the current
            // saved, files and models.
            return std::make_unique<Kept>(saved, files, models, Callouts(), profile.get(), chosen);
        });
        const auto hwnd = driver->WaitForWindow("IDD_PRINDOVA_DIALOG");
        EXPECT_TRUE(hwnd.has_value());
        // Returns 0 when the window never appears; the EXPECT above has already failed the test.
        return hwnd.value_or(0);
    }
    // Presses a button and waits for the window to end; its end code.
    DialogResult End(Hwnd hwnd, int button) {
        EXPECT_TRUE(driver->Click(hwnd, button));
        EXPECT_TRUE(modal->Wait());
        return modal->Result();
    }
    // The Copies column, top to bottom.
    std::vector<std::string> Copies(Hwnd hwnd) {
        return *driver->Inspect(hwnd, [](const Dialog& d) {
            std::vector<std::string> copies;
            const auto& list = *d.Get<ListView>(IDC_LIST_PRN_NAME);
            // Column 3 holds each row's copy count.
            for (int i = 0; i < list.RowCount(); ++i) copies.push_back(list.ItemText(i, 3));
            return copies;
        });
    }
    bool Enabled(Hwnd hwnd, int id) {
        return *driver->Inspect(hwnd,
                                [id](const Dialog& d) { return d.GetControl(id)->IsEnabled(); });
    }
    bool Visible(Hwnd hwnd, int id) {
        return *driver->Inspect(hwnd,
                                [id](const Dialog& d) { return d.GetControl(id)->IsVisible(); });
    }
    bool Checked(Hwnd hwnd, int id) {
        return *driver->Inspect(hwnd, [id](const Dialog& d) { return d.IsChecked(id); });
    }
    std::string Text(Hwnd hwnd, int id) { return driver->Text(hwnd, id); }
    // Sets the copies field as typing would: the old text selected and replaced.
    void TypeCopies(Hwnd hwnd, const std::string& text) {
        // Selecting all the text first makes the typed text replace it. An empty text is sent as a
        // single backspace, which deletes the selection and leaves the field empty.
        ASSERT_TRUE(PostWindowTask(
            hwnd, [](Dialog& d) { d.Get<Edit>(IDC_EBOX_NUM_COPIES)->SetSelection(0, -1); }));
        ASSERT_TRUE(driver->Type(hwnd, IDC_EBOX_NUM_COPIES, text.empty() ? "\b" : text));
    }
    // Typed into the copies cell of `row` through the in-place editor, then Enter.
    void EditCell(Hwnd hwnd, int row, const std::string& text) {
        ASSERT_TRUE(driver->SelectRows(hwnd, IDC_LIST_PRN_NAME, {row}));
        ASSERT_TRUE(driver->DoubleClick(hwnd, IDC_LIST_PRN_NAME, row));
        // Sync lets the double-click be handled so the editor exists before typing into it. The
        // leading backspace clears the count the editor opens with.
        ASSERT_TRUE(driver->Sync(hwnd));
        ASSERT_TRUE(driver->Type(hwnd, IDC_EDIT_CELL, "\b" + text));
        ASSERT_TRUE(driver->Key(hwnd, IDC_EDIT_CELL, vk::kReturn));
        ASSERT_TRUE(driver->Sync(hwnd));
    }
    bool Editing(Hwnd hwnd) {
        return *driver->Inspect(hwnd, [](const Dialog& d) {
            // The editor may not have been created yet, so a missing one counts as not editing.
            const Control* editor = d.GetControl(IDC_EDIT_CELL);
            return editor && editor->IsVisible();
        });
    }

    // Keeps the working copy when the window goes.
    class Kept : public CMainDlg {
      public:
        Kept(PrintSettings& s, FileList& f, const std::vector<ModelProfile>& m,
             MainWindowCallouts c, PersistentSettings* p, std::optional<PrintSettings>& out)
            : CMainDlg(s, f, m, std::move(c), p), out_(out) {}
        // Runs when the dialog is destroyed, whichever button or the close box ended it, so chosen
        // holds the last working settings.
        ~Kept() override { out_ = Working(); }

      private:
        // Refers to the fixture's chosen, which must outlive the dialog.
        std::optional<PrintSettings>& out_;
    };

    std::vector<ModelProfile> models;
    PrintSettings saved;
    FileList files{};
    std::mutex mutex;
    std::deque<std::optional<SearchResult>> results;
    // Atomic because the help callout runs on the window's thread while the test thread reads the
    // count.
    std::atomic<int> helps{0};
    std::optional<PrintSettings> chosen;
    std::unique_ptr<ModalThread> modal;
};

}  // namespace pdv::test
