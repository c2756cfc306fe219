#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "discovery/snmp/SnmpPdu.h"

namespace pdv {

// A broadcast keeps at most this many answers (stored and counted together): far more than the
// 255 addresses a search may list, yet a flood of answers cannot take the memory or the time.
inline constexpr int32_t kSnmpMaxAnswers = 1024;

// Sends request to UDP port 161 of host (a dotted address or a host name) and waits up to
// timeout for the answer: the first datagram from that host's port 161 that decodes and carries
// the request-id sent. Anything else is not the answer and is dropped; the time-out bounds the
// whole query. An empty Community is filled with "public" first. Returns 0, or -1.
int SnmpQuery(std::string_view host, std::chrono::milliseconds timeout, SnmpPdu& request,
              SnmpPdu& response);
int SnmpQuery(std::string_view host, int timeoutSec, SnmpPdu& request, SnmpPdu& response);

// Sends request to target and gathers the answers until timeout has passed since the call began,
// whatever arrives meanwhile. A single address is asked alone: only it may answer (port 161), and
// its first answer ends the query (count 1). A target that is not a valid single address
// (including "255.255.255.255") is a broadcast on every local network (every
// LocalBroadcastAddresses entry, or 255.255.255.255 when there is none); a directed broadcast of
// a local network goes to that network. A broadcast takes answers from any source, at most
// kSnmpMaxAnswers of them. responses are filled in arrival order; count receives the answers
// stored plus the further decodable answers that found no room. Returns 0, or -1.
int SnmpQueryAll(std::string_view target, std::chrono::milliseconds timeout, SnmpPdu& request,
                 std::span<SnmpPdu> responses, int32_t& count);
int SnmpQueryAll(std::string_view target, int timeoutSec, SnmpPdu& request,
                 std::span<SnmpPdu> responses, int32_t& count);

// Like SnmpQueryAll, but keeps no array: every decodable answer is converted into response (whose
// bindings the caller allocated) and handed to take at once, so a caller can keep every answer
// of one request however many arrive. A broadcast hands over at most kSnmpMaxAnswers.
int SnmpQueryEach(std::string_view target, std::chrono::milliseconds timeout, SnmpPdu& request,
                  SnmpPdu& response, const std::function<void(const SnmpPdu&)>& take);
int SnmpQueryEach(std::string_view target, int timeoutSec, SnmpPdu& request, SnmpPdu& response,
                  const std::function<void(const SnmpPdu&)>& take);

}  // namespace pdv
