/*
 * Checks that Run returns the code posted with PostQuit, here 4, once the quit message is handled.
 */
#include <gtest/gtest.h>

#include "Watchdog.h"
#include "platform/looper/Looper.h"
#include "platform/looper/WindowRegistry.h"

namespace pdv {
namespace {

TEST(Ordering, Smoke) {
    test::Watchdog watchdog;
    Looper looper;
    looper.PostQuit(4);
    EXPECT_EQ(looper.Run(), 4);
}

}  // namespace
}  // namespace pdv
