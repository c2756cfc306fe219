#include "platform/sys/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"

namespace pdv {

std::string InstanceLock::PathFor(const std::string& name) {
    // Names of up to 255 bytes may escape to more than a file name may hold: those are hashed.
    const std::string folder = RuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + InstanceFileStem(name, 200) + ".lock";
}

InstanceLock::Result InstanceLock::Acquire(const std::string& name) {
    Release();
    const std::string path = PathFor(name);
    if (path.empty()) return Result::Failed;
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return Result::Failed;
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return Result::Acquired;
    const bool busy = errno == EWOULDBLOCK;
    close(fd_);
    fd_ = -1;
    return busy ? Result::HeldElsewhere : Result::Failed;
}

void InstanceLock::Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace pdv
