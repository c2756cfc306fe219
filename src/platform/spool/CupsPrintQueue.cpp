/*
 * Implements PrintQueue over libcups, calling it only through a CupsLibrary function table. One
 * HTTP connection is opened lazily by Connection and reused; while documentQueue_ is set that
 * connection is streaming a document, so every request but WriteDocument and EndDocument fails
 * until EndDocument runs. A print therefore goes StartHeldJob, WriteDocument as often as needed,
 * EndDocument, then ReleaseJob, or CancelJob to drop it.
 */
#include "platform/spool/CupsPrintQueue.h"

#include <cstring>

#include "platform/spool/CupsLibrary.h"

namespace pdv {

namespace {

constexpr int kConnectTimeoutMs = 30000;

std::string QueueUri(const CupsLibrary& cups, const std::string& queue) {
    char uri[HTTP_MAX_URI];
    // Builds an ipp URI for the queue on localhost, with HTTP_URI_CODING_ALL percent-encoding the
    // queue name where the path needs it.
    cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                          "/printers/%s", queue.c_str());
    return uri;
}

ipp_t* NewQueueRequest(const CupsLibrary& cups, ipp_op_t op, const std::string& queue) {
    ipp_t* request = cups.ippNewRequest(op);
    // Every queue operation names its queue by printer-uri and its caller by requesting-user-name,
    // taken from the client's current user.
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                      QueueUri(cups, queue).c_str());
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                      cups.cupsUser());
    return request;
}

// Sends the request (which it frees) and tells whether the server carried it out.
bool Succeeds(const CupsLibrary& cups, http_t* http, ipp_t* request, const char* resource) {
    ipp_t* response = cups.cupsDoRequest(http, request, resource);
    cups.ippDelete(response);
    // The response is freed before the result is judged; cupsLastError still holds the request's
    // status, and any code up to IPP_STATUS_OK_EVENTS_COMPLETE is a successful one.
    return response && cups.cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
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
            // Pending, and any state number not listed above, maps to Pending.
            return JobState::Pending;
    }
}

void TakePrinterAttribute(const CupsLibrary& cups, ipp_attribute_t* attr, QueueInfo& queue) {
    const char* name = cups.ippGetName(attr);
    // Only the first value is taken; an attribute with no string value, or with a name not listed
    // below, leaves the entry unchanged.
    const char* value = cups.ippGetString(attr, 0, nullptr);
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
    if (http_) cups_->httpClose(http_);
}

CupsPrintQueue::CupsPrintQueue(const CupsLibrary* library) : cups_(library) {}

http_t* CupsPrintQueue::Connection() {
    // Without a given library, the program's shared one is used, loaded on the first request.
    if (!cups_) cups_ = &CupsLibrary::Shared();
    // Without the client library no server can answer.
    if (!http_ && cups_->loaded) {
        // A failed connect leaves http_ null, so the next request tries again; the connection
        // blocks, with kConnectTimeoutMs bounding the connect.
        http_ = cups_->httpConnect2(cups_->cupsServer(), cups_->ippPort(), nullptr, AF_UNSPEC,
                                    cups_->cupsEncryption(), 1, kConnectTimeoutMs, nullptr);
    }
    return http_;
}

bool CupsPrintQueue::ListQueues(std::vector<QueueInfo>& queues) {
    queues.clear();
    http_t* http = Connection();
    // An open document holds the connection, so the request is refused.
    if (!http || !documentQueue_.empty()) return false;
    static const char* const kWanted[] = {"printer-name",     "device-uri",
                                          "printer-location", "printer-make-and-model",
                                          kMonitorOption,     kMonitorUserOption};
    ipp_t* request = cups_->ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    cups_->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    ipp_t* response = cups_->cupsDoRequest(http, request, "/");
    if (!response) {
        // A server without queues answers "not found"; that is an empty list, not a failure.
        return cups_->cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    }
    // The answer holds one group of attributes per queue, separated by unnamed markers.
    QueueInfo current;
    auto flush = [&] {
        if (!current.Name.empty()) queues.push_back(std::move(current));
        current = QueueInfo{};
    };
    for (ipp_attribute_t* attr = cups_->ippFirstAttribute(response); attr;
         attr = cups_->ippNextAttribute(response)) {
        // An unnamed separator or any attribute outside the printer group, such as the operation
        // attributes leading the answer, closes the current entry: for two queues the answer reads
        // operation attributes, A's attributes, a separator, B's attributes, and the flush after
        // the loop adds B. An entry that never got a printer-name is dropped.
        if (!cups_->ippGetName(attr) || cups_->ippGetGroupTag(attr) != IPP_TAG_PRINTER) {
            flush();
            continue;
        }
        TakePrinterAttribute(*cups_, attr, current);
    }
    flush();
    cups_->ippDelete(response);
    return true;
}

