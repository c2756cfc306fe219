#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

#include "discovery/SnmpPdu.h"

namespace pdv {

// Sends request to UDP port 161 of host (a dotted address or a host name) and waits up to
// timeout for the answer: the first datagram, from whichever address, that decodes and carries
// the request-id sent. Anything else is not the answer and the wait goes on until the same
// deadline. An empty Community is filled from DefaultCommunity first. Returns 0, or -1.
int SnmpQuery(std::string_view host, std::chrono::milliseconds timeout, SnmpPdu& request,
              SnmpPdu& response);
int SnmpQuery(std::string_view host, int timeoutSec, SnmpPdu& request, SnmpPdu& response);

// Sends request to target and gathers every answer until a wait of timeout passes in silence.
// A target that is not a valid single address (including "255.255.255.255") is a broadcast on
// every local network: one pass per LocalBroadcastAddresses entry, or one to 255.255.255.255 when
// there is none. responses are filled in arrival order; count receives the answers stored plus
// the further decodable answers that found no room. Returns 0, or -1.
int SnmpQueryAll(std::string_view target, std::chrono::milliseconds timeout, SnmpPdu& request,
                 std::span<SnmpPdu> responses, int32_t& count);
int SnmpQueryAll(std::string_view target, int timeoutSec, SnmpPdu& request,
                 std::span<SnmpPdu> responses, int32_t& count);

}  // namespace pdv
