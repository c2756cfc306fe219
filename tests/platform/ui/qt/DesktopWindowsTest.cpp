// The windows of a print run on the desktop: placed by their whole frame, and keyboard focus
// that can be seen.

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <atomic>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "delivery/CProgressDlg.h"
#include "delivery/CProgressThread.h"
#include "platform/looper/Thread.h"
#include "platform/ui/qt/WindowFrame.h"

namespace pdv {
namespace {

using test::PumpUntil;
using test::SyncWindow;

// Collects the top-level widgets that are QtWindows, visible and built from the named template.
std::vector<QtWindow*> VisibleWindows(std::string_view templateName) {
    std::vector<QtWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<QtWindow*>(widget);
        if (window && window->isVisible() && window->TemplateName() == templateName)
            found.push_back(window);
    }
    return found;
}

// The cases show the rule. borderWidth is the left gap and borderHeight the bottom gap.
// captionHeight is the top gap minus borderHeight: 24 - 6 = 18 in the thicker case. Equal rects,
// or a client outside its frame, give zeros.
TEST(QtFrame, MeasuredAroundTheClientArea) {
    struct Case {
        const char* title;
        QRect frame, client;
        int border, bottom, caption;
    };
    const Case cases[] = {
        {"even frame", {100, 100, 204, 104}, {102, 102, 200, 100}, 2, 2, 0},
        {"title bar and thin borders", {100, 100, 202, 121}, {101, 120, 200, 100}, 1, 1, 19},
        {"thicker bottom edge", {0, 0, 210, 130}, {5, 24, 200, 100}, 5, 6, 18},
        {"no window manager", {50, 60, 200, 100}, {50, 60, 200, 100}, 0, 0, 0},
        {"client outside its frame", {10, 10, 20, 20}, {0, 0, 40, 40}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const FrameMetrics frame = FrameOf(c.frame, c.client);
        EXPECT_EQ(frame.borderWidth, c.border);
        EXPECT_EQ(frame.borderHeight, c.bottom);
        EXPECT_EQ(frame.captionHeight, c.caption);
        // Whatever the split, the sums give the frame back.
        if (c.frame != c.client && c.frame.contains(c.client)) {
            // In the thicker case, 100 + 2*6 + 18 = 130: borderHeight counts once below and once
            // at the top, and the caption takes the rest.
            EXPECT_EQ(c.client.height() + 2 * frame.borderHeight + frame.captionHeight,
                      c.frame.height());
        }
    }
}

TEST(QtFrame, MeasuredInTheBackgroundAndGivenToEveryThread) {
    test::Watchdog watchdog{std::chrono::seconds(30)};
    // What a captioned dialog's frame is here.
    QWidget dialog;
    dialog.setWindowFlags(QtWindow::FlagsOf(wstyle::kCaption | wstyle::kSystemMenu));
    dialog.setFixedSize(40, 30);
    dialog.show();
    // Until the window manager frames the window, frameGeometry equals geometry, so the test pumps
    // until they differ.
    ASSERT_TRUE(PumpUntil([&] { return dialog.frameGeometry() != dialog.geometry(); }));
    const FrameMetrics expected = FrameOf(dialog.frameGeometry(), dialog.geometry());
    // A frame of all zeros would make the comparisons below meaningless.
    ASSERT_GT(expected.borderWidth + expected.borderHeight + expected.captionHeight, 0);

    // A program thread asks before the measure has ended: it waits for Qt's loop.
    WindowFrameProbe probe;
    // On X11 the window manager (openbox, which offers it) is asked for the frame of a window it
    // is not shown: no window but the dialog is on the screen.
    if (QGuiApplication::platformName() == "xcb") {
        for (const QWindow* window : QGuiApplication::allWindows())
            EXPECT_TRUE(window == dialog.windowHandle() || !window->isVisible())
                << window->objectName().toStdString();
    }
    std::atomic<bool> answered{false};
    FrameMetrics fromThread;
    // Frame() is called from a thread that is not Qt's.
    Thread asking([&] {
        fromThread = probe.Frame();
        answered = true;
        return 0;
    });
    ASSERT_TRUE(asking.Start());
    // Pumping Qt's loop while waiting for the thread is what lets the probe answer that thread.
    ASSERT_TRUE(test::PumpUntilEnded(asking));
    EXPECT_TRUE(answered);
    // The same probe is asked again on the Qt thread, and both answers must match the measured
    // dialog.
    const FrameMetrics onQt = probe.Frame();
    for (const FrameMetrics& frame : {fromThread, onQt}) {
        EXPECT_EQ(frame.borderWidth, expected.borderWidth);
        EXPECT_EQ(frame.borderHeight, expected.borderHeight);
        EXPECT_EQ(frame.captionHeight, expected.captionHeight);
    }
}

// Three progress windows must show captions ending in their own address, lie inside the work area,
// and not overlap by their frames. The lowest frame must reach the bottom of the work area, and
// cancelling each window must end its thread.
TEST(QtProgressWindows, TileByTheirFramesInsideTheWorkArea) {
    test::Watchdog watchdog{std::chrono::seconds(60)};
    std::atomic<int32_t> live{0};
    ProgressWindows windows(PDV_SOURCE_DIR "/dist/English.ini", live);
    constexpr int kCount = 3;
    std::vector<std::unique_ptr<Thread>> companions;
    for (int i = 0; i < kCount; ++i) {
        ProgressStart start{};
        start.PrinterLabel = "Acme LX500 (127.0.0." + std::to_string(i + 2) + ")";
        start.FirstPath = "/srv/a.pdf";
        start.JobIndex = i;
        start.OutputCount = kCount;
        companions.push_back(windows.Launcher()(start));
        ASSERT_NE(companions.back(), nullptr);
    }
    std::vector<QtWindow*> shown;
    // Pumps until exactly kCount windows are visible, keeping the last list found.
    ASSERT_TRUE(
        PumpUntil([&] { return (shown = VisibleWindows("IDD_PROGRESS")).size() == kCount; }));
    // Each window is distinguishable by its caption.
    std::vector<QString> titles;
    for (QtWindow* window : shown) titles.push_back(window->windowTitle());
    // A count of exactly 1 means each address appears in one caption only.
    for (int i = 0; i < kCount; ++i) {
        const QString label = QStringLiteral("(127.0.0.%1)").arg(i + 2);
        EXPECT_EQ(std::count_if(titles.begin(), titles.end(),
                                [&](const QString& t) { return t.endsWith(label); }),
                  1)
            << label.toStdString();
    }

    // availableGeometry leaves out the space the desktop reserves, so the frames must fit inside
    // that smaller rectangle.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    int lowest = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QRect a = shown[i]->frameGeometry();
        SCOPED_TRACE(shown[i]->windowTitle().toStdString());
        // If the window had no frame, comparing frames would prove nothing, so that is checked
        // first.
        EXPECT_NE(a, shown[i]->geometry()) << "the window has no frame here";
        EXPECT_TRUE(work.contains(a))
            << a.x() << "," << a.y() << " " << a.width() << "x" << a.height();
        // Each pair is compared once, since j < i.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(a.intersects(shown[j]->frameGeometry())) << "covers another";
        // QRect::bottom() is top + height - 1, so matching work.bottom() means the last row of the
        // lowest frame is the last row of the work area.
        lowest = std::max(lowest, a.bottom());
    }
    // The bottom row's frames sit on the bottom edge of the work area, not below it.
    EXPECT_EQ(lowest, work.bottom());

    // Each window is cancelled by a message to its handle. Every companion thread must then end
    // and every window must go before WaitAll.
    for (QtWindow* window : shown) Looper::Post(window->GetHwnd(), WM_PROGRESS_CANCEL);
    for (const auto& companion : companions) EXPECT_TRUE(test::PumpUntilEnded(*companion));
    EXPECT_TRUE(PumpUntil([] { return VisibleWindows("IDD_PROGRESS").empty(); }));
    windows.WaitAll();
}

// A window whose controls take the focus one after another.
class FocusDialog : public Dialog {
  public:
    // Ids follow the template's order; kHiddenLabel is hidden at init for the mnemonic test.
    static constexpr int kButton = 1001, kCheck = 1002, kRadioA = 1003, kRadioB = 1004,
                         kRadioC = 1005, kCombo = 1006, kOther = 1007, kNameLabel = 1008,
                         kName = 1009, kPasswordGroup = 1010, kPassword = 1011, kHiddenLabel = 1012,
                         kHidden = 1013;

