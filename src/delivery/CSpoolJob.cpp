/*
 * Sends each document to one local printer's spooler queue as a held job, released only once the
 * next document starts or the object finishes, so a cancel can still drop it. Open sets queue_;
 * StartDocument, Write, Cancel and Finish then act on the current jobId_, and the destructor calls
 * Finish so the last job is released. After a new document starts and after each accepted write,
 * the notice is told fileIndex_.
 */
#include "delivery/CSpoolJob.h"

#include <chrono>
#include <thread>

#include "delivery/SendMessages.h"

namespace pdv {

namespace {

// ReleaseWithRetries calls ReleaseJob up to 11 times with 10 pauses between them, 200 ms each,
// about 2 s in all.
constexpr int kReleaseRetries = 10;
constexpr auto kReleaseRetryPause = std::chrono::milliseconds(200);

}  // namespace

CSpoolJob::CSpoolJob(WritableNotice notice, int fileIndex)
    : notice_(std::move(notice)), fileIndex_(fileIndex), spooler_(ConnectSpooler()) {}

CSpoolJob::~CSpoolJob() {
    Finish();
}

CSpoolJob::WritableNotice CSpoolJob::PostWritableTo(Hwnd engine) {
    return [engine](int fileIndex) { PostWritable(engine, fileIndex); };
}

int CSpoolJob::Open(std::string_view printerName, std::string_view portName) {
    QueueInfo queue;
    // A queue whose device URI does not match the port leaves no queue open, so StartDocument then
    // returns 0.
    if (!spooler_->FindQueue(printerName, queue) || !PortMatches(queue.DeviceUri, portName)) {
        queue_.clear();
        return 0;
    }
    queue_ = queue.Name;
    return 1;
}

void CSpoolJob::ReleaseWithRetries() {
    for (int attempt = 0; !spooler_->ReleaseJob(queue_, jobId_) && attempt < kReleaseRetries;
         ++attempt) {
        std::this_thread::sleep_for(kReleaseRetryPause);
    }
}

int CSpoolJob::StartDocument(std::string_view documentName) {
    if (queue_.empty()) return 0;
    // The document must be complete before its job can be released.
    spooler_->EndDocument();
    if (jobId_) {
        ReleaseWithRetries();
        jobId_ = 0;
    }
    jobId_ = spooler_->StartHeldJob(queue_, std::string(documentName));
    if (notice_) notice_(fileIndex_);
    return 1;
}

int CSpoolJob::Write(const void* bytes, std::size_t length) {
    if (queue_.empty() || !jobId_ || !spooler_->WriteDocument(bytes, length)) return 0;
    if (notice_) notice_(fileIndex_);
    return 1;
}

int CSpoolJob::Cancel() {
    // Ending the document first is harmless: the job is held, so none of it prints.
    spooler_->EndDocument();
    if (jobId_) {
        spooler_->CancelJob(queue_, jobId_);
        jobId_ = 0;
    }
    return 1;
}

int CSpoolJob::Finish() {
    spooler_->EndDocument();
    if (jobId_) {
        spooler_->ReleaseJob(queue_, jobId_);
        jobId_ = 0;
    }
    queue_.clear();
    return 1;
}

}  // namespace pdv
