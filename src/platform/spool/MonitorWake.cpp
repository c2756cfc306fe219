#include "platform/spool/MonitorWake.h"

#include "platform/spool/MonitorSection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace pdv {

namespace {

constexpr std::size_t kReplyBytes = 256;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Waits for `events` on fd until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

}  // namespace

bool WakeMonitor(const std::string& socketPath, std::string_view printerName,
                 std::string_view monitorUser, int timeoutMs) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, socketPath.data(), socketPath.size());

    Descriptor sock(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (sock.get() < 0) return false;
    // A local socket connects at once or not at all; a monitor too busy to take us is no help.
    if (connect(sock.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        return false;
    }
    // Only a listener of a trusted account is the monitor; anyone may bind a stale name.
    ucred peer{};
    socklen_t peerSize = sizeof peer;
    if (getsockopt(sock.get(), SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 ||
        !IsTrustedMonitorObject(peer.uid, 0, monitorUser)) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);

    std::size_t sent = 0;
    while (sent < printerName.size()) {
        const ssize_t n =
            send(sock.get(), printerName.data() + sent, printerName.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(sock.get(), POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    // The end of our side marks the end of the name.
    shutdown(sock.get(), SHUT_WR);

    // The answer's first bytes are enough; the monitor may keep talking or close.
    char reply[kReplyBytes];
    for (;;) {
        if (!WaitFor(sock.get(), POLLIN, deadline)) return false;
        const ssize_t n = recv(sock.get(), reply, sizeof reply, 0);
        if (n > 0) return true;
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    }
}

}  // namespace pdv
