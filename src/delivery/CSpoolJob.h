#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/looper/Message.h"
#include "platform/spool/PrintQueue.h"

namespace pdv {

// One local printer's documents through the print spooler. Each document becomes a job that is
// spooled held and released only when the next document starts or the job is finished, so the
// printer never starts a document that may still be cancelled.
class CSpoolJob {
  public:
    // Told the file index whenever the job may be written; the engine turns it into its
    // writable message.
    using WritableNotice = std::function<void(int fileIndex)>;

    explicit CSpoolJob(WritableNotice notice, int fileIndex = 0);
    // The notice of a job that belongs to the engine window `engine`: WM_SEND_WRITABLE.
    static WritableNotice PostWritableTo(Hwnd engine);
    ~CSpoolJob();  // finishes, so what was spooled prints
    CSpoolJob(const CSpoolJob&) = delete;
    CSpoolJob& operator=(const CSpoolJob&) = delete;

    // Opens the queue; 1 only when its device URI is `portName` (see PortMatches).
    int Open(std::string_view printerName, std::string_view portName);
    // Releases the previous document and starts a held one named `documentName`; 0 when no
    // queue is open.
    int StartDocument(std::string_view documentName);
    // Appends all bytes to the current document; 0 when the spooler refused them.
    int Write(const void* bytes, std::size_t length);
    // Drops the current document: it never prints.
    int Cancel();
    // Releases the current document and closes the queue.
    int Finish();

    void SetFileIndex(int fileIndex) { fileIndex_ = fileIndex; }
    int JobId() const { return jobId_; }

  private:
    void ReleaseWithRetries();

    WritableNotice notice_;
    int fileIndex_;
    std::unique_ptr<PrintQueue> spooler_;
    std::string queue_;  // empty while no queue is open
    int jobId_ = 0;
};

}  // namespace pdv
