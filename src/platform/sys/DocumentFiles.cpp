#include "platform/sys/DocumentFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace pdv {
namespace {

// Non-blocking, so that a named pipe given as a document cannot hang the open.
constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

std::mutex mutex;
std::map<std::string, int> pinned;  // path -> descriptor, -1 when it could not be opened

}  // namespace

void PinDocument(const std::string& path) {
    std::lock_guard lock(mutex);
    if (pinned.count(path)) return;
    pinned[path] = ::open(path.c_str(), kFlags | O_NOFOLLOW);
}

int OpenDocument(const std::string& path) {
    {
        std::lock_guard lock(mutex);
        if (const auto it = pinned.find(path); it != pinned.end())
            return it->second < 0 ? -1 : ::fcntl(it->second, F_DUPFD_CLOEXEC, 0);
    }
    return ::open(path.c_str(), kFlags);
}

void UnpinDocuments() {
    std::lock_guard lock(mutex);
    for (const auto& [path, fd] : pinned)
        if (fd >= 0) ::close(fd);
    pinned.clear();
}

}  // namespace pdv
