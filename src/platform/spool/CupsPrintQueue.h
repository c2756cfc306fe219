#pragma once

#include <string>

#include "platform/spool/PrintQueue.h"

typedef struct _http_s http_t;

namespace pdv {

struct CupsLibrary;

// The print spooler through libcups: its own connection to the server that CUPS_SERVER or the
// client configuration names, made at first use, through the given client library (by default
// the program's one, loaded then).
class CupsPrintQueue : public PrintQueue {
  public:
    explicit CupsPrintQueue(const CupsLibrary* library = nullptr);
    ~CupsPrintQueue() override;
    CupsPrintQueue(const CupsPrintQueue&) = delete;
    CupsPrintQueue& operator=(const CupsPrintQueue&) = delete;

    bool ListQueues(std::vector<QueueInfo>& queues) override;
    bool ListJobs(const std::string& queue, std::vector<QueueJob>& jobs) override;
    int StartHeldJob(const std::string& queue, const std::string& title) override;
    bool WriteDocument(const void* bytes, std::size_t length) override;
    bool EndDocument() override;
    bool ReleaseJob(const std::string& queue, int job) override;
    bool CancelJob(const std::string& queue, int job) override;

    // The queue option in which the installer names a queue's status monitor.
    static constexpr const char* kMonitorOption = "pdv-monitor-default";
    // The queue option naming the account the monitor runs as.
    static constexpr const char* kMonitorUserOption = "pdv-monitor-user-default";

  private:
    http_t* Connection();

    const CupsLibrary* cups_;
    http_t* http_ = nullptr;
    std::string documentQueue_;  // empty when no document is open
};

}  // namespace pdv
