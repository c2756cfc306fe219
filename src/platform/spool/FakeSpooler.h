#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/spool/PrintQueue.h"

namespace pdv {

// An in-memory print spooler for unit tests: queues set up by the test, jobs kept with all their
// bytes and their state. Connections from any thread share it.
class FakeSpooler {
  public:
    struct Job {
        int Id = 0;
        std::string Queue;
        std::string Title;
        std::string Data;
        bool DocumentOpen = false;
        JobState State = JobState::Held;
        int ReleaseOrder = 0;  // 1 for the first job released, then 2, ...; 0 while not released
    };

    void AddQueue(QueueInfo queue);
    // A job some other program left in a queue.
    void AddForeignJob(const std::string& queue);
    // The next `count` releases fail, as a busy spooler's would.
    void FailReleases(int count);
    // From now on writes fail (true) or succeed (false).
    void FailWrites(bool fail);
    void FailListing(bool fail);

    std::vector<Job> Jobs() const;

    // A connection to this spooler; the spooler must outlive it.
    std::unique_ptr<PrintQueue> Connect();

  private:
    class Connection;

    mutable std::mutex lock_;
    std::vector<QueueInfo> queues_;
    std::vector<Job> jobs_;
    int nextJobId_ = 1;
    int releasesToFail_ = 0;
    int releasedCount_ = 0;
    bool failWrites_ = false;
    bool failListing_ = false;
};

}  // namespace pdv
