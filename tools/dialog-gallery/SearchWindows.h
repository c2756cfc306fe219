#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "discovery/CSearchSettingDlg.h"
#include "discovery/CSearchingDlg.h"
#include "ui/CSelectPrinterDlg.h"
#include "ui/SelectionCallouts.h"

namespace pdv::gallery {

// A window of the program that tells, once it is set up, its handle, as the gallery's own dialog
// does, so that scripts and dumps can reach it.
template <class Window>
class Announced : public Window {
  public:
    template <class... Args>
    explicit Announced(std::function<void(Hwnd)> opened, Args&&... args)
        : Window(std::forward<Args>(args)...), opened_(std::move(opened)) {}

  protected:
    bool OnInitDialog() override {
        const bool focus = Window::OnInitDialog();
        if (opened_) opened_(this->GetHwnd());
        return focus;
    }

  private:
    std::function<void(Hwnd)> opened_;
};

// A printer as a search finds it, for the windows' sample contents: model, location, and the
// address 192.168.1.`last`, shown only (the samples send nothing).
DeviceInfo SamplePrinter(const char* model, const char* location, std::uint8_t last);

// The searching and search settings windows a printer selection opens, on the sample search: it
// sends nothing, lets the request's time-out pass and reports three sample printers.
SelectionCallouts SampleSelectionCallouts();

// The search windows with sample contents: what they need lives here as long as they do, and
// what they leave is written out when they have closed.
class SearchSamples {
  public:
    explicit SearchSamples(std::string languageFile);

    // The searching window on a search that sends nothing: it reports three printers after the
    // request's time-out, or nothing once aborted.
    std::unique_ptr<Dialog> Searching(std::function<void(Hwnd)> opened);
    // The search settings window on a sample list of a range and an address.
    std::unique_ptr<Dialog> Settings(std::function<void(Hwnd)> opened);
    // The printer selection window with one printer chosen; it opens the two windows above.
    std::unique_ptr<Dialog> Selection(std::function<void(Hwnd)> opened);

    // Once the window ended (before it goes): its result, and the list found or the settings
    // stored.
    void Report(const Dialog& window, DialogResult result, std::ostream& out) const;

  private:
    SearchRequest request_;
    SearchSettingsEdit block_;
    PrintSettings working_;
};

}  // namespace pdv::gallery
