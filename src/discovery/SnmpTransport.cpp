#include "discovery/SnmpTransport.h"

#include <array>
#include <optional>
#include <vector>

#include "discovery/SnmpCodec.h"
#include "discovery/SnmpCommunity.h"
#include "discovery/SnmpLocalBroadcast.h"
#include "platform/net/Ipv4Address.h"
#include "platform/net/UdpSocket.h"

namespace pdv {

namespace {

using Clock = std::chrono::steady_clock;
using Datagram = std::array<uint8_t, kSnmpBufferSize>;

constexpr uint32_t kLimitedBroadcast = 0xFFFFFFFFu;

struct EncodedRequest {
    int32_t RequestId = 0;
    Datagram Bytes{};
    std::size_t Length = 0;
};

// Fills an empty community, draws the request-id and encodes the request once for every send.
std::optional<EncodedRequest> Encode(SnmpPdu& request) {
    if (request.Community.empty()) request.Community = DefaultCommunity();
    EncodedRequest encoded;
    encoded.RequestId = NextSnmpRequestId();
    if (EncodeSnmpMessage(request, encoded.RequestId, encoded.Bytes, encoded.Length) != 0) {
        return std::nullopt;
    }
    return encoded;
}

// Reads one datagram and decodes it when it answers the request sent; false for anything else
// (a read error, an oversized datagram, undecodable bytes, another request-id).
bool ReceiveAnswer(UdpSocket& socket, int32_t requestId, SnmpMessage& message, uint32_t& source) {
    Datagram buffer;
    UdpSocket::Datagram datagram{};
    if (!socket.ReceiveFrom(buffer, datagram)) return false;
    source = datagram.SourceAddress;
    return DecodeSnmpMessage(std::span(buffer.data(), datagram.Length), message) == 0 &&
           message.RequestId == requestId;
}

std::chrono::milliseconds FromSeconds(int seconds) {
    return std::chrono::seconds(seconds > 0 ? seconds : 0);
}

}  // namespace

int SnmpQuery(std::string_view host, std::chrono::milliseconds timeout, SnmpPdu& request,
              SnmpPdu& response) {
    const std::optional<EncodedRequest> encoded = Encode(request);
    if (!encoded) return -1;
    const std::optional<uint32_t> address = ResolveIPv4(host);
    if (!address) return -1;
    UdpSocket socket;
    if (!socket.Open() ||
        !socket.SendTo(*address, kSnmpPort, std::span(encoded->Bytes.data(), encoded->Length))) {
        return -1;
    }
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || socket.WaitReadable(left) != UdpSocket::Wait::kReadable) {
            return -1;
        }
        SnmpMessage message;
        uint32_t source = 0;
        if (ReceiveAnswer(socket, encoded->RequestId, message, source)) {
            return ConvertSnmpResponse(message, source, response);
        }
    }
}

int SnmpQuery(std::string_view host, int timeoutSec, SnmpPdu& request, SnmpPdu& response) {
    return SnmpQuery(host, FromSeconds(timeoutSec), request, response);
}

int SnmpQueryAll(std::string_view target, std::chrono::milliseconds timeout, SnmpPdu& request,
                 std::span<SnmpPdu> responses, int32_t& count) {
    count = 0;
    const std::optional<EncodedRequest> encoded = Encode(request);
    if (!encoded) return -1;
    const std::vector<uint32_t> broadcasts = LocalBroadcastAddresses();
    // A single address is asked directly; anything else, the limited broadcast included, goes
    // to every local network.
    const std::optional<uint32_t> parsed = ParseIPv4(target);
    const bool isUnicast = parsed.has_value() && *parsed != kLimitedBroadcast;
    const uint32_t unicast = isUnicast ? *parsed : 0;

    std::size_t stored = 0;
    const std::size_t passes = broadcasts.empty() ? 1 : broadcasts.size();
    for (std::size_t pass = 0; pass < passes; ++pass) {
        const uint32_t destination =
            isUnicast ? unicast : (broadcasts.empty() ? kLimitedBroadcast : broadcasts[pass]);
        UdpSocket socket;
        if (!socket.Open() || !socket.EnableBroadcast()) return -1;
        // A send that fails (a network that is down) leaves this pass nothing to wait for.
        if (!socket.SendTo(destination, kSnmpPort,
                           std::span(encoded->Bytes.data(), encoded->Length))) {
            continue;
        }
        bool destinationAnswered = false;
        // Every answer restarts the wait: the pass ends after timeout without one.
        while (!destinationAnswered && socket.WaitReadable(timeout) == UdpSocket::Wait::kReadable) {
            SnmpMessage message;
            uint32_t source = 0;
            if (!ReceiveAnswer(socket, encoded->RequestId, message, source)) continue;
            destinationAnswered = source == destination;
            if (stored < responses.size()) {
                if (ConvertSnmpResponse(message, source, responses[stored]) != 0) continue;
                ++stored;
            }
            if (count < INT32_MAX) ++count;
        }
        if (destinationAnswered) break;
    }
    return 0;
}

int SnmpQueryAll(std::string_view target, int timeoutSec, SnmpPdu& request,
                 std::span<SnmpPdu> responses, int32_t& count) {
    return SnmpQueryAll(target, FromSeconds(timeoutSec), request, responses, count);
}

}  // namespace pdv