    // hwnd_ refers to the fixture's atomic, which OnInitDialog fills so the test thread knows when
    // the dialog exists.
    explicit FocusDialog(std::atomic<Hwnd>& hwnd) : Dialog(Template()), hwnd_(hwnd) {}

    std::atomic<int> printed{0};

  protected:
    void OnCommand(const Command& command) override {
        if (command.id == kButton) ++printed;
    }
    // Selects "Letter" and checks kRadioA in the group A to C, so Shift+Tab into the group has a
    // chosen button to land on.
    bool OnInitDialog() override {
        auto* combo = Get<DropDownList>(kCombo);
        combo->AddString("Letter");
        combo->AddString("A4");
        combo->SetCurSel(0);
        CheckRadioButton(kRadioA, kRadioC, kRadioA);
        GetControl(kHiddenLabel)->Show(false);
        hwnd_ = GetHwnd();
        return true;
    }

  private:
    static DialogTemplate Template() {
        DialogTemplate t;
        t.name = "IDD_FOCUS";
        t.caption = "Focus";
        t.cx = 200;
        t.cy = 120;
        // cstyle::kGroup starts a new group at kRadioA, kCombo and kOther. Each label and the
        // group box come just before the control their mnemonic focuses.
        t.controls = {
            {kButton, ControlKind::Button, "&Print", {10, 10, 50, 14}},
            {kCheck, ControlKind::CheckBox, "&Collate", {10, 30, 80, 10}},
            {kRadioA, ControlKind::RadioButton, "A", {10, 45, 40, 10}, cstyle::kGroup},
            {kRadioB, ControlKind::RadioButton, "B", {10, 57, 40, 10}},
            {kRadioC, ControlKind::RadioButton, "C", {10, 69, 40, 10}},
            {kCombo, ControlKind::DropDownList, "", {10, 85, 80, 50}, cstyle::kGroup},
            {kOther, ControlKind::Button, "Other", {120, 10, 50, 14}, cstyle::kGroup},
            {kNameLabel, ControlKind::Label, "&Name:", {100, 30, 30, 8}},
            {kName, ControlKind::Edit, "", {130, 28, 60, 12}},
            {kPasswordGroup, ControlKind::GroupBox, "Pass&word", {100, 45, 95, 30}},
            {kPassword, ControlKind::Edit, "", {105, 57, 60, 12}, cstyle::kPassword},
            {kHiddenLabel, ControlKind::Label, "&Hidden:", {100, 80, 30, 8}},
            {kHidden, ControlKind::Edit, "", {130, 78, 60, 12}},
        };
        return t;
    }
    std::atomic<Hwnd>& hwnd_;
};

// Runs FocusDialog modally on thread_ and waits for OnInitDialog to publish the handle. It then
// finds the Qt window and activates it, so that key clicks reach it. TearDown posts a quit and
// pumps until the thread has ended.
class QtFocus : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(thread_.Start());
        ASSERT_TRUE(PumpUntil([this] { return hwnd_ != 0; }));
        window_ = test::WaitForQtWindow("IDD_FOCUS");
        ASSERT_NE(window_, nullptr);
        window_->activateWindow();
        ASSERT_TRUE(PumpUntil([this] { return window_->isActiveWindow(); }));
    }
    void TearDown() override {
        thread_.PostQuit(0);
        EXPECT_TRUE(test::PumpUntilEnded(thread_));
    }
    // -1 means no answer yet, so the pump ends once the posted task has run on the dialog's
    // thread.
    int Focused() {
        std::atomic<int> id{-1};
        PostWindowTask(hwnd_, [&id](Dialog& d) { id = d.FocusedId(); });
        EXPECT_TRUE(PumpUntil([&id] { return id != -1; }));
        return id;
    }
    // SyncWindow must succeed before the next picture or key press relies on the new focus.
    void FocusByProgram(int id) {
        PostWindowTask(hwnd_, [id](Dialog& d) { d.SetFocus(id); });
        ASSERT_TRUE(SyncWindow(hwnd_));
    }
    // A missing widget gives a null QImage, which the focus test rejects.
    QImage Picture(int id) {
        QWidget* widget = window_->ControlWidget(id);
        return widget ? widget->grab().toImage() : QImage();
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Keys go to the widget Qt has focused, as a real key press would.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        ASSERT_TRUE(SyncWindow(hwnd_));
    }

    int Printed() {
        std::atomic<int> printed{-1};
        PostWindowTask(hwnd_, [&printed](Dialog& d) {
            printed = static_cast<FocusDialog&>(d).printed.load();
        });
        EXPECT_TRUE(PumpUntil([&printed] { return printed != -1; }));
        return printed;
    }
    bool Checked(int id) {
        std::atomic<int> checked{-1};
        PostWindowTask(hwnd_, [&checked, id](Dialog& d) { checked = d.IsChecked(id) ? 1 : 0; });
        EXPECT_TRUE(PumpUntil([&checked] { return checked != -1; }));
        return checked == 1;
    }

    test::Watchdog watchdog_{std::chrono::seconds(60)};
    std::atomic<Hwnd> hwnd_{0};
    // thread_ is declared after hwnd_, so the atomic it hands to the dialog already exists; SetUp
    // starts the thread.
    Thread thread_{[this] {
        FocusDialog dialog(hwnd_);
        dialog.DoModal();
        return 0;
    }};
    QtWindow* window_ = nullptr;
};

