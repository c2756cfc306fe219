#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "platform/ui/qt/DrawnExit.h"

namespace pdv {
namespace {

// A widget that notes each time it is painted.
class Noting : public QWidget {
  public:
    Noting(std::vector<std::string>& log, std::string name, QWidget* parent = nullptr)
        : QWidget(parent), log_(log), name_(std::move(name)) {}

  protected:
    void paintEvent(QPaintEvent*) override { log_.push_back(name_); }

  private:
    std::vector<std::string>& log_;
    std::string name_;
};

std::ptrdiff_t Position(const std::vector<std::string>& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) - log.begin();
}

TEST(WhenFirstDrawn, RunsOnceAfterTheFirstShownWindowIsPaintedWhole) {
    test::Watchdog watchdog;
    std::vector<std::string> log;
    int calls = 0;
    WhenFirstDrawn([&] {
        log.push_back("drawn");
        ++calls;
    });
    Noting first(log, "window");
    Noting control(log, "control", &first);
    first.resize(200, 120);
    control.setGeometry(20, 20, 80, 30);
    // Nothing is drawn while no window is shown, nor by a window nobody can see.
    EXPECT_FALSE(test::PumpUntil([&] { return calls > 0; }, std::chrono::milliseconds(100)));
    Noting transparent(log, "transparent");
    transparent.setWindowOpacity(0.0);
    transparent.resize(8, 8);
    transparent.show();
    ASSERT_TRUE(test::PumpUntil([&] { return Position(log, "transparent") < std::ssize(log); }));
    EXPECT_FALSE(test::PumpUntil([&] { return calls > 0; }, std::chrono::milliseconds(100)));
    first.show();
    ASSERT_TRUE(test::PumpUntil([&] { return calls > 0; }));
    // The window and its control were painted before, in the same pass.
    EXPECT_LT(Position(log, "window"), Position(log, "drawn"));
    EXPECT_LT(Position(log, "control"), Position(log, "drawn"));
    // Later windows do not call it again.
    Noting second(log, "second");
    second.resize(100, 100);
    second.show();
    ASSERT_TRUE(test::PumpUntil([&] { return Position(log, "second") < std::ssize(log); }));
    test::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace pdv
