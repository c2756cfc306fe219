/*
 * Checks that blocking UI waits on worker threads keep each thread's own loop running and do not
 * block one another: a modal dialog on one thread, a message box on another. It also checks that a
 * quit ends a box without an answer, and how box requests turn into QMessageBox text, icon and
 * default button. Counters are written by each window's thread and read by the test thread, so
 * they are atomic. BothRun posts a ping to each side and then pumps until both sides show new
 * timer ticks and the ping.
 */
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <atomic>

#include "QtTestSupport.h"
#include "platform/looper/Thread.h"
#include "platform/looper/WindowRegistry.h"
#include "platform/ui/MessageBox.h"

namespace pdv {
namespace {

using test::PumpUntil;

// A message number in the user range; both the dialog and the faceless receiver count it as a
// ping.
constexpr MessageId kPing = WM_USER + 5;

// Counts its timer's ticks and the pings posted to it: proof that its thread's loop runs.
struct Counters {
    std::atomic<int> ticks{0};
    std::atomic<int> pings{0};
    std::atomic<Hwnd> hwnd{0};
};

class TickingDialog : public Dialog {
  public:
    // The counters are held by reference, so they must outlive the dialog; the test's locals do.
    explicit TickingDialog(Counters& counters) : Dialog(Template()), counters_(counters) {}

  protected:
    bool OnInitDialog() override {
        // Timer 1 fires every 10 ms. The handle is published after the timer is set, so a nonzero
        // handle means ticking has already begun.
        SetTimer(1, std::chrono::milliseconds(10));
        counters_.hwnd = GetHwnd();
        return true;
    }
    void OnMessage(Message& message) override {
        if (message.msg == WM_TIMER) ++counters_.ticks;
        if (message.msg == kPing) ++counters_.pings;
    }

  private:
    static DialogTemplate Template() {
        DialogTemplate t;
        t.name = "IDD_TICKING";
        t.caption = "Ticking";
        t.cx = 120;
        t.cy = 50;
        t.controls = {{IDOK, ControlKind::Button, "OK", {35, 25, 50, 14}, cstyle::kDefault, 0}};
        return t;
    }
    Counters& counters_;
};

// A window with no face: only a timer and pings, on a thread that then asks a question.
class Ticker : public Receiver {
  public:
    // The handle is built from this object in the initialiser list; counters_ is declared before
    // it, so it is set first. The timer is registered with the current thread's looper, so a
    // Ticker has to be created on the thread whose loop should deliver to it, here the box's
    // thread.
    explicit Ticker(Counters& counters) : counters_(counters), handle_(*this) {
        Looper::Current()->SetTimer(handle_.get(), 1, std::chrono::milliseconds(10));
        counters_.hwnd = handle_.get();
    }
    void HandleMessage(Message& message) override {
        if (message.msg == WM_TIMER) ++counters_.ticks;
        if (message.msg == kPing) ++counters_.pings;
    }

  private:
    Counters& counters_;
    WindowHandle handle_;
};

// Returns the first visible message box among the top-level widgets, or null if there is none.
QMessageBox* OpenBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<QMessageBox*>(widget);
        if (box && box->isVisible()) return box;
    }
    return nullptr;
}

bool BothRun(Counters& a, Counters& b) {
    // Takes the counts before posting, so only ticks and pings that arrive after this point
    // satisfy the wait.
    const int ticksA = a.ticks, ticksB = b.ticks, pingsA = a.pings, pingsB = b.pings;
    Looper::Post(a.hwnd, kPing);
    Looper::Post(b.hwnd, kPing);
    return PumpUntil([&] {
        // Needs at least three new ticks and one new ping on each side; if either loop is stalled,
        // the pump times out and this returns false.
        return a.ticks >= ticksA + 3 && b.ticks >= ticksB + 3 && a.pings > pingsA && b.pings > pingsB;
    });
}

