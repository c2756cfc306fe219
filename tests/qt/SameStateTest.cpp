#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "QtTestSupport.h"
#include "SampleWindow.h"
#include "platform/ui/DialogDump.h"
#include "platform/ui/headless/HeadlessDriver.h"
#include "support/TempDir.h"

namespace pdv {
namespace {

using test::SampleWindow;

UserInput On(InputKind kind, int control, int item = -1, int value = 0, std::string text = {}) {
    UserInput input;
    input.kind = kind;
    input.control = control;
    input.item = item;
    input.value = value;
    input.text = std::move(text);
    return input;
}

// What a person does, once as the inputs a headless driver posts and once as mouse and key
// events on the Qt widgets. `sync` waits until the window has taken in what was done so far.
struct Step {
    const char* title;
    std::vector<UserInput> headless;
    std::function<void(QtWindow&, const std::function<void()>& sync)> qt;
};

template <class W>
W* Widget(QtWindow& window, int id) {
    auto* widget = dynamic_cast<W*>(window.ControlWidget(id));
    EXPECT_NE(widget, nullptr) << "control " << id;
    return widget;
}

QTableWidget* List(QtWindow& w) { return Widget<QTableWidget>(w, test::kList); }

void ClickCell(QtWindow& w, int row, int column) {
    const QRect cell = List(w)->visualRect(List(w)->model()->index(row, column));
    QTest::mouseClick(List(w)->viewport(), Qt::LeftButton, {}, cell.center());
}

const std::vector<Step>& Script() {
    using namespace test;
    static const std::vector<Step> steps = {
        {"tick the check box", {On(InputKind::Click, kCheck)},
         [](QtWindow& w, auto&) { QTest::mouseClick(w.ControlWidget(kCheck), Qt::LeftButton); }},
        {"choose the second radio button", {On(InputKind::Click, kRadioTwo)},
         [](QtWindow& w, auto&) { QTest::mouseClick(w.ControlWidget(kRadioTwo), Qt::LeftButton); }},
        {"spin the copies up twice", {On(InputKind::Spin, kSpin, -1, 1), On(InputKind::Spin, kSpin, -1, 1)},
         [](QtWindow& w, auto& sync) {
             QToolButton* up = w.ControlWidget(kSpin)->findChildren<QToolButton*>().value(0);
             ASSERT_NE(up, nullptr);
             QTest::mouseClick(up, Qt::LeftButton);
             sync();
             QTest::mouseClick(up, Qt::LeftButton);
         }},
        {"type into the copies edit, a letter included",
         {On(InputKind::Type, kCopies, -1, 0, "4x2")},
         [](QtWindow& w, auto&) { QTest::keyClicks(Widget<QLineEdit>(w, kCopies), "4x2"); }},
        {"rub out a character", {On(InputKind::Type, kCopies, -1, 0, "\b")},
         [](QtWindow& w, auto&) { QTest::keyClick(Widget<QLineEdit>(w, kCopies), Qt::Key_Backspace); }},
        {"type a password", {On(InputKind::Type, kPassword, -1, 0, "s3cret")},
         [](QtWindow& w, auto&) { QTest::keyClicks(Widget<QLineEdit>(w, kPassword), "s3cret"); }},
        {"move to the start of an edit and type", {On(InputKind::Key, kEdit, -1, vk::kHome), On(InputKind::Type, kEdit, -1, 0, "my ")},
         [](QtWindow& w, auto& sync) {
             QTest::keyClick(Widget<QLineEdit>(w, kEdit), Qt::Key_Home);
             sync();
             QTest::keyClicks(Widget<QLineEdit>(w, kEdit), "my ");
         }},
        {"choose the third paper size",
         {On(InputKind::SelectItem, kDrop, 1), On(InputKind::SelectItem, kDrop, 2)},
         [](QtWindow& w, auto& sync) {
             QTest::keyClick(Widget<QComboBox>(w, kDrop), Qt::Key_Down);
             sync();
             QTest::keyClick(Widget<QComboBox>(w, kDrop), Qt::Key_Down);
         }},
        {"click the second row", {On(InputKind::Click, kList, 1)},
         [](QtWindow& w, auto&) { ClickCell(w, 1, 1); }},
        {"add the third row with Ctrl", {[] { auto in = On(InputKind::Click, kList, 2); in.on = true; return in; }()},
         [](QtWindow& w, auto&) {
             const QRect cell = List(w)->visualRect(List(w)->model()->index(2, 1));
             QTest::mouseClick(List(w)->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
         }},
        {"tick the first row's check box", {[] { auto in = On(InputKind::CheckRow, kList, 0); in.on = true; return in; }()},
         [](QtWindow& w, auto&) {
             const QRect cell = List(w)->visualRect(List(w)->model()->index(0, 0));
             const int box = List(w)->style()->pixelMetric(QStyle::PM_IndicatorWidth);
             QTest::mouseClick(List(w)->viewport(), Qt::LeftButton, {},
                               QPoint(cell.left() + box / 2 + 2, cell.center().y()));
         }},
        {"click the second column's header", {On(InputKind::ColumnClick, kList, 1)},
         [](QtWindow& w, auto&) {
             QHeaderView* header = List(w)->horizontalHeader();
             const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
             QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
         }},
        {"type an address into the address field",
         {On(InputKind::Click, kAddress, 0), On(InputKind::Type, kAddress, -1, 0, "10.0.300.25")},
         [](QtWindow& w, auto& sync) {
             QWidget* field = w.ControlWidget(kAddress);
             QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
             sync();
             QTest::keyClicks(field, "10.0.300.25");
         }},
        {"press Tab", {On(InputKind::Key, kAddress, -1, vk::kTab)},
         [](QtWindow& w, auto&) { QTest::keyClick(w.ControlWidget(kAddress), Qt::Key_Tab); }},
        {"press the icon button", {On(InputKind::Click, kUp)},
         [](QtWindow& w, auto&) { QTest::mouseClick(w.ControlWidget(kUp), Qt::LeftButton); }},
    };
    return steps;
}

struct Outcome {
    std::string dump;
    std::vector<std::string> log;
};

Outcome Read(const Dialog& d) {
    return {DumpDialog(d), static_cast<const SampleWindow&>(d).log};
}

Outcome RunHeadless(const std::string& languageFile) {
    auto owned = std::make_unique<HeadlessBackend>();
    HeadlessBackend& headless = *owned;
    auto qt = InstallBackend(std::move(owned));
    Outcome outcome;
    {
        HeadlessDriver driver(headless);
        ModalThread modal([languageFile] { return std::make_unique<SampleWindow>(languageFile); });
        const auto hwnd = driver.WaitForWindow(test::kSampleSection);
        EXPECT_TRUE(hwnd.has_value());
        for (const Step& step : Script()) {
            for (const UserInput& input : step.headless) EXPECT_TRUE(driver.Post(*hwnd, input)) << step.title;
        }
        outcome = driver.Inspect(*hwnd, Read).value_or(Outcome{});
        driver.Click(*hwnd, IDCANCEL);
        EXPECT_TRUE(modal.Wait());
    }
    InstallBackend(std::move(qt));
    return outcome;
}

Outcome RunQt(const std::string& languageFile) {
    Outcome outcome;
    Thread modal([languageFile] {
        SampleWindow window(languageFile);
        window.DoModal();
        return 0;
    });
    EXPECT_TRUE(modal.Start());
    QtWindow* window = test::WaitForQtWindow(test::kSampleSection);
    EXPECT_NE(window, nullptr);
    if (!window) return outcome;
    const Hwnd hwnd = window->GetHwnd();
    const auto sync = [hwnd] { EXPECT_TRUE(test::SyncWindow(hwnd)); };
    for (const Step& step : Script()) {
        SCOPED_TRACE(step.title);
        step.qt(*window, sync);
        sync();
    }
    std::atomic<bool> read{false};
    PostWindowTask(hwnd, [&](Dialog& d) {
        outcome = Read(d);
        read = true;
    });
    EXPECT_TRUE(test::PumpUntil([&] { return read.load(); }));
    QTest::mouseClick(window->ControlWidget(IDCANCEL), Qt::LeftButton);
    EXPECT_TRUE(test::PumpUntilEnded(modal));
    EXPECT_TRUE(test::PumpUntil(
        [] { return !test::QtEnvironment::Backend().FindWindow(test::kSampleSection); }));
    return outcome;
}

TEST(QtSameState, TheSameActionsLeaveTheSameStateAsOnTheHeadlessBackend) {
    test::Watchdog watchdog(std::chrono::seconds(40));
    test::TempDir dir;
    const std::string languageFile = dir.Write("English.ini", test::kSampleIni);

    const Outcome headless = RunHeadless(languageFile);
    const Outcome qt = RunQt(languageFile);
    ASSERT_FALSE(headless.dump.empty());
    EXPECT_EQ(qt.dump, headless.dump);
    EXPECT_EQ(qt.log, headless.log);
    // The script did change something worth comparing.
    EXPECT_NE(headless.dump.find("10"), std::string::npos);
    EXPECT_GE(headless.log.size(), 10u);
}

}  // namespace
}  // namespace pdv
