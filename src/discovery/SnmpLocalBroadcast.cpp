/*
 * Finds the directed broadcast addresses that a broadcast search sends to. LocalBroadcastAddresses
 * reads the interface table and hands it to BroadcastAddressesOf. That function drops rows by
 * address or by hardware, ORs each remaining address with its inverted netmask, and keeps only the
 * first occurrence of each result.
 */
#include "discovery/SnmpLocalBroadcast.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace pdv {

namespace {

bool IsSkippedHardware(const Ipv4InterfaceAddress& row) {
    // Without a hardware address the interface counts as six zero bytes, as the address table
    // of the original platform reports such links.
    static constexpr std::array<uint8_t, 6> kZero{};
    static constexpr std::array<uint8_t, 6> kNullAdapter{0x00, 0x53, 0x45, 0x00, 0x00, 0x00};
    if (row.HardwareLength == 0 || row.Hardware == kZero || row.Hardware == kNullAdapter) {
        return true;
    }
    return row.HardwareLength >= 4 && std::memcmp(row.Hardware.data(), "DEST", 4) == 0;
}

bool IsSkippedAddress(uint32_t address) {
    static constexpr uint8_t kLoopback[4] = {127, 0, 0, 1};
    // The loopback address is built from its bytes in memory, so it compares in the same byte
    // order as row.Address on any host.
    uint32_t loopback = 0;
    std::memcpy(&loopback, kLoopback, 4);
    return address == 0 || address == loopback;
}

}  // namespace

std::vector<uint32_t> BroadcastAddressesOf(std::span<const Ipv4InterfaceAddress> table) {
    std::vector<uint32_t> result;
    for (const Ipv4InterfaceAddress& row : table) {
        if (IsSkippedAddress(row.Address) || IsSkippedHardware(row)) continue;
        const uint32_t broadcast = row.Address | ~row.Netmask;
        if (std::find(result.begin(), result.end(), broadcast) == result.end()) {
            result.push_back(broadcast);
        }
    }
    return result;
}

std::vector<uint32_t> LocalBroadcastAddresses() {
    const std::vector<Ipv4InterfaceAddress> table = ReadIpv4Interfaces();
    return BroadcastAddressesOf(table);
}

}  // namespace pdv
