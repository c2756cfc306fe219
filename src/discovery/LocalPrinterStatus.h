#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/FixedString.h"
#include "platform/spool/PrintQueue.h"

namespace pdv {

// Language bits of the device ID's "CMD:" value.
enum : int32_t { kLangPcl = 1, kLangPostScript = 2 };

// Status codes of the status block that the program reads.
inline constexpr uint16_t kStatusCodePowerSave = 40000;

// What the program takes from a printer's IEEE 1284 device ID and its "VSTATUS:" block.
struct DeviceIdFields {
    FixedString<33> Manufacturer;  // "MFG:"
    FixedString<33> Model;         // "MDL:"
    int32_t Languages = 0;         // kLangPcl | kLangPostScript from "CMD:"
    uint8_t OptionByte = 0;        // status byte 0
    uint8_t HardwareByte = 0;      // status byte 1; 0x10: a hard disk is installed
    uint16_t StatusCode = 0;       // status bytes 43 and 44, big-endian
    uint8_t DeviceState = 0;       // status byte 167, coded like hrDeviceStatus
    uint8_t PrinterState = 0;      // status byte 168, coded like hrPrinterStatus
};

// Parses a monitor section: two big-endian length bytes (counting themselves), then the device
// ID's "KEY:value;" pairs. Fails without a "VSTATUS:" key whose 170 status bytes lie inside both
// the stated length and the section.
bool ParseDeviceId(std::span<const uint8_t> section, DeviceIdFields& fields);

// The status of one local printer as its monitor reports it. The fields are zero when the last
// reading failed.
class LocalPrinterStatus : public DeviceIdFields {
  public:
    // Looks the queue up through a spooler connection of its own.
    explicit LocalPrinterStatus(std::string_view printerName);
    LocalPrinterStatus(std::string_view printerName, PrintQueue& spooler);

    // Wakes the monitor and, when it answers, reads the section again. Returns Valid.
    int Refresh();

    // The printer's status code (kStatusReady ... kStatusPowerSave) from this reading.
    int32_t Status() const;

    FixedString<256> PrinterName;
    std::string MappingName;  // shared-memory name of the section; empty without a monitor
    int32_t Valid = 0;

  private:
    void Locate(PrintQueue& spooler);
    void Read();

    std::string wakePath_;
    std::string monitorUser_;  // the account the installation names for the monitor
};

}  // namespace pdv
