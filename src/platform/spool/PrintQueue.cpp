/*
 * Picks the spooler connection, either a test's factory or a CupsPrintQueue. It also answers queue
 * and port questions through PrintQueue's listing calls.
 */
#include "platform/spool/PrintQueue.h"

#include <mutex>

#include "platform/base/Utf8.h"
#include "platform/spool/CupsPrintQueue.h"

namespace pdv {

namespace {

std::mutex g_factoryLock;
SpoolerFactory g_factory;

}  // namespace

// A listing failure and a missing name both return false and leave queue untouched. The first
// queue with exactly that name wins.
bool PrintQueue::FindQueue(std::string_view name, QueueInfo& queue) {
    std::vector<QueueInfo> queues;
    if (!ListQueues(queues)) return false;
    for (auto& q : queues) {
        if (q.Name == name) {
            queue = std::move(q);
            return true;
        }
    }
    return false;
}

std::unique_ptr<PrintQueue> ConnectSpooler() {
    {
        std::lock_guard lock(g_factoryLock);
        // The factory runs while the lock is held, so it must not call SetSpoolerFactory.
        if (g_factory) return g_factory();
    }
    return std::make_unique<CupsPrintQueue>();
}

void SetSpoolerFactory(SpoolerFactory factory) {
    std::lock_guard lock(g_factoryLock);
    g_factory = std::move(factory);
}

bool PortMatches(std::string_view deviceUri, std::string_view port) {
    if (deviceUri == port) return true;
    // A URI of 63 bytes or fewer matches only by equality.
    return deviceUri.size() > kMaxPortChars && port == CutUtf8(deviceUri, kMaxPortChars);
}

int PortHasJob(PrintQueue& spooler, std::string_view port) {
    std::vector<QueueInfo> queues;
    // A failed queue listing reports 0, and a queue whose jobs cannot be listed is passed over.
    if (!spooler.ListQueues(queues)) return 0;
    for (const auto& q : queues) {
        if (!PortMatches(q.DeviceUri, port)) continue;
        std::vector<QueueJob> jobs;
        if (spooler.ListJobs(q.Name, jobs) && !jobs.empty()) return 1;
    }
    return 0;
}

}  // namespace pdv
