/*
 * Runs one outgoing non-blocking IPv4 TCP connection on the connecting thread's looper, from
 * connect through sending to a delivered or forced close. Connect starts the connect and watches
 * the socket for writability, with a timerfd as the connect deadline. The socket event or the
 * timer resolves the attempt into BecomeConnected or Fail. After that, the socket watch stays off
 * except while a Send waits for room. Drain and CloseGracefully half-close the stream and read
 * away the peer's replies, CloseHard resets it, and all of them share state_, error_, the watch
 * ids and the timer descriptor.
 */
#include "platform/net/AsyncTcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/net/ConnectionsOnTermination.h"
#include "platform/net/Ipv4Address.h"

namespace pdv {

namespace {

// What a peer that keeps talking may make us read away at the end of a conversation, so that it
// cannot hold the closing thread.
constexpr std::size_t kDrainDiscardLimit = 1 << 20;
// Caps what one Drain call reads away: 64 KiB, so at most four 16384-byte reads, keeping a looper
// callback short however much the peer sends.
constexpr std::size_t kDropPerDrainCall = 64 * 1024;

}  // namespace

AsyncTcpSocket::~AsyncTcpSocket() {
    CloseHard();
}

bool AsyncTcpSocket::Connect(std::string_view host, uint16_t port,
                             std::chrono::milliseconds connectTimeout, Handlers handlers) {
    // Dropping any earlier connection first clears old watches, timer and registration before
    // fields are reused; error_ is reset only after that.
    CloseHard();
    error_ = 0;
    looper_ = Looper::Current();
    const auto address = ResolveIPv4(host);
    if (!looper_ || !address) {
        error_ = EINVAL;
        return false;
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    halfClosed_ = peerEnded_ = false;
    // registered_ records whether this descriptor was registered, so CloseDescriptor unregisters
    // exactly the ones that were.
    registered_ = resetOnTermination_ && termination::RegisterConnection(fd_);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = *address;
    // EINPROGRESS is the usual answer of a non-blocking connect; any other error closes the
    // descriptor and returns false with Error() set.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 &&
        errno != EINPROGRESS) {
        error_ = errno;
        CloseDescriptor();
        return false;
    }
    // Even a connection made at once is reported through the looper, like one under way.
    handlers_ = std::move(handlers);
    state_ = State::kConnecting;
    socketWatch_ = looper_->Watch(fd_, io::kWritable, [this](IoEvents e) { OnSocketEvent(e); });

    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(connectTimeout).count();
    itimerspec due{};
    due.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    due.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    // An all-zero it_value disarms a timerfd instead of firing it, so a zero time-out becomes 1 ns
    // and fails at once. A time-out of 1500 ms gives 1 s and 500000000 ns.
    if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0) due.it_value.tv_nsec = 1;
    if (timerFd_ < 0 || ::timerfd_settime(timerFd_, 0, &due, nullptr) != 0) {
        error_ = errno;
        CloseHard();
        return false;
    }
    timerWatch_ = looper_->Watch(timerFd_, io::kReadable, [this](IoEvents) { OnConnectTimeout(); });
    return true;
}

void AsyncTcpSocket::OnSocketEvent(IoEvents) {
    if (state_ == State::kConnecting) {
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the outcome of the pending connect; if reading it fails, getsockopt's own
        // errno counts as the failure.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) {
            Fail(error);
            return;
        }
        BecomeConnected();
        return;
    }
    // Connected and a send had to wait: one call per wait. A hang-up or error shows in the
    // next send, where the caller learns it together with what was taken.
    looper_->SetWatchInterest(socketWatch_, io::kNone);
    if (state_ == State::kConnected && handlers_.writable) handlers_.writable();
}

void AsyncTcpSocket::OnConnectTimeout() {
    // The state check drops a timer event that arrives after the attempt was already resolved.
    if (state_ == State::kConnecting) Fail(ETIMEDOUT);
}

void AsyncTcpSocket::BecomeConnected() {
    // The state is set before `writable` runs, so a Send from the handler goes through. If
    // getsockname fails, the local address and port keep their earlier values.
    state_ = State::kConnected;
    looper_->SetWatchInterest(socketWatch_, io::kNone);
    if (timerWatch_) looper_->Unwatch(timerWatch_);
    timerWatch_ = 0;
    if (timerFd_ >= 0) ::close(timerFd_);
    timerFd_ = -1;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
        localAddress_ = local.sin_addr.s_addr;
        localPort_ = ntohs(local.sin_port);
    }
    if (handlers_.writable) handlers_.writable();
}

void AsyncTcpSocket::Fail(int error) {
    // Only a failed connect reaches `failed`; later failures reach the caller through Send's or
    // Drain's result and Error().
    const bool wasConnecting = state_ == State::kConnecting;
    state_ = State::kFailed;
    error_ = error;
    StopWatching();
    if (wasConnecting && handlers_.failed) handlers_.failed(error);
}

AsyncTcpSocket::SendResult AsyncTcpSocket::Send(std::span<const uint8_t> bytes) {
    SendResult result;
    if (state_ == State::kConnecting) {
        result.status = SendStatus::kWouldBlock;  // the connect's own event follows
        return result;
    }
    if (state_ != State::kConnected) {
        result.status = SendStatus::kFailed;
        result.error = error_ ? error_ : ENOTCONN;
        return result;
    }
    // Partial sends are retried at the new offset until every byte is taken or the socket would
    // block. An empty span returns kAllTaken with nothing taken.
    while (result.taken < bytes.size()) {
        const ssize_t n =
            ::send(fd_, bytes.data() + result.taken, bytes.size() - result.taken, MSG_NOSIGNAL);
        if (n >= 0) {
            result.taken += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            result.status = SendStatus::kWouldBlock;
            // Re-arms the watch so OnSocketEvent calls `writable` once there is room.
            looper_->SetWatchInterest(socketWatch_, io::kWritable);
            return result;
        }
        result.status = SendStatus::kFailed;
        result.error = errno;
        Fail(errno);
        return result;
    }
    return result;
}

