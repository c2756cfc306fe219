/*
 * Shared helpers for the delivery link tests: a network send target built from an address text and
 * a model name, seeded random file contents, and whole-content comparisons through SHA-256 hex
 * digests and vector-to-string conversion.
 */
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Sha256.h"
#include "delivery/SendTarget.h"
#include "platform/net/Ipv4Address.h"

namespace pdv::test {

inline SendTarget NetworkTarget(const std::string& address, const std::string& model) {
    SendTarget target{};
    target.ModelName = model;
    target.KindPort = 0;
    // An address that does not parse gives 0, so all four IpAddress bytes are zero. Byte i takes
    // bits 8i to 8i+7 of the parsed value, so IpAddress[0] gets the lowest eight bits.
    const uint32_t ip = ParseIPv4(address).value_or(0);
    for (int i = 0; i < 4; ++i) target.IpAddress[i] = static_cast<uint8_t>(ip >> (8 * i));
    target.Port = address;
    target.PrnCopies = 1;
    return target;
}

inline std::string RandomBytes(std::size_t size, unsigned seed) {
    // The same seed and size always give the same bytes, so a failing case repeats exactly.
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    for (auto& c : bytes) c = static_cast<char>(gen());
    return bytes;
}

inline std::string Sha256Hex(const std::string& bytes) {
    return sim::Sha256::Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

inline std::string AsString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace pdv::test
