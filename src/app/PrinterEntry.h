#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/base/FixedString.h"

namespace pdv {

enum : uint16_t {
    kKindNetwork = 0,     // reached at IpAddress on TCP 9100
    kKindLocalUsb = 1,    // local queue whose port name contains "USB"
    kKindLocalOther = 2,  // any other local queue
    kKindUnknown = 4,     // loaded without a stored kind; treated as local
};

enum PrinterStatus : int32_t {
    kStatusPowerOff = -1,
    kStatusReady = 0,
    kStatusWarning = 1,
    kStatusUnknown = 2,
    kStatusError = 3,
    kStatusPowerSave = 4,
};

// One configured printer; a search result (DeviceInfo) is the same record and is copied whole
// into the list.
struct PrinterEntry {
    FixedString<256> ModelName;  // empty marks an entry that lists skip
    FixedString<256> Location;
    uint16_t KindPort;  // every non-zero value means a local printer
    uint8_t IpAddress[4];
    FixedString<64> Port;  // queue's device URI of a local printer; dotted text of a network one
    int32_t OutPut;
    uint16_t PrnCopies;
    int32_t Status;  // not stored
    int32_t RemoveMark;  // not stored
    int32_t HardDisk;  // not stored
    uint16_t ModelIndex;  // a hint, checked by name before use
    uint16_t OptionFlags;  // not stored
    FixedString<256> PrinterName;  // the queue name a local printer is opened with
    FixedString<256> DriverName;

    bool IsNetwork() const { return KindPort == kKindNetwork; }
};
using DeviceInfo = PrinterEntry;
static_assert(std::is_trivially_copyable_v<PrinterEntry>);

inline constexpr int kMaxPrinters = 8;
inline constexpr int kMaxPrinterCopies = 999;

// An IPv4 address of these records as one number, the first dotted number most significant:
// addresses compare, count and step as numbers this way.
inline uint32_t AddressNumber(const uint8_t (&address)[4]) {
    return (uint32_t{address[0]} << 24) | (uint32_t{address[1]} << 16) |
           (uint32_t{address[2]} << 8) | address[3];
}

struct AddressRange {
    uint8_t StartAddress[4];
    uint8_t EndAddress[4];
    int32_t UseEndAddress;  // 1 = the range StartAddress..EndAddress, else the single address
};
static_assert(std::is_trivially_copyable_v<AddressRange>);

}  // namespace pdv
