/*
 * Answers who and where the program runs: the effective user's name, the host's name and the first
 * IPv4 address a name resolves to.
 */
#include "platform/sys/Identity.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pdv {

std::string LoggedOnUserName() {
    std::vector<char> buffer(16384);
    passwd pw {};
    passwd* found = nullptr;
    // Falls back to USER when the password database has no entry for the effective user.
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    if (const char* user = std::getenv("USER"); user) return user;
    return {};
}

std::string ComputerHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte is kept back so the name always ends in a zero, even when cut.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::optional<std::array<uint8_t, 4>> FirstIPv4Address(const std::string& hostName) {
    if (hostName.empty()) return std::nullopt;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (getaddrinfo(hostName.c_str(), nullptr, &hints, &list) != 0 || !list) return std::nullopt;
    std::array<uint8_t, 4> bytes {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    std::memcpy(bytes.data(), &in->sin_addr, 4);
    freeaddrinfo(list);
    return bytes;
}

}  // namespace pdv