TEST(QtModal, AModalDialogAndABoxOnOtherThreadsStayIndependent) {
    test::Watchdog watchdog(std::chrono::seconds(30));
    Counters dialogSide, boxSide;
    std::atomic<int> dialogResult{-1}, boxAnswer{-1};

    Thread dialogThread([&] {
        TickingDialog dialog(dialogSide);
        dialogResult = static_cast<int>(dialog.DoModal());
        return 0;
    });
    Thread boxThread([&] {
        Ticker ticker(boxSide);
        // The box blocks this thread until it is answered or a quit arrives, while the Ticker
        // created just before keeps receiving timer messages.
        boxAnswer = static_cast<int>(
            MessageBox("Go on?", "Prindova", MessageBoxButtons::YesNo, MessageBoxIcon::Question));
        return 0;
    });
    ASSERT_TRUE(dialogThread.Start());
    ASSERT_TRUE(boxThread.Start());

    QtWindow* window = test::WaitForQtWindow("IDD_TICKING");
    ASSERT_NE(window, nullptr);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (box = OpenBox()) != nullptr; }));
    EXPECT_EQ(box->text(), "Go on?");
    // A box without an owner blocks no window.
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_TRUE(window->TakesInput());

    // Each thread waits in its own loop, and each loop keeps delivering.
    EXPECT_TRUE(BothRun(dialogSide, boxSide));

    // The dialog ends while the box is still open; the box's thread goes on regardless.
    auto* ok = dynamic_cast<QPushButton*>(window->ControlWidget(IDOK));
    ASSERT_NE(ok, nullptr);
    // Pressing OK ends only the dialog: the box's answer stays -1 and the box thread's timer keeps
    // ticking.
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return dialogResult != -1; }));
    EXPECT_EQ(dialogResult, static_cast<int>(DialogResult::Ok));
    EXPECT_EQ(boxAnswer, -1);
    const int ticks = boxSide.ticks;
    EXPECT_TRUE(PumpUntil([&] { return boxSide.ticks >= ticks + 3; }));

    // Pressing No then answers the box, and after that both threads can end.
    QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return boxAnswer != -1; }));
    EXPECT_EQ(boxAnswer, static_cast<int>(DialogResult::No));
    EXPECT_TRUE(test::PumpUntilEnded(dialogThread));
    EXPECT_TRUE(test::PumpUntilEnded(boxThread));
}

TEST(QtModal, AQuitEndsTheWaitAndClosesTheBoxWithoutAnswer) {
    test::Watchdog watchdog;
    std::atomic<int> answer{-1};
    Thread asking([&] {
        answer = static_cast<int>(MessageBox("Waiting", "Prindova"));
        return 0;
    });
    ASSERT_TRUE(asking.Start());
    ASSERT_TRUE(PumpUntil([] { return OpenBox() != nullptr; }));
    // The quit reaches the box's thread while it waits; the box returns DialogResult::None and its
    // window closes.
    asking.PostQuit(0);
    ASSERT_TRUE(PumpUntil([&] { return answer != -1; }));
    EXPECT_EQ(answer, static_cast<int>(DialogResult::None));
    EXPECT_TRUE(PumpUntil([] { return OpenBox() == nullptr; }));
    EXPECT_TRUE(test::PumpUntilEnded(asking));
}

TEST(QtModal, BoxTextsAreShownAsTheyStandAndTheDefaultAnswerIsPreselected) {
    test::Watchdog watchdog;
    struct Case {
        MessageBoxRequest request;
        QString shown;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton preselected;
        DialogResult enterGives;
    };
    // The first case shows CR LF becoming LF, with markup shown as literal text. The second shows
    // an explicit default of No being preselected. The third shows Yes being preselected for
    // Yes/No when no default is given.
    const Case cases[] = {
        {{"Not supported:\r\n<b>a.doc</b>\r\n", "Prindova", MessageBoxButtons::Ok,
          MessageBoxIcon::Error},
         "Not supported:\n<b>a.doc</b>\n", QMessageBox::Critical, QMessageBox::Ok, DialogResult::Ok},
        {{"Cancel printing?", "Prindova", MessageBoxButtons::YesNo, MessageBoxIcon::Question,
          DialogResult::No},
         "Cancel printing?", QMessageBox::Question, QMessageBox::No, DialogResult::No},
        {{"Replace?", "Prindova", MessageBoxButtons::YesNo, MessageBoxIcon::Warning},
         "Replace?", QMessageBox::Warning, QMessageBox::Yes, DialogResult::Yes},
    };
    for (const Case& c : cases) {
        std::atomic<int> answer{-1};
        Thread asking([&] {
            answer = static_cast<int>(MessageBox(c.request));
            return 0;
        });
        ASSERT_TRUE(asking.Start());
        QMessageBox* box = nullptr;
        ASSERT_TRUE(PumpUntil([&] { return (box = OpenBox()) != nullptr; }));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(box->windowTitle(), "Prindova");
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->defaultButton(), box->button(c.preselected));
        // Return presses the preselected button, so the answer must equal that button's result.
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(PumpUntil([&] { return answer != -1; }));
        EXPECT_EQ(answer, static_cast<int>(c.enterGives)) << c.request.text;
        ASSERT_TRUE(test::PumpUntilEnded(asking));
        // Waits until the box is gone, so the next case cannot find the previous box.
        ASSERT_TRUE(PumpUntil([] { return OpenBox() == nullptr; }));
    }
}

}  // namespace
}  // namespace pdv
