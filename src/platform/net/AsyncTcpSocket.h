#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/looper/Looper.h"

namespace pdv {

// An outgoing IPv4 TCP connection driven by the looper of the thread that connects it. The
// connect never blocks; when the connection is up, and later whenever a send that would have
// blocked may go on, `writable` is called on that thread. A connection that fails or does not
// come up within the connect time-out calls `failed` instead, once. Every member is for the
// owning thread only; the handlers must not destroy the socket.
class AsyncTcpSocket {
  public:
    enum class SendStatus { kAllTaken, kWouldBlock, kFailed };
    struct SendResult {
        std::size_t taken = 0;  // bytes the system accepted by this call
        SendStatus status = SendStatus::kAllTaken;
        int error = 0;  // errno of a failure
    };
    struct Handlers {
        std::function<void()> writable;
        std::function<void(int error)> failed;
    };

    AsyncTcpSocket() = default;
    ~AsyncTcpSocket();  // closes hard when still open
    AsyncTcpSocket(const AsyncTcpSocket&) = delete;
    AsyncTcpSocket& operator=(const AsyncTcpSocket&) = delete;

    // Starts connecting to host (dotted address or host name) on the calling thread's looper.
    // False when it cannot even start (no looper, unknown host, refused at once); Error() says
    // why. True when the connection is up or under way: the handlers tell the rest.
    bool Connect(std::string_view host, uint16_t port, std::chrono::milliseconds connectTimeout,
                 Handlers handlers);

    bool IsConnected() const { return state_ == State::kConnected; }
    // errno of the failure that ended the connection, 0 while it is sound.
    int Error() const { return error_; }

    // Hands as much of bytes to the system as it takes now. A would-block asks the looper to
    // call `writable` once more can go.
    SendResult Send(std::span<const uint8_t> bytes);

    // After the last byte: the end of data is sent (once), what the peer sends back is read
    // away (a bounded amount per call), and the answer says whether the peer has taken every
    // byte: nothing is left unsent or unacknowledged and the peer has closed its side in turn.
    // An acknowledgement alone is not enough: a peer whose program stopped reading still
    // acknowledges what its buffers hold, and may later reset the connection over it. kFailed
    // when the connection broke first (Error() says why).
    enum class DrainStatus { kDelivered, kQueued, kFailed };
    struct DrainState {
        DrainStatus status = DrainStatus::kQueued;
        std::size_t queued = 0;  // bytes not yet acknowledged by the peer
    };
    DrainState Drain();

    // Ends a finished conversation without losing anything the peer has not read: sends the
    // end of data, reads and drops what the peer still sends until it closes, `timeout` has
    // passed or a bounded amount was dropped, then closes. Closing with replies unread would
    // reset the connection.
    void CloseGracefully(std::chrono::milliseconds timeout);
    // Cuts the connection at once (a reset); what is still queued is dropped.
    void CloseHard();

    // Registers the connection, while it is open, to be reset if the program is ended by a
    // signal. Takes effect from the next Connect.
    void ResetOnTermination(bool reset) { resetOnTermination_ = reset; }

    // The connection's own end, known once connected (network byte order; port in host order).
    uint32_t LocalAddress() const { return localAddress_; }
    uint16_t LocalPort() const { return localPort_; }

  private:
    enum class State { kClosed, kConnecting, kConnected, kFailed };

    void OnSocketEvent(IoEvents events);
    void OnConnectTimeout();
    void BecomeConnected();
    void Fail(int error);
    void StopWatching();
    void CloseDescriptor();
    // Reads and drops what the peer sent, counting it off `budget`; false once the peer ended
    // or broke.
    bool DropIncoming(std::size_t& budget);

    int fd_ = -1;
    int timerFd_ = -1;
    State state_ = State::kClosed;
    int error_ = 0;
    Looper* looper_ = nullptr;
    WatchId socketWatch_ = 0;
    WatchId timerWatch_ = 0;
    Handlers handlers_;
    uint32_t localAddress_ = 0;
    uint16_t localPort_ = 0;
    bool resetOnTermination_ = false;
    bool registered_ = false;
    bool halfClosed_ = false;
    bool peerEnded_ = false;
};

// Words a user understands for a connection's errno ("The printer refused the connection.").
std::string ConnectionErrorText(int error);

}  // namespace pdv
