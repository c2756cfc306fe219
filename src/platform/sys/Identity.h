#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pdv {

std::string LoggedOnUserName();
std::string ComputerHostName();

// The first IPv4 address the name resolves to, first dotted number first.
std::optional<std::array<uint8_t, 4>> FirstIPv4Address(const std::string& hostName);

}  // namespace pdv
