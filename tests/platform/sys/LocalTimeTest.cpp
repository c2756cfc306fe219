/*
 * Checks that LocalCalendarTime turns one fixed instant into calendar fields in whatever zone TZ
 * names at the moment of the call. Each case sets TZ through a scoped TimeZone guard, which puts
 * the old value back afterwards.
 */
#include "platform/sys/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace pdv {
namespace {

// Sets the time zone for one test and gives the old one back.
class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        Set(zone);
    }
    ~TimeZone() { Set(old_ ? old_->c_str() : nullptr); }

  private:
    static void Set(const char* zone) {
        if (zone) {
            setenv("TZ", zone, 1);
        } else {
            unsetenv("TZ");
        }
        // tzset makes the C library read TZ again; without it a conversion could still use the
        // zone of an earlier case.
        tzset();
    }
    std::optional<std::string> old_;
};

TEST(LocalCalendarTime, ShowsTheMomentInTheUsersTimeZone) {
    // 2023-11-14 22:13:20 UTC.
    const auto moment = std::chrono::system_clock::from_time_t(1700000000);
    // In POSIX TZ strings the offset sign is inverted. So "<+0530>-5:30" is 5:30 east: 22:13:20
    // becomes 03:43:20 on the 15th, a Wednesday (tm_wday 3, Sunday being 0). "<-10>10" is 10 hours
    // west, giving 12:13:20.
    const struct {
        const char* zone;
        int year, month, day, weekday, hour, minute, second;
    } cases[] = {
        {"UTC0", 2023, 11, 14, 2, 22, 13, 20},
        {"<+0530>-5:30", 2023, 11, 15, 3, 3, 43, 20},  // past midnight: the next day
        {"<-10>10", 2023, 11, 14, 2, 12, 13, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const TimeZone zone(c.zone);
        const std::tm local = LocalCalendarTime(moment);
        // tm_year counts from 1900 and tm_mon from 0.
        EXPECT_EQ(local.tm_year + 1900, c.year);
        EXPECT_EQ(local.tm_mon + 1, c.month);
        EXPECT_EQ(local.tm_mday, c.day);
        EXPECT_EQ(local.tm_wday, c.weekday);
        EXPECT_EQ(local.tm_hour, c.hour);
        EXPECT_EQ(local.tm_min, c.minute);
        EXPECT_EQ(local.tm_sec, c.second);
    }
}

}  // namespace
}  // namespace pdv
