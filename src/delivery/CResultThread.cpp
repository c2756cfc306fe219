/*
 * Runs the result window modally on this thread. The handle is published through the dialog's
 * opened callback. Once the window ends, its counts are copied into atomics that other threads
 * read. The destructor joins the thread.
 */
#include "delivery/CResultThread.h"

#include "delivery/CResultDlg.h"

namespace pdv {

CResultThread::CResultThread(int32_t autoClose, std::string languageFile,
                             std::atomic<int32_t>& liveAutoClose, PersistentSettings* profile)
    : ResultWindowThread([this] { return Work(); }),
      autoClose_(autoClose),
      languageFile_(std::move(languageFile)),
      liveAutoClose_(liveAutoClose),
      profile_(profile) {}

CResultThread::~CResultThread() {
    WaitFor(*this);
}

int CResultThread::Work() {
    CResultDlg window(autoClose_, languageFile_, liveAutoClose_, profile_,
                      [this](Hwnd hwnd) { window_.store(hwnd); });
    window.DoModal();
    // The counts are stored after DoModal returns, so they are final only once the thread has
    // ended.
    sent_.store(window.Sent());
    cancelled_.store(window.Cancelled());
    reported_.store(window.Reported());
    return 0;
}

}  // namespace pdv