// Each control is pictured with the focus on kOther and then on itself. The two images must
// differ, which shows the focus is drawn.
TEST_F(QtFocus, FocusSetByTheProgramIsDrawn) {
    for (const int id :
         {FocusDialog::kButton, FocusDialog::kCheck, FocusDialog::kRadioA, FocusDialog::kCombo}) {
        SCOPED_TRACE(id);
        FocusByProgram(FocusDialog::kOther);
        const QImage without = Picture(id);
        FocusByProgram(id);
        EXPECT_TRUE(window_->ControlWidget(id)->hasFocus());
        const QImage with = Picture(id);
        ASSERT_FALSE(with.isNull());
        EXPECT_NE(with, without) << "the focus cannot be seen";
    }
}

// From the combo, Shift+Tab goes to the checked kRadioA, and Down moves to kRadioB and checks it.
// Two Ups from B then go to A and wrap round to C. Backtab from kOther comes back to kCombo.
TEST_F(QtFocus, ShiftTabAndArrowKeysMoveTheFocus) {
    FocusByProgram(FocusDialog::kCombo);
    // Back from the list to the chosen radio button, then to the check box.
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), FocusDialog::kRadioA);
    Press(Qt::Key_Down);
    EXPECT_EQ(Focused(), FocusDialog::kRadioB);
    std::atomic<bool> chosen{false};
    PostWindowTask(hwnd_, [&chosen](Dialog& d) { chosen = d.IsChecked(FocusDialog::kRadioB); });
    EXPECT_TRUE(PumpUntil([&chosen] { return chosen.load(); }));
    EXPECT_TRUE(window_->ControlWidget(FocusDialog::kRadioB)->hasFocus());
    Press(Qt::Key_Up);
    Press(Qt::Key_Up);
    EXPECT_EQ(Focused(), FocusDialog::kRadioC);
    FocusByProgram(FocusDialog::kOther);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), FocusDialog::kCombo);
}

