/*
 * Wraps one IPv4 datagram socket descriptor: fd_ is -1 whenever no socket is open, each operation
 * checks it first, and each blocking call is retried when a signal interrupts it.
 */
#include "platform/net/UdpSocket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pdv {

namespace {

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address;
    sa.sin_port = htons(port);
    return sa;
}

bool SetFlag(int fd, int option) {
    const int on = 1;
    return setsockopt(fd, SOL_SOCKET, option, &on, sizeof on) == 0;
}

}  // namespace

UdpSocket::~UdpSocket() {
    Close();
}

// The source is left at -1 so its destructor closes nothing.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        // The self-move check keeps Close from shutting the descriptor that is about to be kept.
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool UdpSocket::Open() {
    // Reopening closes any earlier socket first, so its descriptor is not lost.
    Close();
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return fd_ >= 0;
}

void UdpSocket::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool UdpSocket::EnableBroadcast() {
    return fd_ >= 0 && SetFlag(fd_, SO_BROADCAST);
}

bool UdpSocket::Bind(uint32_t address, uint16_t port) {
    const sockaddr_in sa = MakeAddress(address, port);
    return fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

uint16_t UdpSocket::LocalPort() const {
    sockaddr_in sa{};
    socklen_t size = sizeof sa;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &size) != 0) return 0;
    return ntohs(sa.sin_port);
}

bool UdpSocket::Connect(uint32_t address, uint16_t port) {
    const sockaddr_in sa = MakeAddress(address, port);
    return fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

bool UdpSocket::Send(std::span<const uint8_t> bytes) {
    if (fd_ < 0) return false;
    ssize_t sent;
    do {
        sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    // Only a send of every byte counts as success; an error gives -1, which never equals the size.
    return sent == static_cast<ssize_t>(bytes.size());
}

bool UdpSocket::SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> bytes) {
    if (fd_ < 0) return false;
    const sockaddr_in sa = MakeAddress(address, port);
    ssize_t sent;
    do {
        sent = sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                      reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(bytes.size());
}

UdpSocket::Wait UdpSocket::WaitReadable(std::chrono::milliseconds timeout) {
    if (fd_ < 0) return Wait::kFailed;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // The time left is recomputed from a fixed deadline, so an interrupted poll does not
        // restart the full timeout; rounding up turns 0.3 ms left into 1 ms instead of a zero wait
        // that returns at once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        // A ready descriptor without POLLIN, such as one reporting an error or hang-up, counts as
        // failed.
        if (ready > 0) return (p.revents & POLLIN) ? Wait::kReadable : Wait::kFailed;
        if (ready == 0) return Wait::kTimedOut;
        if (errno != EINTR) return Wait::kFailed;
    }
}

bool UdpSocket::ReceiveFrom(std::span<uint8_t> buffer, Datagram& datagram) {
    if (fd_ < 0) return false;
    sockaddr_in sa{};
    socklen_t size = sizeof sa;
    ssize_t got;
    do {
        // MSG_TRUNC reports the datagram's real length, so an oversized one is seen as such.
        got = recvfrom(fd_, buffer.data(), buffer.size(), MSG_TRUNC,
                       reinterpret_cast<sockaddr*>(&sa), &size);
    } while (got < 0 && errno == EINTR);
    // With MSG_TRUNC, a 1500-byte datagram read into a 512-byte buffer returns 1500, which exceeds
    // the buffer and fails, while the datagram has still been taken off the socket.
    if (got < 0 || static_cast<std::size_t>(got) > buffer.size()) return false;
    datagram.Length = static_cast<std::size_t>(got);
    datagram.SourceAddress = sa.sin_addr.s_addr;
    datagram.SourcePort = ntohs(sa.sin_port);
    return true;
}

}  // namespace pdv
