// The device-ID parse over arbitrary monitor sections: it must never read outside the section.
#include <cstddef>
#include <cstdint>
#include <span>

#include "discovery/LocalPrinterStatus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pdv::DeviceIdFields fields;
    if (pdv::ParseDeviceId(std::span<const uint8_t>(data, size), fields)) {
        // A reading that succeeds has its block inside the section.
        if (size < 2 + 8 + 170) __builtin_trap();
    }
    return 0;
}
