#include "discovery/SnmpTransport.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "discovery/SnmpLocalBroadcast.h"
#include "discovery/snmp/SnmpCodec.h"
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
    std::span<const uint8_t> View() const { return std::span(Bytes.data(), Length); }
};

// Fills an empty community, draws the request-id and encodes the request once for every send.
std::optional<EncodedRequest> Encode(SnmpPdu& request) {
    if (request.Community.empty()) request.Community = kPublicCommunity;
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

// Waits for the next answer to the request; false once the deadline has passed or the socket
// fails. Whatever else arrives is dropped without moving the deadline.
bool ReceiveUntil(UdpSocket& socket, Clock::time_point deadline, int32_t requestId,
                  SnmpMessage& message, uint32_t& source) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || socket.WaitReadable(left) != UdpSocket::Wait::kReadable) {
            return false;
        }
        if (ReceiveAnswer(socket, requestId, message, source)) return true;
    }
}

std::chrono::milliseconds FromSeconds(int seconds) {
    return std::chrono::seconds(seconds > 0 ? seconds : 0);
}

}  // namespace

int SnmpQuery(std::string_view host, std::chrono::milliseconds timeout, SnmpPdu& request,
              SnmpPdu& response) {
    const auto deadline = Clock::now() + timeout;
    const std::optional<EncodedRequest> encoded = Encode(request);
    if (!encoded) return -1;
    const std::optional<uint32_t> address = ResolveIPv4(host);
    if (!address) return -1;
    UdpSocket socket;
    if (!socket.Open() || !socket.Connect(*address, kSnmpPort) || !socket.Send(encoded->View())) {
        return -1;
    }
    SnmpMessage message;
    uint32_t source = 0;
    if (!ReceiveUntil(socket, deadline, encoded->RequestId, message, source)) return -1;
    return ConvertSnmpResponse(message, source, response);
}

int SnmpQuery(std::string_view host, int timeoutSec, SnmpPdu& request, SnmpPdu& response) {
    return SnmpQuery(host, FromSeconds(timeoutSec), request, response);
}

namespace {

// Sends request to target and hands each answer to take (message, source) until the deadline;
// take returns whether the answer counts. A broadcast counts at most kSnmpMaxAnswers answers.
template <class Take>
int Gather(std::string_view target, std::chrono::milliseconds timeout, SnmpPdu& request,
           Take&& take) {
    const auto deadline = Clock::now() + timeout;
    const std::optional<EncodedRequest> encoded = Encode(request);
    if (!encoded) return -1;
    const std::vector<uint32_t> broadcasts = LocalBroadcastAddresses();
    const std::optional<uint32_t> parsed = ParseIPv4(target);
    const bool isBroadcast =
        !parsed || *parsed == kLimitedBroadcast ||
        std::find(broadcasts.begin(), broadcasts.end(), *parsed) != broadcasts.end();
    UdpSocket socket;
    if (!socket.Open()) return -1;

    if (!isBroadcast) {
        // One printer asked: only it may answer, and its first answer is the answer.
        if (!socket.Connect(*parsed, kSnmpPort) || !socket.Send(encoded->View())) return -1;
        SnmpMessage message;
        uint32_t source = 0;
        if (ReceiveUntil(socket, deadline, encoded->RequestId, message, source)) {
            take(message, source);
        }
        return 0;
    }

    // A broadcast: answers come from anyone, until the deadline or the bound.
    if (!socket.EnableBroadcast()) return -1;
    std::vector<uint32_t> destinations;
    if (parsed && *parsed != kLimitedBroadcast) {
        destinations = {*parsed};  // one local network's directed broadcast
    } else if (!broadcasts.empty()) {
        destinations = broadcasts;
    } else {
        destinations = {kLimitedBroadcast};
    }
    bool sent = false;
    for (uint32_t destination : destinations) {
        // A network that is down refuses the send; the others still count.
        sent = socket.SendTo(destination, kSnmpPort, encoded->View()) || sent;
    }
    if (!sent) return 0;
    int32_t counted = 0;
    SnmpMessage message;
    uint32_t source = 0;
    while (counted < kSnmpMaxAnswers &&
           ReceiveUntil(socket, deadline, encoded->RequestId, message, source)) {
        if (take(message, source)) ++counted;
    }
    return 0;
}

}  // namespace

int SnmpQueryAll(std::string_view target, std::chrono::milliseconds timeout, SnmpPdu& request,
                 std::span<SnmpPdu> responses, int32_t& count) {
    count = 0;
    std::size_t stored = 0;
    return Gather(target, timeout, request, [&](const SnmpMessage& message, uint32_t source) {
        if (stored < responses.size()) {
            if (ConvertSnmpResponse(message, source, responses[stored]) != 0) return false;
            ++stored;
        }
        ++count;
        return true;
    });
}

int SnmpQueryEach(std::string_view target, std::chrono::milliseconds timeout, SnmpPdu& request,
                  SnmpPdu& response, const std::function<void(const SnmpPdu&)>& take) {
    return Gather(target, timeout, request, [&](const SnmpMessage& message, uint32_t source) {
        if (ConvertSnmpResponse(message, source, response) != 0) return false;
        take(response);
        return true;
    });
}

int SnmpQueryAll(std::string_view target, int timeoutSec, SnmpPdu& request,
                 std::span<SnmpPdu> responses, int32_t& count) {
    return SnmpQueryAll(target, FromSeconds(timeoutSec), request, responses, count);
}

int SnmpQueryEach(std::string_view target, int timeoutSec, SnmpPdu& request, SnmpPdu& response,
                  const std::function<void(const SnmpPdu&)>& take) {
    return SnmpQueryEach(target, FromSeconds(timeoutSec), request, response, take);
}

}  // namespace pdv
