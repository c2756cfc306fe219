/*
 * Pinned paths map to read-only files under one mutex; OpenDocument duplicates a pinned file or
 * opens an unpinned path afresh.
 */
#include "platform/sys/DocumentFiles.h"

#include <map>
#include <mutex>

namespace pdv {
namespace {

std::mutex mutex;
std::map<std::string, ReadOnlyFile> pinned;  // path -> its file, not open when it could not be

}  // namespace

void PinDocument(const std::string& path) {
    std::lock_guard lock(mutex);
    // A path pinned twice keeps its first opening.
    if (pinned.count(path)) return;
    pinned.emplace(path, ReadOnlyFile::Open(path, ReadOnlyFile::Links::kRefuse));
}

ReadOnlyFile OpenDocument(const std::string& path) {
    {
        std::lock_guard lock(mutex);
        if (const auto it = pinned.find(path); it != pinned.end()) return it->second.Duplicate();
    }
    // Opened outside the lock, so a slow open holds up no other caller.
    return ReadOnlyFile::Open(path);
}

void UnpinDocuments() {
    std::lock_guard lock(mutex);
    pinned.clear();
}

}  // namespace pdv
