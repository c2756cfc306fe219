/*
 * Owns one read-only descriptor: Open makes it without blocking, Duplicate copies it keeping
 * close-on-exec, Size and ReadAt use fstat and pread so no shared offset moves, and a move hands
 * the descriptor over, leaving -1 behind.
 */
#include "platform/sys/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pdv {

namespace {

// Non-blocking, so that a named pipe given as a document cannot hang the open; no terminal
// becomes the program's controlling one.
constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

}  // namespace

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    // Guards a self-move, which would otherwise close the descriptor it then takes.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ReadOnlyFile ReadOnlyFile::Open(const std::string& path, Links links) {
    return ReadOnlyFile(::open(path.c_str(), kFlags | (links == Links::kRefuse ? O_NOFOLLOW : 0)));
}

ReadOnlyFile ReadOnlyFile::Duplicate() const {
    return ReadOnlyFile(fd_ < 0 ? -1 : ::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
}

std::optional<uint64_t> ReadOnlyFile::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::size_t ReadOnlyFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
    std::size_t done = 0;
    // Loops because pread may return fewer bytes than asked; zero at the end of the file or any
    // failure other than EINTR ends it.
    while (fd_ >= 0 && done < out.size()) {
        const ssize_t n =
            ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void ReadOnlyFile::Close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace pdv
