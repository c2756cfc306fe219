/*
 * Sample search support for the gallery's windows. SamplePrinter builds a found printer.
 * SampleSearch stands in for the network search: it polls an abort flag until the time-out passes,
 * then reports three fixed printers. SearchSamples keeps the request, the settings block and a
 * working copy as members, so they last as long as the windows built on them. After a window
 * closes, Report writes out what that window left in them.
 */
#include "SearchWindows.h"

#include <chrono>
#include <thread>

namespace pdv::gallery {

DeviceInfo SamplePrinter(const char* model, const char* location, std::uint8_t last) {
    DeviceInfo device{};
    device.ModelName = model;
    device.Location = location;
    device.IpAddress[0] = 192;
    device.IpAddress[1] = 168;
    device.IpAddress[2] = 1;
    device.IpAddress[3] = last;
    device.Port = "192.168.1." + std::to_string(last);
    return device;
}

namespace {

// Nothing goes on the network: the search only lets its time-out pass.
std::optional<SearchResult> SampleSearch(const SearchRequest& request,
                                         const std::atomic<int32_t>& abort,
                                         const std::function<void()>& broadcastOver) {
    // A TimeOut of zero makes `end` equal to now, so the loop is skipped and the printers come
    // back at once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(request.TimeOut);
    while (std::chrono::steady_clock::now() < end) {
        // The flag is checked every 20 ms, so an abort ends the search within about that long. It
        // returns no list at all, and broadcastOver is never called in that case.
        if (abort.load() == 1) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    broadcastOver();
    // Two entries share a model at different addresses. The second and third entries get the
    // power-save and warning statuses, while the first keeps the status SamplePrinter left.
    SearchResult found{SamplePrinter("Acme LX500", "Front desk", 20),
                       SamplePrinter("Acme MX100", "Mail room", 31),
                       SamplePrinter("Acme LX500", "Office 2", 12)};
    found[1].Status = kStatusPowerSave;
    found[2].Status = kStatusWarning;
    return found;
}

// A single address leaves EndAddress zeroed and UseEndAddress at 0. The end is copied only for
// ranges.
AddressRange Entry(std::array<std::uint8_t, 4> start, std::array<std::uint8_t, 4> end, bool range) {
    AddressRange entry{};
    std::copy(start.begin(), start.end(), entry.StartAddress);
    if (range) std::copy(end.begin(), end.end(), entry.EndAddress);
    entry.UseEndAddress = range ? 1 : 0;
    return entry;
}

}  // namespace

SelectionCallouts SampleSelectionCallouts() {
    return SearchWindowCallouts(SampleSearch);
}

SearchSamples::SearchSamples(std::string languageFile) {
    request_.TimeOut = 5;
    request_.LanguageFile = languageFile;
    block_.TimeOut = 5;
    block_.UseIpOption = 1;
    // The range crosses the third byte, from .1.250 to .2.4. AddressTotal is computed from this
    // list by AddressCount, so it follows any change to the entries.
    block_.Addresses = {Entry({192, 168, 1, 250}, {192, 168, 2, 4}, true),
                        Entry({10, 1, 2, 3}, {}, false)};
    block_.AddressTotal = static_cast<uint16_t>(AddressCount(block_.Addresses));
    working_.TimeOut = 2;
    working_.LanguageFile = languageFile;
    working_.PrinterNum = 1;
    working_.Printers[0] = SamplePrinter("Acme RV230", "Reception", 40);
    // Marking the only printer for output makes it the one already chosen.
    working_.Printers[0].OutPut = 1;
}

std::unique_ptr<Dialog> SearchSamples::Searching(std::function<void(Hwnd)> opened) {
    return std::make_unique<Announced<CSearchingDlg>>(std::move(opened), request_,
                                                      SearchFunction(SampleSearch));
}

std::unique_ptr<Dialog> SearchSamples::Settings(std::function<void(Hwnd)> opened) {
    return std::make_unique<Announced<CSearchSettingDlg>>(
        std::move(opened), block_, std::string(request_.LanguageFile.view()));
}

std::unique_ptr<Dialog> SearchSamples::Selection(std::function<void(Hwnd)> opened) {
    return std::make_unique<Announced<CSelectPrinterDlg>>(std::move(opened), working_,
                                                          SampleSelectionCallouts(), nullptr);
}

void SearchSamples::Report(const Dialog& window, DialogResult result, std::ostream& out) const {
    out << "result\t" << (result == DialogResult::Ok ? "OK" : "Cancel") << "\n";
    // For any result but Ok, only the result line is written.
    if (result != DialogResult::Ok) return;
    // The window's type picks the report. Any window that is neither selection nor searching is
    // taken to be the settings window, and `block_` is written.
    if (const auto* selection = dynamic_cast<const CSelectPrinterDlg*>(&window)) {
        for (const PrinterEntry& printer : selection->Chosen())
            out << "chosen\t" << printer.ModelName.view() << "\t" << printer.Port.view() << "\n";
        return;
    }
    if (const auto* searching = dynamic_cast<const CSearchingDlg*>(&window)) {
        for (const DeviceInfo& device : searching->Result)
            out << "found\t" << device.ModelName.view() << "\t" << device.Port.view() << "\n";
        return;
    }
    out << "use-ip\t" << block_.UseIpOption << "\n"
        << "time-out\t" << block_.TimeOut << "\n"
        << "total\t" << block_.AddressTotal << "\n";
    for (const AddressRange& entry : block_.Addresses)
        out << "address\t" << AddressRowText(entry) << "\n";
}

}  // namespace pdv::gallery
