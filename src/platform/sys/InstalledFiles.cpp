/*
 * Places, links and removes files for other programs, each failure reported as text built from
 * errno. Writes and links first make the missing folders above the target, from the top down, then
 * put the result under a temporary name beside the target and rename it over. Removal can then
 * prune the folders left empty, up to a given top.
 */
#include "platform/sys/InstalledFiles.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace pdv {
namespace {

// Reads errno, so it must be called before any other system call can change it.
std::string Why(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// "/a/b" gives "/a"; "/a" and "b" give empty, so the root is never made or removed.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

bool MakeFolders(const std::string& folder, std::string& error) {
    if (folder.empty()) return true;
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        error = Why("cannot make the folder", folder);
        return false;
    }
    if (!MakeFolders(ParentOf(folder), error)) return false;
    // EEXIST is tolerated for a folder that appears between the stat and the mkdir.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        error = Why("cannot make the folder", folder);
        return false;
    }
    return true;
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view text, unsigned mode,
                    std::string& error) {
    if (!MakeFolders(ParentOf(path), error)) return false;
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = Why("cannot write", path);
        return false;
    }
    // mkstemp makes the file with mode 0600; fchmod gives it the asked mode before any text is
    // written.
    bool ok = fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin.
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so the name takes over only after the text has
    // reached the disk.
    ok = ok && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
    error = Why("cannot write", path);
    unlink(temporary.c_str());
    return false;
}

bool MakeSymbolicLink(const std::string& target, const std::string& path, std::string& error) {
    if (!MakeFolders(ParentOf(path), error)) return false;
    // Made under a temporary name and renamed, so an old link is replaced in one step.
    const std::string temporary = path + ".new-link";
    // Clears a temporary link left by an earlier failed call, since symlink refuses an existing
    // name.
    unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0) {
        error = Why("cannot link", path);
        return false;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = Why("cannot link", path);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

RemoveResult RemoveFileAt(const std::string& path, std::string& error) {
    if (unlink(path.c_str()) == 0) return RemoveResult::kRemoved;
    if (errno == ENOENT) return RemoveResult::kMissing;
    error = Why("cannot remove", path);
    return RemoveResult::kFailed;
}

void RemoveEmptyFoldersAbove(const std::string& path, const std::string& top) {
    // "/m/a/b.x" with top "/m" tries "/m/a", then stops at "/m", which is not longer than top; a
    // failing rmdir, as on a non-empty folder, ends the walk.
    for (std::string folder = ParentOf(path);
         folder.size() > top.size() && folder.compare(0, top.size(), top) == 0;
         folder = ParentOf(folder))
        if (rmdir(folder.c_str()) != 0) return;
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string FolderOfCode(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname || info.dli_fname[0] == 0) return {};
    std::unique_ptr<char, decltype(&std::free)> real(realpath(info.dli_fname, nullptr), &std::free);
    if (!real) return {};
    return ParentOf(real.get());
}

}  // namespace pdv
