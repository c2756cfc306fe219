#include "delivery/ResultRecord.h"

#include <chrono>
#include <ctime>

#include "platform/sys/LocalTime.h"

namespace pdv {

// Reads the local calendar time now into a SystemTime, with the milliseconds taken from the same
// clock reading.
SystemTime LocalTimeNow() {
    const auto now = std::chrono::system_clock::now();
    const std::tm local = LocalCalendarTime(now);
    const auto sinceEpoch = now.time_since_epoch();
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    SystemTime time{};
    time.Year = static_cast<uint16_t>(local.tm_year + 1900);
    time.Month = static_cast<uint16_t>(local.tm_mon + 1);
    // tm_wday counts from Sunday as 0.
    time.DayOfWeek = static_cast<uint16_t>(local.tm_wday);
    time.Day = static_cast<uint16_t>(local.tm_mday);
    time.Hour = static_cast<uint16_t>(local.tm_hour);
    time.Minute = static_cast<uint16_t>(local.tm_min);
    time.Second = static_cast<uint16_t>(local.tm_sec);
    time.Milliseconds = static_cast<uint16_t>(millis < 0 ? 0 : millis);
    return time;
}

}  // namespace pdv
