/*
 * Helpers that build network and local printer records, and a fixture that runs the printer
 * selection window on a modal thread of its own, with scripted answers for searching and for
 * search settings. SetUp fills `working`. A test then queues `results` or sets `settingsEdit`,
 * opens the window with `Open`, and drives it through the driver helpers. `End` clicks a button
 * and waits for the thread to finish. The callouts run on the dialog's thread, so every field they
 * touch is guarded by `mutex`. When the window is destroyed, `Kept` copies its chosen printers
 * into `chosen`.
 */
#pragma once

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/RunFixtures.h"
#include "ui/CSelectPrinterDlg.h"
#include "ui/FoundListSort.h"

namespace pdv::test {

// The same dotted text fills both the parsed `IpAddress` and `Port`. If parsing fails, the test
// gets a non-fatal failure naming the address, and the record is still returned.
inline DeviceInfo NetworkPrinter(const char* model, const char* address,
                                 int32_t status = kStatusReady, const char* location = "Floor 2") {
    DeviceInfo d{};
    d.ModelName = model;
    d.Location = location;
    d.KindPort = kKindNetwork;
    EXPECT_TRUE(ParseDottedAddress(address, d.IpAddress)) << address;
    d.Port = address;
    d.Status = status;
    return d;
}

// The record has no IP address, and its location and driver are fixed; it is told apart from
// network ones by `kKindLocalOther` and by carrying a queue name.
inline DeviceInfo LocalPrinter(const char* model, const char* port, const char* queue,
                               int32_t status = kStatusReady) {
    DeviceInfo d{};
    d.ModelName = model;
    d.Location = "Desk";
    d.KindPort = kKindLocalOther;
    d.Port = port;
    d.PrinterName = queue;
    d.DriverName = "Driver";
    d.Status = status;
    return d;
}

// A row as it reads: model, location, port, last column.
using RowTexts = std::vector<std::string>;

// The selection window on a thread of its own, on the headless backend, with stand-ins for the
// searching and search settings windows: each search answers the next scripted result (nothing
// is Cancel), and the settings window applies the scripted edit.
class SelectionTest : public RunWindowsTest {
  protected:
    void SetUp() override {
        RunWindowsTest::SetUp();
        // Resets what `FoundSort()` refers to back to its default, so each test starts from the
        // same found-list ordering.
        FoundSort() = {};
        working.LanguageFile = languageFile;
        working.TimeOut = 7;
        working.UseIpOption = 1;
        working.Addresses = {AddressRange{{10, 0, 0, 1}, {10, 0, 0, 20}, 1}};
        working.AddressTotal = 20;
        // Points at the fixture's own vector, which lives as long as `working`. Resizing it
        // afterwards gives two default profiles without invalidating the pointer.
        working.Models = &models;
        models.resize(2);
    }
    void TearDown() override {
        // The modal thread, and the dialog it owns, goes before the base fixture's teardown runs.
        modal.reset();
        RunWindowsTest::TearDown();
    }

    SelectionCallouts Callouts() {
        SelectionCallouts callouts;
        // Runs on the dialog's thread. It counts the call and records the request, then answers
        // with the front of the queue. An empty queue answers nullopt, and so does a queued
        // nullopt.
        callouts.search = [this](const SearchRequest& request,
                                 Dialog&) -> std::optional<SearchResult> {
            std::lock_guard lock(mutex);
            ++searches;
            lastRequest = request;
            if (results.empty()) return std::nullopt;
            std::optional<SearchResult> next = results.front();
            results.pop_front();
            return next;
        };
        // Records the language and the block as they arrived. With no scripted edit it returns
        // false and leaves the block untouched. Otherwise it overwrites the block and returns
        // `settingsOk`, so the block can change even while the call reports false.
        callouts.settings = [this](SearchSettingsEdit& block, const std::string& language,
                                   Dialog&) {
            std::lock_guard lock(mutex);
            settingsLanguage = language;
            settingsSeen = block;
            if (!settingsEdit) return false;
            block = *settingsEdit;
            return settingsOk;
        };
        return callouts;
    }

