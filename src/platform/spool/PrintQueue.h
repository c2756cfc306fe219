#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pdv {

// One queue of the local print spooler.
struct QueueInfo {
    std::string Name;
    std::string DeviceUri;  // the port name the rest of the program compares and shows
    std::string Location;
    std::string MakeAndModel;  // stands for the driver name
    std::string Monitor;      // the status monitor the installer named for this queue, may be empty
    std::string MonitorUser;  // the account the installer named for that monitor, may be empty
};

enum class JobState { Pending, Held, Processing, Stopped, Cancelled, Aborted, Completed };

struct QueueJob {
    int Id = 0;
    JobState State = JobState::Pending;
};

// A connection to the print spooler, used by one thread. A job is made held with one document;
// the document stays open for writing until EndDocument, and the job prints only once released.
class PrintQueue {
  public:
    virtual ~PrintQueue() = default;

    virtual bool ListQueues(std::vector<QueueInfo>& queues) = 0;
    // Jobs of the queue that have not ended yet.
    virtual bool ListJobs(const std::string& queue, std::vector<QueueJob>& jobs) = 0;

    // Makes a held job and opens its document. Returns the job id, or 0 on failure.
    virtual int StartHeldJob(const std::string& queue, const std::string& title) = 0;
    // Appends to the open document; false when there is none or the spooler refused.
    virtual bool WriteDocument(const void* bytes, std::size_t length) = 0;
    // Closes the open document; true also when none was open.
    virtual bool EndDocument() = 0;
    virtual bool ReleaseJob(const std::string& queue, int job) = 0;
    virtual bool CancelJob(const std::string& queue, int job) = 0;

    bool FindQueue(std::string_view name, QueueInfo& queue);
};

// Every part of the program reaches the spooler through this factory, so that tests can put a
// fake spooler in place of the system's.
using SpoolerFactory = std::function<std::unique_ptr<PrintQueue>()>;
std::unique_ptr<PrintQueue> ConnectSpooler();
// Replaces the factory; an empty one restores the system's spooler.
void SetSpoolerFactory(SpoolerFactory factory);

// Records keep a port name in at most this many bytes. A longer device URI is kept cut there
// (never inside a UTF-8 character) and must still name its queue.
inline constexpr std::size_t kMaxPortChars = 63;

// True when the port name a record holds stands for `deviceUri`: the same text, or the URI cut
// as a record cuts it. Case matters.
bool PortMatches(std::string_view deviceUri, std::string_view port);

// 1 when any queue whose device URI is `port` (as PortMatches compares them) has a job that has not
// ended yet.
int PortHasJob(PrintQueue& spooler, std::string_view port);

}  // namespace pdv
