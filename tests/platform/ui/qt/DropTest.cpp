// Files dragged onto a window from a file manager: a URI list is taken, its local files by
// their paths and anything else by what it says; other drags are not.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "platform/looper/Thread.h"

namespace pdv {
namespace {

using test::PumpUntil;

// Dialog whose template accepts dropped files; it runs on its own thread, so the handle is
// published through an atomic and the dropped names are appended under the test's mutex while the
// test thread reads them.
class DropDialog : public Dialog {
  public:
    DropDialog(std::atomic<Hwnd>& hwnd, std::mutex& mutex, std::vector<std::string>& dropped)
        : Dialog(Template()), hwnd_(hwnd), mutex_(mutex), dropped_(dropped) {}

  protected:
    bool OnInitDialog() override {
        // The test waits for this handle to become nonzero before it looks for the Qt window, so
        // nothing is sent to a dialog that is not yet up.
        hwnd_ = GetHwnd();
        return true;
    }
    void OnMessage(Message& message) override {
        // Only drop messages count here, and their payload is a vector of names with one entry per
        // dropped item, kept in list order.
        if (message.msg != WM_DROPFILES) return;
        std::lock_guard lock(mutex_);
        for (const std::string& name : *message.PayloadAs<std::vector<std::string>>())
            dropped_.push_back(name);
    }

  private:
    static DialogTemplate Template() {
        DialogTemplate t;
        t.name = "IDD_DROP";
        t.caption = "Drop";
        t.cx = 120;
        t.cy = 60;
        // ORs the accept-files flag into the template's default style bits, leaving the other bits
        // as they are.
        t.style |= wstyle::kAcceptFiles;
        t.controls = {{IDCANCEL, ControlKind::Button, "Close", {10, 10, 50, 14}}};
        return t;
    }
    std::atomic<Hwnd>& hwnd_;
    std::mutex& mutex_;
    std::vector<std::string>& dropped_;
};

TEST(QtDrop, AUriListGivesLocalPathsAndNamesTheRest) {
    test::Watchdog watchdog;
    std::atomic<Hwnd> hwnd{0};
    std::mutex mutex;
    std::vector<std::string> dropped;
    Thread thread([&] {
        DropDialog dialog(hwnd, mutex, dropped);
        dialog.DoModal();
        return 0;
    });
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(PumpUntil([&] { return hwnd != 0; }));
    QtWindow* window = test::WaitForQtWindow("IDD_DROP");
    ASSERT_NE(window, nullptr);

    QMimeData text;
    text.setText("/tmp/a.pdf");
    // A plain-text drag is offered first: even when the text reads like a path, drag-enter must
    // leave the event unaccepted.
    QDragEnterEvent textEnter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());

    QMimeData list;
    // The list shows each case: the comment line is skipped, the local file URL is percent-decoded
    // to the path "/tmp/a b.pdf", and the web URL and the file URL with a host are passed on as
    // written.
    list.setData("text/uri-list",
                 "# from a file manager\r\nfile:///tmp/a%20b.pdf\r\nhttps://example.com/c.pdf\r\n"
                 "file://elsewhere/d.pdf\r\n");
    QDragEnterEvent listEnter(QPoint(5, 5), Qt::CopyAction, &list, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &listEnter);
    EXPECT_TRUE(listEnter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &list, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    // The drop turns into a message handled on the dialog's thread; syncing with that thread first
    // makes sure the list is complete before it is read.
    ASSERT_TRUE(test::SyncWindow(hwnd));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(dropped, (std::vector<std::string>{"/tmp/a b.pdf", "https://example.com/c.pdf",
                                                     "file://elsewhere/d.pdf"}));
    }
    // A quit message ends DoModal on the dialog's thread, and the test then pumps Qt until that
    // thread has returned.
    thread.PostQuit(0);
    EXPECT_TRUE(test::PumpUntilEnded(thread));
}

}  // namespace
}  // namespace pdv
