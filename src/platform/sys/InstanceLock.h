#pragma once

#include <string>

namespace pdv {

// The single-instance lock: an exclusive flock on a file in the user's runtime folder named after
// the user and the installation's lock name. The kernel releases it when the process dies, so a
// crashed instance never blocks the next start.
class InstanceLock {
  public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock() { Release(); }

    enum class Result { Acquired, HeldElsewhere, Failed };
    Result Acquire(const std::string& name);
    void Release();

    // The lock file's path for a name: any byte that could change the path is escaped. Empty when
    // the user has no private runtime folder.
    static std::string PathFor(const std::string& name);

  private:
    int fd_ = -1;
};

}  // namespace pdv