    // Opens the window on the working copy (with the stand-ins unless told otherwise); its
    // handle once it shows.
    Hwnd Open(std::optional<SelectionCallouts> callouts = std::nullopt) {
        // Cleared so that printers kept from an earlier window can't be read before this one ends.
        chosen.clear();
        modal = std::make_unique<ModalThread>([this, callouts]() -> std::unique_ptr<Dialog> {
            return std::make_unique<Kept>(working, callouts ? *callouts : Callouts(), profile.get(),
                                          chosen);
        });
        // If the window never appears, the test records a failure and gets 0 as the handle.
        const auto hwnd = driver->WaitForWindow("IDD_SELECT_PRINTER");
        EXPECT_TRUE(hwnd.has_value());
        return hwnd.value_or(0);
    }
    // Presses a button and waits for the window to end; its end code.
    DialogResult End(Hwnd hwnd, int button) {
        EXPECT_TRUE(driver->Click(hwnd, button));
        EXPECT_TRUE(modal->Wait());
        return modal->Result();
    }

    // Reads the list from inside `Inspect`, taking four columns per row whatever the list holds.
    std::vector<RowTexts> Rows(Hwnd hwnd, int list) {
        return *driver->Inspect(hwnd, [list](const Dialog& d) {
            std::vector<RowTexts> rows;
            const auto& view = *d.Get<ListView>(list);
            for (int i = 0; i < view.RowCount(); ++i) {
                RowTexts texts;
                for (int c = 0; c < 4; ++c) texts.push_back(view.ItemText(i, c));
                rows.push_back(texts);
            }
            return rows;
        });
    }
    // The model names of a list, top to bottom.
    std::vector<std::string> Models(Hwnd hwnd, int list) {
        std::vector<std::string> names;
        for (const RowTexts& row : Rows(hwnd, list)) names.push_back(row[0]);
        return names;
    }
    // The found rows of these models selected, then Add.
    void AddFound(Hwnd hwnd, const std::vector<std::string>& names) {
        std::vector<int> rows;
        const std::vector<std::string> shown = Models(hwnd, IDC_SELECT_LIST_FOUND);
        for (const std::string& name : names) {
            for (size_t i = 0; i < shown.size(); ++i)
                if (shown[i] == name) rows.push_back(static_cast<int>(i));
        }
        ASSERT_EQ(rows.size(), names.size());
        ASSERT_TRUE(driver->SelectRows(hwnd, IDC_SELECT_LIST_FOUND, rows));
        ASSERT_TRUE(driver->Click(hwnd, IDC_SELECT_ADD));
    }
    bool Enabled(Hwnd hwnd, int id) {
        return *driver->Inspect(hwnd,
                                [id](const Dialog& d) { return d.GetControl(id)->IsEnabled(); });
    }
    static std::vector<std::string> Names(const std::vector<DeviceInfo>& records) {
        std::vector<std::string> names;
        for (const DeviceInfo& r : records) names.emplace_back(r.ModelName.view());
        return names;
    }
    // Fills `Printers` from index 0 and leaves `PrinterNum` equal to the number given.
    void Configure(std::initializer_list<PrinterEntry> printers) {
        working.PrinterNum = 0;
        for (const PrinterEntry& p : printers) working.Printers[working.PrinterNum++] = p;
    }

    // Keeps the chosen printers when the window goes.
    class Kept : public CSelectPrinterDlg {
      public:
        Kept(PrintSettings& w, SelectionCallouts c, PersistentSettings* p,
             std::vector<PrinterEntry>& out)
            : CSelectPrinterDlg(w, std::move(c), p), out_(out) {}
        // Runs as the dialog is destroyed and writes into the fixture's `chosen` through the
        // stored reference, so the fixture must outlive the dialog.
        ~Kept() override { out_ = Chosen(); }

      private:
        std::vector<PrinterEntry>& out_;
    };

    std::vector<ModelProfile> models;
    PrintSettings working;
    std::mutex mutex;
    // Answers handed out front first, one per search.
    std::deque<std::optional<SearchResult>> results;
    int searches = 0;
    SearchRequest lastRequest;
    std::optional<SearchSettingsEdit> settingsEdit;
    bool settingsOk = true;
    SearchSettingsEdit settingsSeen;
    std::string settingsLanguage;
    std::vector<PrinterEntry> chosen;
    std::unique_ptr<ModalThread> modal;
};

}  // namespace pdv::test
