/*
 * Each launched progress window gets two threads: a companion, handed to its send engine, and a
 * CProgressThread that runs the window modally and quits the companion's loop once the window is
 * gone. Launch starts the companion first, because the window thread needs its loop.
 * ProgressWindows owns the window threads under a mutex, and WaitAll joins them.
 */
#include "delivery/CProgressThread.h"

#include "delivery/CProgressDlg.h"

namespace pdv {
namespace {

// Stands for a progress window on its engine's side: waiting for it waits for the window, and
// dropping it never blocks.
class ProgressCompanion : public Thread {
  public:
    // The quit is posted to its own loop before the wait, so the wait ends as soon as that loop
    // stops, whether or not the window is still open.
    ~ProgressCompanion() override {
        PostQuit(0);
        WaitFor(*this);
    }
};

}  // namespace

CProgressThread::CProgressThread(const ProgressStart& start, std::string languageFile,
                                 std::atomic<int32_t>& liveAutoClose, LooperRef companion)
    : Thread([this] { return Work(); }),
      start_(start),
      languageFile_(std::move(languageFile)),
      liveAutoClose_(liveAutoClose),
      companion_(std::move(companion)) {}

CProgressThread::~CProgressThread() {
    WaitFor(*this);
}

int CProgressThread::Work() {
    {
        CProgressDlg window(start_, languageFile_, liveAutoClose_);
        window.DoModal();
    }
    companion_.PostQuit(0);
    return 0;
}

ProgressLauncher ProgressWindows::Launcher() {
    return [this](const ProgressStart& start) { return Launch(start); };
}

std::unique_ptr<Thread> ProgressWindows::Launch(const ProgressStart& start) {
    auto companion = std::make_unique<ProgressCompanion>();
    // If the companion fails to start, no window is made. If the window thread fails, the
    // companion's destructor quits and joins it.
    if (!companion->Start()) return nullptr;
    auto window =
        std::make_unique<CProgressThread>(start, languageFile_, liveAutoClose_, companion->Loop());
    if (!window->Start()) return nullptr;
    std::lock_guard lock(mutex_);
    windows_.push_back(std::move(window));
    return companion;
}

void ProgressWindows::WaitAll() {
    std::vector<std::unique_ptr<CProgressThread>> windows;
    {
        std::lock_guard lock(mutex_);
        // The list is swapped out under the lock and waited on outside it, so engines can still
        // launch while this runs. Windows launched after the swap are not waited for here.
        windows.swap(windows_);
    }
    for (const auto& window : windows) WaitFor(*window);
}

}  // namespace pdv
