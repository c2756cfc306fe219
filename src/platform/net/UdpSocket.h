#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pdv {

// A blocking IPv4 datagram socket with a bounded wait for the next datagram. Addresses are in
// network byte order, ports in host order. The descriptor closes with the object.
class UdpSocket {
  public:
    enum class Wait { kReadable, kTimedOut, kFailed };

    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool Open();
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    bool EnableBroadcast();
    bool Bind(uint32_t address, uint16_t port);
    // The local port after Bind or the first send (0 when unknown).
    uint16_t LocalPort() const;

    // Fixes the peer: sends go there and only its datagrams are received from then on.
    bool Connect(uint32_t address, uint16_t port);
    bool Send(std::span<const uint8_t> bytes);
    bool SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> bytes);
    Wait WaitReadable(std::chrono::milliseconds timeout);

    struct Datagram {
        std::size_t Length;
        uint32_t SourceAddress;
        uint16_t SourcePort;
    };
    // One datagram into buffer. Fails (false) on an error and on a datagram longer than the
    // buffer, which is consumed and dropped rather than taken cut short.
    bool ReceiveFrom(std::span<uint8_t> buffer, Datagram& datagram);

  private:
    int fd_ = -1;
};

}  // namespace pdv