bool CupsPrintQueue::ListJobs(const std::string& queue, std::vector<QueueJob>& jobs) {
    jobs.clear();
    http_t* http = Connection();
    if (!http || !documentQueue_.empty()) return false;
    static const char* const kWanted[] = {"job-id", "job-state"};
    ipp_t* request = NewQueueRequest(*cups_, IPP_OP_GET_JOBS, queue);
    cups_->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                        "not-completed");
    cups_->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    ipp_t* response = cups_->cupsDoRequest(http, request, "/");
    if (!response) return false;
    // A failing status still lets the list be parsed, but the call then returns false.
    const bool ok = cups_->cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
    QueueJob current;
    auto flush = [&] {
        if (current.Id > 0) jobs.push_back(current);
        current = QueueJob{};
    };
    for (ipp_attribute_t* attr = cups_->ippFirstAttribute(response); attr;
         attr = cups_->ippNextAttribute(response)) {
        const char* name = cups_->ippGetName(attr);
        if (!name || cups_->ippGetGroupTag(attr) != IPP_TAG_JOB) {
            flush();
        } else if (!std::strcmp(name, "job-id")) {
            current.Id = cups_->ippGetInteger(attr, 0);
        } else if (!std::strcmp(name, "job-state")) {
            current.State = ToJobState(cups_->ippGetInteger(attr, 0));
        }
    }
    flush();
    cups_->ippDelete(response);
    return ok;
}

int CupsPrintQueue::StartHeldJob(const std::string& queue, const std::string& title) {
    http_t* http = Connection();
    if (!http || !documentQueue_.empty()) return 0;
    // Holding the job indefinitely keeps it from printing until ReleaseJob; cups_option_t declares
    // its strings non-const, hence the casts.
    cups_option_t hold{const_cast<char*>("job-hold-until"), const_cast<char*>("indefinite")};
    const int job = cups_->cupsCreateJob(http, queue.c_str(), title.c_str(), 1, &hold);
    if (job <= 0) return 0;
    // The document goes out unchanged: the raw format keeps every filter away from it.
    if (cups_->cupsStartDocument(http, queue.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        // A job whose document cannot start is cancelled so no held job is left behind; 0 tells
        // the caller nothing was started, the same as a refused create.
        cups_->cupsCancelJob2(http, queue.c_str(), job, 0);
        return 0;
    }
    // Set only on success, it records the queue cupsFinishDocument needs and blocks other requests
    // on the busy connection.
    documentQueue_ = queue;
    return job;
}

bool CupsPrintQueue::WriteDocument(const void* bytes, std::size_t length) {
    if (documentQueue_.empty()) return false;
    // http_ is used directly, since an open document means StartHeldJob made the connection.
    return cups_->cupsWriteRequestData(http_, static_cast<const char*>(bytes), length) ==
           HTTP_STATUS_CONTINUE;
}

bool CupsPrintQueue::EndDocument() {
    if (documentQueue_.empty()) return true;
    const ipp_status_t status = cups_->cupsFinishDocument(http_, documentQueue_.c_str());
    // Cleared even when finishing fails, so later requests are accepted again.
    documentQueue_.clear();
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

bool CupsPrintQueue::ReleaseJob(const std::string& queue, int job) {
    http_t* http = Connection();
    if (!http || !documentQueue_.empty()) return false;
    ipp_t* request = NewQueueRequest(*cups_, IPP_OP_RELEASE_JOB, queue);
    cups_->ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    return Succeeds(*cups_, http, request, "/jobs");
}

bool CupsPrintQueue::CancelJob(const std::string& queue, int job) {
    http_t* http = Connection();
    if (!http || !documentQueue_.empty()) return false;
    ipp_t* request = NewQueueRequest(*cups_, IPP_OP_CANCEL_JOB, queue);
    cups_->ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    return Succeeds(*cups_, http, request, "/jobs");
}

}  // namespace pdv
