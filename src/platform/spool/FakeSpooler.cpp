/*
 * Simulates a print spooler in memory for tests: FakeSpooler keeps queues, jobs and failure
 * switches under lock_, and each Connection it hands out is a PrintQueue working on that shared
 * state while tracking the one document it has open. Every access takes lock_, so connections may
 * run on separate threads.
 */
#include "platform/spool/FakeSpooler.h"

namespace pdv {

class FakeSpooler::Connection : public PrintQueue {
  public:
    explicit Connection(FakeSpooler& spooler) : spooler_(spooler) {}

    bool ListQueues(std::vector<QueueInfo>& queues) override {
        std::lock_guard lock(spooler_.lock_);
        queues.clear();
        if (spooler_.failListing_) return false;
        queues = spooler_.queues_;
        return true;
    }

    bool ListJobs(const std::string& queue, std::vector<QueueJob>& jobs) override {
        std::lock_guard lock(spooler_.lock_);
        jobs.clear();
        if (spooler_.failListing_) return false;
        // Cancelled and completed jobs are hidden, matching a listing of jobs not yet done.
        for (const auto& job : spooler_.jobs_) {
            if (job.Queue == queue && job.State != JobState::Cancelled &&
                job.State != JobState::Completed) {
                jobs.push_back({job.Id, job.State});
            }
        }
        return true;
    }

    int StartHeldJob(const std::string& queue, const std::string& title) override {
        std::lock_guard lock(spooler_.lock_);
        // A connection opens one document at a time, and only on a queue added with AddQueue.
        if (document_ || !HasQueue(queue)) return 0;
        Job job;
        job.Id = spooler_.nextJobId_++;
        job.Queue = queue;
        job.Title = title;
        job.DocumentOpen = true;
        spooler_.jobs_.push_back(job);
        document_ = job.Id;
        return job.Id;
    }

    bool WriteDocument(const void* bytes, std::size_t length) override {
        std::lock_guard lock(spooler_.lock_);
        Job* job = Find(document_);
        // Find(0) gives null, so writing with no open document fails, as does every write while
        // FailWrites is on.
        if (!job || spooler_.failWrites_) return false;
        job->Data.append(static_cast<const char*>(bytes), length);
        return true;
    }

    bool EndDocument() override {
        std::lock_guard lock(spooler_.lock_);
        if (Job* job = Find(document_)) job->DocumentOpen = false;
        document_ = 0;
        return true;
    }

    bool ReleaseJob(const std::string& queue, int id) override {
        std::lock_guard lock(spooler_.lock_);
        Job* job = Find(id);
        if (!job || job->Queue != queue || job->State != JobState::Held) return false;
        // Failures are spent only on releases that would otherwise succeed: after FailReleases(2)
        // the next two valid releases return false and the third goes through.
        if (spooler_.releasesToFail_ > 0) {
            --spooler_.releasesToFail_;
            return false;
        }
        job->State = JobState::Pending;
        // ReleaseOrder numbers releases 1, 2, 3 across all connections, so a test can check the
        // order in which jobs were let go.
        job->ReleaseOrder = ++spooler_.releasedCount_;
        return true;
    }

    bool CancelJob(const std::string& queue, int id) override {
        std::lock_guard lock(spooler_.lock_);
        Job* job = Find(id);
        // A second cancel of the same job fails.
        if (!job || job->Queue != queue || job->State == JobState::Cancelled) return false;
        job->State = JobState::Cancelled;
        return true;
    }

  private:
    bool HasQueue(const std::string& name) const {
        for (const auto& q : spooler_.queues_) {
            if (q.Name == name) return true;
        }
        return false;
    }
    Job* Find(int id) {
        for (auto& job : spooler_.jobs_) {
            // Id 0 never matches, which is what lets document_ 0 stand for no open document.
            if (id && job.Id == id) return &job;
        }
        return nullptr;
    }

    FakeSpooler& spooler_;
    int document_ = 0;  // job whose document this connection has open
};

void FakeSpooler::AddQueue(QueueInfo queue) {
    std::lock_guard lock(lock_);
    queues_.push_back(std::move(queue));
}

void FakeSpooler::AddForeignJob(const std::string& queue) {
    std::lock_guard lock(lock_);
    Job job;
    job.Id = nextJobId_++;
    job.Queue = queue;
    // A foreign job is pending from the start, so it is listed but ReleaseJob refuses it as not
    // held.
    job.State = JobState::Pending;
    jobs_.push_back(job);
}

void FakeSpooler::FailReleases(int count) {
    std::lock_guard lock(lock_);
    releasesToFail_ = count;
}

void FakeSpooler::FailWrites(bool fail) {
    std::lock_guard lock(lock_);
    failWrites_ = fail;
}

void FakeSpooler::FailListing(bool fail) {
    std::lock_guard lock(lock_);
    failListing_ = fail;
}

std::vector<FakeSpooler::Job> FakeSpooler::Jobs() const {
    std::lock_guard lock(lock_);
    // Returns a copy taken under the lock, so it stays fixed while connections change jobs.
    return jobs_;
}

std::unique_ptr<PrintQueue> FakeSpooler::Connect() {
    // The connection holds a reference, so the spooler must outlive it.
    return std::make_unique<Connection>(*this);
}

}  // namespace pdv
