#pragma once

#include <chrono>
#include <ctime>

namespace pdv {

// The calendar time of the user's time zone at `when`, as the clock on the wall showed it.
// Safe from any thread: nothing is shared between callers.
std::tm LocalCalendarTime(std::chrono::system_clock::time_point when);

}  // namespace pdv
