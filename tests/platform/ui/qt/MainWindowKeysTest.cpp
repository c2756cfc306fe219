// The main window on the desktop worked by the keyboard alone: Tab goes round the controls in the
// template's order with the focus always to be seen, the mnemonics reach their controls, and
// Enter and Esc outside a button do nothing.

#include <QApplication>
#include <QImage>
#include <QTest>
#include <atomic>
#include <sstream>
#include <vector>

#include "MainWindow.h"
#include "QtTestSupport.h"
#include "platform/looper/Thread.h"
#include "ui/CMainDlg.h"

namespace pdv {
namespace {

using test::PumpUntil;
using test::SyncWindow;

class QtMainWindowKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(thread_.Start());
        ASSERT_TRUE(PumpUntil([this] { return hwnd_ != 0; }));
        window_ = test::WaitForQtWindow("IDD_PRINDOVA_DIALOG");
        ASSERT_NE(window_, nullptr);
        window_->activateWindow();
        ASSERT_TRUE(PumpUntil([this] { return window_->isActiveWindow(); }));
        ASSERT_TRUE(SyncWindow(hwnd_));
    }
    void TearDown() override {
        if (!ended_) thread_.PostQuit(0);
        EXPECT_TRUE(test::PumpUntilEnded(thread_));
    }
    template <class F>
    auto Read(F read) {
        using Value = decltype(read(std::declval<Dialog&>()));
        auto value = std::make_shared<std::optional<Value>>();
        std::atomic<bool> done{false};
        PostWindowTask(hwnd_, [&, value](Dialog& d) {
            *value = read(d);
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&done] { return done.load(); }));
        return value->value_or(Value{});
    }
    int Focused() {
        return Read([](Dialog& d) { return d.FocusedId(); });
    }
    void FocusByProgram(int id) {
        PostWindowTask(hwnd_, [id](Dialog& d) { d.SetFocus(id); });
        ASSERT_TRUE(SyncWindow(hwnd_));
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        ASSERT_TRUE(SyncWindow(hwnd_));
    }
    QImage Picture(int id) {
        QWidget* widget = window_->ControlWidget(id);
        return widget ? widget->grab().toImage() : QImage();
    }

    test::Watchdog watchdog_{std::chrono::seconds(60)};
    std::ostringstream out_;
    gallery::MainSamples samples_{
        PDV_SOURCE_DIR "/dist",
        PDV_SOURCE_DIR "/dist/English.ini",
        {PDV_SOURCE_DIR "/samples/sample.pdf", PDV_SOURCE_DIR "/samples/sample.jpg"},
        out_};
    std::atomic<Hwnd> hwnd_{0};
    std::atomic<bool> ended_{false};
    std::atomic<DialogResult> result_{DialogResult::None};
    Thread thread_{[this] {
        auto window = samples_.Make([this](Hwnd hwnd) { hwnd_ = hwnd; });
        result_ = window->DoModal();
        ended_ = true;
        return 0;
    }};
    QtWindow* window_ = nullptr;
};

TEST_F(QtMainWindowKeys, TabGoesRoundInTheTemplatesOrderAndTheFocusIsSeen) {
    // Every enabled control a person can reach, in the template's order: the file list, Add (UP,
    // Down and Del are off with no row chosen), the printers, Select..., the copies, Collate, the
    // radio group's first button, the password and its check box, the department code, "show
    // this window", Option..., Print, Cancel (Apply is off), Help.
    const std::vector<int> cycle = {
        IDC_LIST_FILE_NAME,      IDC_BTN_FILE_OPEN, IDC_LIST_PRN_NAME, IDC_BTN_SEARCH,
        IDC_EBOX_NUM_COPIES,     IDC_CHBOX_COLLATE, IDC_RBTN_DELIVERY, IDC_EBOX_PASSWORD,
        IDC_CHBOX_SAVE_PASSWORD, IDC_EBOX_DEPID,    IDC_CHBOX_VIEW,    IDC_BTN_SETTING,
        IDC_BTN_PRINT,           IDC_BTN_CANCEL,    IDC_BTN_HELP};
    FocusByProgram(IDC_LIST_FILE_NAME);
    for (std::size_t i = 1; i <= cycle.size(); ++i) {
        const int previous = cycle[i - 1];
        const int next = cycle[i % cycle.size()];
        SCOPED_TRACE(next);
        const QImage before = Picture(next);
        Press(Qt::Key_Tab);
        EXPECT_EQ(Focused(), next) << "after " << previous;
        ASSERT_TRUE(window_->ControlWidget(next)->hasFocus());
        EXPECT_NE(Picture(next), before) << "the focus on " << next << " cannot be seen";
    }
    // And back.
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), IDC_BTN_HELP);
}

TEST_F(QtMainWindowKeys, MnemonicsReachTheirControls) {
    struct Case {
        Qt::Key key;
        int focused;
    };
    // Labels and group boxes give the focus to the control after them; buttons are pressed.
    const Case cases[] = {{Qt::Key_F, IDC_LIST_FILE_NAME},  {Qt::Key_R, IDC_LIST_PRN_NAME},
                          {Qt::Key_N, IDC_EBOX_NUM_COPIES}, {Qt::Key_W, IDC_EBOX_PASSWORD},
                          {Qt::Key_E, IDC_EBOX_DEPID},      {Qt::Key_V, IDC_CHBOX_SAVE_PASSWORD},
                          {Qt::Key_T, IDC_RBTN_TANDEM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused);
        FocusByProgram(IDC_BTN_HELP);
        Press(c.key, Qt::AltModifier);
        EXPECT_TRUE(PumpUntil([&] { return Focused() == c.focused; }));
        EXPECT_TRUE(window_->ControlWidget(c.focused)->hasFocus());
    }
    EXPECT_TRUE(Read([](Dialog& d) {
        return d.IsChecked(IDC_CHBOX_SAVE_PASSWORD) && d.IsChecked(IDC_RBTN_TANDEM);
    }));
    // Collate was on in the samples; its letter turns it off.
    Press(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(PumpUntil(
        [this] { return !Read([](Dialog& d) { return d.IsChecked(IDC_CHBOX_COLLATE); }); }));
    // Help, then Print, which ends the window.
    Press(Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(PumpUntil([this] { return out_.str().find("help\t") != std::string::npos; }));
    Press(Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(PumpUntil([this] { return ended_.load(); }));
    EXPECT_EQ(result_.load(), DialogResult::Ok);
}

TEST_F(QtMainWindowKeys, EnterAndEscapeOutsideAButtonDoNothing) {
    for (const int id : {IDC_EBOX_NUM_COPIES, IDC_LIST_PRN_NAME, IDC_EBOX_PASSWORD,
                         IDC_CHBOX_COLLATE, IDC_LIST_FILE_NAME}) {
        SCOPED_TRACE(id);
        FocusByProgram(id);
        for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            Press(key);
            EXPECT_FALSE(ended_.load()) << key;
            EXPECT_EQ(Focused(), id) << key;
        }
    }
    EXPECT_TRUE(window_->isVisible());
    // Nothing was changed either: Apply stays off.
    EXPECT_FALSE(Read([](Dialog& d) { return d.GetControl(IDC_BTN_APPLY)->IsEnabled(); }));
}

}  // namespace
}  // namespace pdv
