#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pdv {

// IPv4 addresses travel as uint32_t in network byte order: the first dotted number is the first
// byte in memory, as sockets and the program's records keep them.

// A dotted address in any form the classic resolver accepts ("10.1.2.3", "10.258", "0x0a.1.2.3").
// Unlike inet_addr it tells "255.255.255.255" apart from a bad text.
std::optional<uint32_t> ParseIPv4(std::string_view text);

// A dotted address, else the first IPv4 address the system resolver gives for a host name.
std::optional<uint32_t> ResolveIPv4(std::string_view host);

// "10.1.2.3": the dotted text of an address, or of its four bytes, first dotted number first
// (as the program's records keep them).
std::string FormatIPv4(uint32_t address);
std::string FormatIPv4(std::span<const uint8_t, 4> bytes);

// An address that can name one host: not "this network" (0.x.x.x), multicast, the reserved
// block or the limited broadcast.
bool IsHostAddress(uint32_t address);

}  // namespace pdv
