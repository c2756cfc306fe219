#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "platform/ui/Attendance.h"
#include "platform/ui/console/ConsoleBackend.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace pdv::test {
namespace {

// What every window and the send engine learn from each backend: the console answers questions
// only when a person sits at a terminal and never operates windows; the headless backend's
// windows are operated (by the tests that drive it).
TEST(Attendance, EachBackendSaysWhoIsThere) {
    int keys[2] = {-1, -1};
    ASSERT_EQ(pipe(keys), 0);
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    auto console = [sink](int keyboard) {
        ConsoleOptions options;
        options.out = sink;
        options.errors = sink;
        options.keyboard = keyboard;
        return std::make_unique<ConsoleBackend>(options);
    };
    struct Case {
        const char* title;
        std::function<std::unique_ptr<Backend>()> make;
        Attendance attendance;
        bool answers;
        bool operates;
    };
    const Case cases[] = {
        {"console without a terminal", [&] { return console(-1); }, Attendance::Nobody, false,
         false},
        {"console with a person at the keyboard", [&] { return console(keys[0]); },
         Attendance::AnswersQuestions, true, false},
        {"headless", [] { return std::make_unique<HeadlessBackend>(); },
         Attendance::OperatesWindows, true, true},
    };
    auto previous = InstallBackend(nullptr);
    for (const Case& c : cases) {
        InstallBackend(c.make());
        EXPECT_EQ(PresentAttendance(), c.attendance) << c.title;
        EXPECT_EQ(PersonCanAnswer(), c.answers) << c.title;
        EXPECT_EQ(PersonCanOperateWindows(), c.operates) << c.title;
    }
    // The console reading the keyboard goes before its pipe does.
    InstallBackend(std::move(previous));
    close(keys[0]);
    close(keys[1]);
    std::fclose(sink);
}

}  // namespace
}  // namespace pdv::test
