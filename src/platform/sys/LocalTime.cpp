/*
 * Converts a clock point to whole seconds and fills a local calendar time with the reentrant
 * localtime_r.
 */
#include "platform/sys/LocalTime.h"

namespace pdv {

std::tm LocalCalendarTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace pdv
