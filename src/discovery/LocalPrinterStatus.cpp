/*
 * Reads a local printer's status from the shared section its port monitor keeps, and turns it into
 * the program's status codes. ParseDeviceId takes the manufacturer, model and languages from the
 * device-ID text and copies five fields from the fixed-offset "VSTATUS:" block. A
 * LocalPrinterStatus first finds its queue through the spooler (Locate), which yields the section
 * name, the wake path and the monitor's account. It then reads once at construction, and Refresh
 * wakes the monitor and reads again. Read replaces every inherited DeviceIdFields member at once,
 * with zeros when reading or parsing fails, and Status maps the stored states to a status code.
 */
#include "discovery/LocalPrinterStatus.h"

#include "app/PrinterEntry.h"
#include "platform/spool/MonitorSection.h"
#include "platform/spool/MonitorWake.h"

namespace pdv {

namespace {

constexpr std::string_view kStatusKey = "VSTATUS:";
constexpr std::size_t kStatusBytes = 170;
constexpr std::size_t kNameChars = 32;
constexpr std::size_t kCommandChars = 256;

// The value after `key` in the device-ID text, up to the next ';' and at most `limit` bytes.
std::string_view ValueOf(std::string_view text, std::string_view key, std::size_t limit) {
    // Only the first occurrence of the key counts. With "MDL:ABC;" the result is "ABC"; a value
    // with no ';' within the limit is cut at limit bytes.
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return {};
    std::string_view value = text.substr(at + key.size(), limit);
    return value.substr(0, value.find(';'));
}

}  // namespace

bool ParseDeviceId(std::span<const uint8_t> section, DeviceIdFields& fields) {
    // Fields are reset first, so a false return leaves whatever was parsed before the failure
    // (names, languages) over zeros, never an older reading.
    fields = DeviceIdFields{};
    if (section.size() < 2) return false;
    // Example: bytes 0x01 0x2C give a stated length of 300, which counts the two length bytes, so
    // the text is bytes 2 to 299 when the section is that long.
    const std::size_t length = (std::size_t{section[0]} << 8) | section[1];
    // A length beyond the section is not believed: nothing past the section's end is read.
    const std::size_t end = length < section.size() ? length : section.size();
    // With fewer than three usable bytes the text is empty and every value lookup finds nothing.
    const std::string_view text =
        end > 2 ? std::string_view(reinterpret_cast<const char*>(section.data()) + 2, end - 2)
                : std::string_view();

    fields.Manufacturer = ValueOf(text, "MFG:", kNameChars);
    fields.Model = ValueOf(text, "MDL:", kNameChars);
    const std::string_view command = ValueOf(text, "CMD:", kCommandChars);
    if (command.find("PCL") != std::string_view::npos) fields.Languages |= kLangPcl;
    if (command.find("POSTSCRIPT") != std::string_view::npos) fields.Languages |= kLangPostScript;

    // The key is found in the text, but the block is addressed in the section, hence the 2 added
    // for the length bytes.
    const std::size_t at = text.find(kStatusKey);
    if (at == std::string_view::npos) return false;
    const std::size_t block = 2 + at + kStatusKey.size();  // offset in the section
    // Example: "VSTATUS:" at text offset 10 puts the block at section offset 20, so both the
    // stated length and the section size must be at least 190.
    if (length < block + kStatusBytes || section.size() < block + kStatusBytes) return false;
    const uint8_t* status = section.data() + block;
    fields.OptionByte = status[0];
    fields.HardwareByte = status[1];
    fields.StatusCode = static_cast<uint16_t>((status[43] << 8) | status[44]);
    fields.DeviceState = status[167];
    fields.PrinterState = status[168];
    return true;
}

LocalPrinterStatus::LocalPrinterStatus(std::string_view printerName) : PrinterName(printerName) {
    std::unique_ptr<PrintQueue> spooler = ConnectSpooler();
    Locate(*spooler);
    Read();
}

LocalPrinterStatus::LocalPrinterStatus(std::string_view printerName, PrintQueue& spooler)
    : PrinterName(printerName) {
    Locate(spooler);
    Read();
}

void LocalPrinterStatus::Locate(PrintQueue& spooler) {
    QueueInfo queue;
    if (!spooler.FindQueue(PrinterName.view(), queue)) return;
    MappingName = MonitorSectionName(queue.Monitor, queue.DeviceUri);
    if (!MappingName.empty()) wakePath_ = MonitorWakePath(queue.Monitor);
    monitorUser_ = queue.MonitorUser;
}

void LocalPrinterStatus::Read() {
    std::vector<uint8_t> section;
    DeviceIdFields fields;
    // ParseDeviceId runs only when ReadMonitorSection succeeded; Valid is 1 only when both did.
    Valid = ReadMonitorSection(MappingName, monitorUser_, section) && ParseDeviceId(section, fields)
                ? 1
                : 0;
    // Assigns every inherited field at once through the base subobject, so a failed reading leaves
    // zeros rather than values from an earlier one.
    static_cast<DeviceIdFields&>(*this) = Valid ? fields : DeviceIdFields{};
}

int LocalPrinterStatus::Refresh() {
    // When the monitor does not answer, nothing is read again and the fields and Valid of the last
    // reading stay.
    if (WakeMonitor(wakePath_, PrinterName.view(), monitorUser_)) Read();
    return Valid;
}

int32_t LocalPrinterStatus::Status() const {
    // The power-save code wins over whatever states the block holds.
    if (StatusCode == kStatusCodePowerSave) return kStatusPowerSave;
    // hrDeviceStatus: 1 unknown, 2 running, 3 warning, 4 testing, 5 down; 6 is read like 1.
    // hrPrinterStatus: 3 idle, 4 printing, 5 warmup.
    const bool busyOrIdle = PrinterState == 3 || PrinterState == 4 || PrinterState == 5;
    // Same mapping as PrinterMibClient::StandardStatusFrom. Example: DeviceState 3 with
    // PrinterState 3 (idle) gives kStatusWarning, with 4 kStatusReady; DeviceState 1 with
    // PrinterState 0 gives kStatusUnknown.
    switch (DeviceState) {
        case 2:
        case 4:
            return kStatusReady;
        case 5:
            return kStatusError;
        case 3:
            return PrinterState == 4 || PrinterState == 5 ? kStatusReady : kStatusWarning;
        case 1:
        case 6:
            return busyOrIdle ? kStatusReady : kStatusUnknown;
        default:
            return kStatusUnknown;
    }
}

}  // namespace pdv