TEST_F(QtFocus, MnemonicsOfLabelsAndGroupsFocusTheNextControl) {
    struct Case {
        Qt::Key key;
        int from, focused;
    };
    // A label's or a group box's letter gives the focus to the control after it; a hidden one
    // does nothing. From an edit as from a button.
    const Case cases[] = {{Qt::Key_N, FocusDialog::kOther, FocusDialog::kName},
                          {Qt::Key_W, FocusDialog::kName, FocusDialog::kPassword},
                          {Qt::Key_N, FocusDialog::kPassword, FocusDialog::kName},
                          {Qt::Key_H, FocusDialog::kOther, FocusDialog::kOther}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FocusByProgram(c.from);
        Press(c.key, Qt::AltModifier);
        EXPECT_EQ(Focused(), c.focused);
        EXPECT_TRUE(window_->ControlWidget(c.focused)->hasFocus());
    }
    // None of these mnemonics may have pressed Print.
    EXPECT_EQ(Printed(), 0);
}

// Alt+P from an edit presses Print once and leaves the check box unchecked. Alt+C checks Collate
// and moves the focus to it.
TEST_F(QtFocus, MnemonicsOfButtonsPressThem) {
    FocusByProgram(FocusDialog::kName);
    Press(Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(PumpUntil([this] { return Printed() == 1; }));
    EXPECT_FALSE(Checked(FocusDialog::kCheck));
    FocusByProgram(FocusDialog::kName);
    Press(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(PumpUntil([this] { return Checked(FocusDialog::kCheck); }));
    EXPECT_EQ(Focused(), FocusDialog::kCheck);
}

}  // namespace
}  // namespace pdv
