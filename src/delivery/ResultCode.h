#pragma once

#include <cstdint>

namespace pdv {

// The outcome of one file on one printer, as the result window shows it.
enum ResultCode : uint16_t {
    kResultSent = 0,
    kResultCancelled = 1,
    kResultNeedsHardDisk = 2,
    kResultNotSupported = 3,
    kResultOpenError = 4,
    kResultTooLarge = 5,
};

}  // namespace pdv
