#pragma once

#include <cstdint>
#include <type_traits>

#include "delivery/ResultCode.h"
#include "platform/base/FixedString.h"

namespace pdv {

// A calendar time of the local clock, field by field.
struct SystemTime {
    uint16_t Year;
    uint16_t Month;      // 1..12
    uint16_t DayOfWeek;  // 0 = Sunday
    uint16_t Day;
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
    uint16_t Milliseconds;
};
static_assert(std::is_trivially_copyable_v<SystemTime>);

// The local time now.
SystemTime LocalTimeNow();

// The outcome of one file on one printer; it travels to the result window with its message.
struct ResultRecord {
    FixedString<256> ModelName;
    FixedString<256> Address;  // network: dotted address; local: "port (queue)"
    FixedString<256> Location;
    FixedString<260> Path;
    uint16_t Code;       // a ResultCode
    uint16_t SizeLimit;  // the model's file size limit in MB, 0 without a model
    SystemTime Started;
    SystemTime Finished;
};
static_assert(std::is_trivially_copyable_v<ResultRecord>);

}  // namespace pdv
