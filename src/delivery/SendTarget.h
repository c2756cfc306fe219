#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/base/FixedString.h"
#include "platform/looper/Message.h"

namespace pdv {

// The job description of one printer in a print run, copied into its send thread.
struct SendTarget {
    FixedString<256> ModelName;
    FixedString<256> Location;
    uint16_t KindPort;     // 0 network printer, otherwise a local spooler printer
    uint8_t IpAddress[4];  // first dotted number first
    FixedString<64> Port;  // the queue's device URI (local); dotted address text (network)
    uint16_t PrnCopies;
    uint16_t ModelIndex;  // a hint into the model profiles
    Hwnd ResultWindow;
    FixedString<256> PrinterName;  // the spooler queue (local printers only)
    FixedString<256> DriverName;
    int32_t JobIndex;     // 0 for the first printer started, then 1, 2, ...
    int32_t OutputCount;  // printers taking part

    bool IsNetwork() const { return KindPort == 0; }
};
static_assert(std::is_trivially_copyable_v<SendTarget>);

}  // namespace pdv
