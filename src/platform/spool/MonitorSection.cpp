/*
 * Derives the shared-memory name and wake-socket path of a printer's status monitor, and reads the
 * device ID that monitor publishes. Each name-building step validates the monitor name first and
 * returns empty on failure, and ReadMonitorSection refuses an empty name, so an invalid monitor
 * never reaches shm_open. IsTrustedMonitorObject is the one ownership test: here it is applied to
 * the section's owner and mode, and WakeMonitor applies it to the socket peer's uid.
 */
#include "platform/spool/MonitorSection.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pdv {

namespace {

constexpr std::size_t kMaxMonitorName = 64;
constexpr const char* kSpoolerUser = "lp";
// A longer section is read only up to this many bytes; it is not refused.
constexpr std::size_t kMaxSectionBytes = 65535;

// No '/' passes, so a valid monitor name is always a single path component. Bytes outside this set
// are refused in monitor names and escaped in ports.
bool IsPlainByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

}  // namespace

bool IsValidMonitorName(std::string_view monitor) {
    if (monitor.empty() || monitor.size() > kMaxMonitorName || monitor.front() == '.') {
        return false;
    }
    for (unsigned char c : monitor) {
        if (!IsPlainByte(c)) return false;
    }
    return true;
}

std::string MonitorSectionName(std::string_view monitor, std::string_view port) {
    if (!IsValidMonitorName(monitor)) return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name = "/";
    name += monitor;
    for (unsigned char c : port) {
        if (IsPlainByte(c)) {
            name += static_cast<char>(c);
        } else {
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 15];
        }
    }
    // The name without its slash becomes a file name of the shared-memory folder.
    if (name.size() - 1 > NAME_MAX) return {};
    return name;
}

std::string MonitorSocketFolder() {
    const char* folder = std::getenv("PDV_MONITOR_DIR");
    // An empty variable counts as unset.
    return folder && *folder ? folder : "/run/pdv-monitor";
}

std::string MonitorWakePath(std::string_view monitor) {
    if (!IsValidMonitorName(monitor)) return {};
    std::string path = MonitorSocketFolder();
    path += '/';
    path += monitor;
    path += ".sock";
    // The path needs room for its terminating NUL, hence >=.
    if (path.size() >= sizeof(sockaddr_un::sun_path)) return {};
    return path;
}

bool IsTrustedMonitorObject(unsigned uid, unsigned mode, std::string_view monitorUser) {
    // The write-bit test comes first, so even a root-owned object that group or others may write
    // is refused. A socket peer passes mode 0.
    if ((mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    if (uid == 0) return true;
    // An account that cannot be looked up, including one whose entry does not fit the buffer,
    // simply does not match.
    for (const std::string_view account : {std::string_view(kSpoolerUser), monitorUser}) {
        if (account.empty()) continue;
        const std::string name(account);
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        if (getpwnam_r(name.c_str(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
            found->pw_uid == uid) {
            return true;
        }
    }
    return false;
}

bool ReadMonitorSection(const std::string& name, std::string_view monitorUser,
                        std::vector<uint8_t>& bytes) {
    // Cleared first, so every false return leaves bytes empty.
    bytes.clear();
    if (name.empty()) return false;
    // Without blocking: another user may have put a FIFO under the name, whose open would wait
    // for a writer for ever.
    const int fd = shm_open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return false;
    // Reading through the descriptor rather than a mapping: a monitor that shrinks the section
    // while we read cannot make us fault.
    struct stat st {};
    // A FIFO or any other non-regular object under the name is refused.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              IsTrustedMonitorObject(st.st_uid, st.st_mode, monitorUser);
    if (ok) {
        const auto size = static_cast<std::size_t>(st.st_size);
        // A section of 70000 bytes yields its first 65535.
        bytes.resize(size < kMaxSectionBytes ? size : kMaxSectionBytes);
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n =
                pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            // End of file before st_size means the section shrank. What was read is kept and ok
            // stays true, even with no bytes.
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    close(fd);
    return ok;
}

}  // namespace pdv
