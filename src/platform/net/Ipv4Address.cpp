/*
 * Converts between IPv4 text and addresses held in network byte order, resolves host names through
 * the system resolver, and sorts out addresses that can name a single host.
 */
#include "platform/net/Ipv4Address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace pdv {

std::optional<uint32_t> ParseIPv4(std::string_view text) {
    // A text with a NUL inside would be read only up to it.
    if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
    // inet_aton needs a NUL-terminated string, which a string_view need not be.
    const std::string copy(text);
    in_addr address{};
    if (inet_aton(copy.c_str(), &address) == 0) return std::nullopt;
    return address.s_addr;
}

std::optional<uint32_t> ResolveIPv4(std::string_view host) {
    if (auto dotted = ParseIPv4(host)) return dotted;
    if (host.empty() || host.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string name(host);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // The datagram socket type keeps the resolver from listing each address once per socket type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    const uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}

bool IsHostAddress(uint32_t address) {
    const auto first = static_cast<uint8_t>(ntohl(address) >> 24);
    return first != 0 && first < 224;
}

std::string FormatIPv4(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr in{};
    in.s_addr = address;
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

std::string FormatIPv4(std::span<const uint8_t, 4> bytes) {
    // In memory, an address in network byte order is its bytes in dotted order.
    uint32_t address = 0;
    // Bytes {10, 1, 2, 3} copied as they lie read back as 10.1.2.3.
    std::memcpy(&address, bytes.data(), sizeof address);
    return FormatIPv4(address);
}

}  // namespace pdv