bool AsyncTcpSocket::DropIncoming(std::size_t& budget) {
    uint8_t discard[16384];
    while (budget > 0 && !peerEnded_) {
        // Each read is bounded by the remaining budget. A read of 0 means the peer closed its
        // side; any other error besides EINTR or would-block also ends it and fails the
        // connection.
        const ssize_t n = ::recv(fd_, discard, std::min(sizeof discard, budget), MSG_DONTWAIT);
        if (n > 0) {
            budget -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Would-block means nothing more to read now: the peer is still open.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        peerEnded_ = true;
        if (n < 0) Fail(errno);
    }
    return !peerEnded_;
}

AsyncTcpSocket::DrainState AsyncTcpSocket::Drain() {
    DrainState state;
    if (state_ != State::kConnected) {
        state.status = DrainStatus::kFailed;
        if (error_ == 0) error_ = ENOTCONN;
        return state;
    }
    if (!halfClosed_) {
        // The first Drain removes the watches so no further `writable` call can follow the
        // half-close; halfClosed_ keeps the shutdown to one.
        StopWatching();
        if (::shutdown(fd_, SHUT_WR) != 0) {
            Fail(errno);
            state.status = DrainStatus::kFailed;
            return state;
        }
        halfClosed_ = true;
    }
    // A reset shows in the read; a peer that only closed its side may still take our bytes.
    std::size_t budget = kDropPerDrainCall;
    DropIncoming(budget);
    int error = 0;
    socklen_t length = sizeof error;
    // A pending socket error that the read did not surface still fails the connection here.
    if (state_ == State::kConnected &&
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) {
        Fail(error);
    }
    int queued = 0;
    // SIOCOUTQ reports bytes still in the send queue, sent or not but unacknowledged.
    if (state_ == State::kConnected && ::ioctl(fd_, SIOCOUTQ, &queued) != 0) Fail(errno);
    if (state_ != State::kConnected) {
        state.status = DrainStatus::kFailed;
        return state;
    }
    state.queued = static_cast<std::size_t>(queued);
    // Both conditions are needed: 0 queued with the peer still open gives kQueued.
    state.status = queued == 0 && peerEnded_ ? DrainStatus::kDelivered : DrainStatus::kQueued;
    return state;
}

void AsyncTcpSocket::CloseGracefully(std::chrono::milliseconds timeout) {
    if (fd_ < 0) return;
    StopWatching();
    // If the connection is not up or shutdown fails, nothing is read and the descriptor is simply
    // closed.
    if (state_ == State::kConnected && (halfClosed_ || ::shutdown(fd_, SHUT_WR) == 0)) {
        halfClosed_ = true;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::size_t budget = kDrainDiscardLimit;
        // The deadline and the limit are checked on every pass: a peer that keeps sending
        // must not hold us here.
        for (;;) {
            if (!DropIncoming(budget)) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The remaining time is truncated to whole milliseconds, so under 1 ms left ends the
            // loop. With 500 ms and 200 ms gone, poll waits at most 300 ms.
            if (left.count() <= 0 || budget == 0) break;
            // Poll's result is not checked; the next DropIncoming tells what happened.
            pollfd readable{fd_, POLLIN, 0};
            ::poll(&readable, 1, static_cast<int>(left.count()));
        }
    }
    CloseDescriptor();
}

void AsyncTcpSocket::CloseHard() {
    if (fd_ < 0) return;
    StopWatching();
    // Linger on with a zero time makes close send a reset and discard anything queued.
    const linger cut{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &cut, sizeof cut);
    CloseDescriptor();
}

void AsyncTcpSocket::StopWatching() {
    if (looper_ && socketWatch_) looper_->Unwatch(socketWatch_);
    if (looper_ && timerWatch_) looper_->Unwatch(timerWatch_);
    // A watch id of 0 marks no watch, which StopWatching and BecomeConnected test.
    socketWatch_ = timerWatch_ = 0;
    if (timerFd_ >= 0) ::close(timerFd_);
    timerFd_ = -1;
}

void AsyncTcpSocket::CloseDescriptor() {
    StopWatching();
    if (registered_) termination::UnregisterConnection(fd_);
    registered_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // kFailed is kept after closing so Send and Drain still report the failure with Error();
    // otherwise the state becomes kClosed.
    if (state_ != State::kFailed) state_ = State::kClosed;
}

std::string ConnectionErrorText(int error) {
    switch (error) {
        case 0:
            return "The connection is working.";
        case ECONNREFUSED:
            return "The printer refused the connection; its print port may be switched off.";
        case ETIMEDOUT:
            return "The printer did not answer in time.";
        case EHOSTUNREACH:
        case ENETUNREACH:
        case EHOSTDOWN:
        case ENETDOWN:
            return "The printer cannot be reached on the network.";
        case ECONNRESET:
        case EPIPE:
        case ECONNABORTED:
            return "The printer closed the connection.";
        case EADDRNOTAVAIL:
        case EINVAL:
            return "The printer's address is not valid.";
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            return "The computer has run out of network resources.";
        default:
            // Error numbers without a case of their own fall back to the system's text for them.
            return std::string("The connection to the printer failed (") + std::strerror(error) +
                   ").";
    }
}

}  // namespace pdv
