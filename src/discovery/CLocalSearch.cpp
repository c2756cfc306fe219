/*
 * Finds the local printers of supported models among the spooler's queues. ListSpoolerPrinters
 * turns each queue into a candidate, and SearchLocalPrinters keeps those on a port some model
 * lists whose monitor names a model exactly, then adds status and equipment. CLocalSearch runs
 * this in its thread's start-up step on its own spooler connection. It stores Results and
 * ResultCount before it sets DoneEvent, so a waiter that sees the event can read both.
 */
#include "discovery/CLocalSearch.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "discovery/LocalPrinterStatus.h"
#include "discovery/NetworkSearch.h"

namespace pdv {

namespace {

static_assert(decltype(PrinterEntry::Port)::capacity() - 1 == kMaxPortChars);

constexpr uint8_t kHardDiskBit = 0x10;
constexpr uint8_t kOptionByteFlag = 0x02;
constexpr uint16_t kLocalOptionFlags = 0x03;
constexpr uint16_t kOptionFlagFromByte = 0x08;

// Case-insensitive: each port character is lowered before it meets the lower-case pattern, so
// "USB001" and "x/usb/1" both count as USB.
bool NamesUsb(std::string_view port) {
    constexpr std::string_view kUsb = "usb";
    return std::search(port.begin(), port.end(), kUsb.begin(), kUsb.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != port.end();
}

// An empty prefix never matches, so a model listing only empty prefixes admits no port; with no
// models nothing qualifies.
bool PortQualifies(std::string_view port, std::span<const ModelProfile> models) {
    for (const auto& model : models) {
        for (const auto& prefix : model.Ports) {
            if (!prefix.empty() && port.starts_with(prefix.view())) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<DeviceInfo> ListSpoolerPrinters(PrintQueue& spooler) {
    std::vector<QueueInfo> queues;
    std::vector<DeviceInfo> printers;
    if (!spooler.ListQueues(queues)) return printers;
    for (const auto& queue : queues) {
        DeviceInfo info{};
        info.PrinterName = queue.Name;
        info.Location = queue.Location;
        info.Port = queue.DeviceUri;
        info.DriverName = queue.MakeAndModel;
        info.KindPort = NamesUsb(queue.DeviceUri) ? kKindLocalUsb : kKindLocalOther;
        printers.push_back(info);
    }
    return printers;
}

std::vector<DeviceInfo> SearchLocalPrinters(PrintQueue& spooler,
                                            std::span<const ModelProfile> models) {
    std::vector<DeviceInfo> found;
    for (DeviceInfo& candidate : ListSpoolerPrinters(spooler)) {
        if (!PortQualifies(candidate.Port.view(), models)) continue;
        LocalPrinterStatus status(candidate.PrinterName.view(), spooler);
        // A status not valid on construction gets one refresh; a queue whose status still cannot
        // be read is left out.
        if (!status.Valid && !status.Refresh()) continue;

        // Manufacturer "Maker" and model "M1" give "Maker M1", which must equal a table name
        // exactly to count.
        std::string modelName(status.Manufacturer.view());
        modelName += ' ';
        modelName += status.Model.view();
        const int index = FindModelExactly(models, modelName);
        if (index < 0) continue;
        candidate.ModelName = modelName;
        candidate.ModelIndex = static_cast<uint16_t>(index);
        candidate.HardDisk = (status.HardwareByte & kHardDiskBit) ? 1 : 0;
        candidate.OptionFlags = kLocalOptionFlags;
        if (status.OptionByte & kOptionByteFlag) candidate.OptionFlags |= kOptionFlagFromByte;
        candidate.Status = status.Status();
        found.push_back(candidate);
    }
    return found;
}

CLocalSearch::~CLocalSearch() {
    PostQuit(0);
    WaitFor(*this);
}

bool CLocalSearch::InitInstance() {
    // A spooler connection belongs to one thread: this search makes its own.
    std::unique_ptr<PrintQueue> spooler = ConnectSpooler();
    Results = SearchLocalPrinters(*spooler, models_);
    ResultCount = static_cast<int32_t>(Results.size());
    DoneEvent.Set();
    return true;
}

}  // namespace pdv
