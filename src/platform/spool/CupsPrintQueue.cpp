#include "platform/spool/CupsPrintQueue.h"

#include <cups/cups.h>

#include <cstring>

namespace pdv {

namespace {

constexpr int kConnectTimeoutMs = 30000;

std::string QueueUri(const std::string& queue) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.c_str());
    return uri;
}

ipp_t* NewQueueRequest(ipp_op_t op, const std::string& queue) {
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 QueueUri(queue).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

// Sends the request (which it frees) and tells whether the server carried it out.
bool Succeeds(http_t* http, ipp_t* request, const char* resource) {
    ipp_t* response = cupsDoRequest(http, request, resource);
    ippDelete(response);
    return response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

JobState ToJobState(int state) {
    switch (state) {
        case IPP_JSTATE_HELD:
            return JobState::Held;
        case IPP_JSTATE_PROCESSING:
            return JobState::Processing;
        case IPP_JSTATE_STOPPED:
            return JobState::Stopped;
        case IPP_JSTATE_CANCELED:
            return JobState::Cancelled;
        case IPP_JSTATE_ABORTED:
            return JobState::Aborted;
        case IPP_JSTATE_COMPLETED:
            return JobState::Completed;
        default:
            return JobState::Pending;
    }
}

void TakePrinterAttribute(ipp_attribute_t* attr, QueueInfo& queue) {
    const char* name = ippGetName(attr);
    const char* value = ippGetString(attr, 0, nullptr);
    if (!value) return;
    if (!std::strcmp(name, "printer-name")) {
        queue.Name = value;
    } else if (!std::strcmp(name, "device-uri")) {
        queue.DeviceUri = value;
    } else if (!std::strcmp(name, "printer-location")) {
        queue.Location = value;
    } else if (!std::strcmp(name, "printer-make-and-model")) {
        queue.MakeAndModel = value;
    } else if (!std::strcmp(name, CupsPrintQueue::kMonitorOption)) {
        queue.Monitor = value;
    } else if (!std::strcmp(name, CupsPrintQueue::kMonitorUserOption)) {
        queue.MonitorUser = value;
    }
}

}  // namespace

CupsPrintQueue::~CupsPrintQueue() {
    if (http_) httpClose(http_);
}

http_t* CupsPrintQueue::Connection() {
    if (!http_) {
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             kConnectTimeoutMs, nullptr);
    }
    return http_;
}

bool CupsPrintQueue::ListQueues(std::vector<QueueInfo>& queues) {
    queues.clear();
    http_t* http = Connection();
    if (!http || !documentQueue_.empty()) return false;
    static const char* const kWanted[] = {"printer-name",     "device-uri",
                                          "printer-location", "printer-make-and-model",
                                          kMonitorOption,     kMonitorUserOption};
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    if (!response) {
        // A server without queues answers "not found"; that is an empty list, not a failure.
        return cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    }
    // The answer holds one group of attributes per queue, separated by unnamed markers.
    QueueInfo current;
    auto flush = [&] {
        if (!current.Name.empty()) queues.push_back(std::move(current));
        current = QueueInfo{};
    };
    for (ipp_attribute_t* attr = ippFirstAttribute(response); attr;
         attr = ippNextAttribute(response)) {
        if (!ippGetName(attr) || ippGetGroupTag(attr) != IPP_TAG_PRINTER) {
            flush();
            continue;
        }
        TakePrinterAttribute(attr, current);
    }
    flush();
    ippDelete(response);
    return true;
}

bool CupsPrintQueue::ListJobs(const std::string& queue, std::vector<QueueJob>& jobs) {
    jobs.clear();
    http_t* http = Connection();
    if (!http || !documentQueue_.empty()) return false;
    static const char* const kWanted[] = {"job-id", "job-state"};
    ipp_t* request = NewQueueRequest(IPP_OP_GET_JOBS, queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "not-completed");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    if (!response) return false;
    const bool ok = cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
    QueueJob current;
    auto flush = [&] {
        if (current.Id > 0) jobs.push_back(current);
        current = QueueJob{};
    };
    for (ipp_attribute_t* attr = ippFirstAttribute(response); attr;
         attr = ippNextAttribute(response)) {
        const char* name = ippGetName(attr);
        if (!name || ippGetGroupTag(attr) != IPP_TAG_JOB) {
            flush();
        } else if (!std::strcmp(name, "job-id")) {
            current.Id = ippGetInteger(attr, 0);
        } else if (!std::strcmp(name, "job-state")) {
            current.State = ToJobState(ippGetInteger(attr, 0));
        }
    }
    flush();
    ippDelete(response);
    return ok;
}

int CupsPrintQueue::StartHeldJob(const std::string& queue, const std::string& title) {
    http_t* http = Connection();
    if (!http || !documentQueue_.empty()) return 0;
    cups_option_t hold{const_cast<char*>("job-hold-until"), const_cast<char*>("indefinite")};
    const int job = cupsCreateJob(http, queue.c_str(), title.c_str(), 1, &hold);
    if (job <= 0) return 0;
    // The document goes out unchanged: the raw format keeps every filter away from it.
    if (cupsStartDocument(http, queue.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(http, queue.c_str(), job, 0);
        return 0;
    }
    documentQueue_ = queue;
    return job;
}

bool CupsPrintQueue::WriteDocument(const void* bytes, std::size_t length) {
    if (documentQueue_.empty()) return false;
    return cupsWriteRequestData(http_, static_cast<const char*>(bytes), length) ==
           HTTP_STATUS_CONTINUE;
}

bool CupsPrintQueue::EndDocument() {
    if (documentQueue_.empty()) return true;
    const ipp_status_t status = cupsFinishDocument(http_, documentQueue_.c_str());
    documentQueue_.clear();
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

bool CupsPrintQueue::ReleaseJob(const std::string& queue, int job) {
    http_t* http = Connection();
    if (!http || !documentQueue_.empty()) return false;
    ipp_t* request = NewQueueRequest(IPP_OP_RELEASE_JOB, queue);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    return Succeeds(http, request, "/jobs");
}

bool CupsPrintQueue::CancelJob(const std::string& queue, int job) {
    http_t* http = Connection();
    if (!http || !documentQueue_.empty()) return false;
    ipp_t* request = NewQueueRequest(IPP_OP_CANCEL_JOB, queue);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    return Succeeds(http, request, "/jobs");
}

}  // namespace pdv
