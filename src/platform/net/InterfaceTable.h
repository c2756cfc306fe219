#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pdv {

// One IPv4 address of a local interface, with the hardware address of the interface carrying it.
struct Ipv4InterfaceAddress {
    std::string InterfaceName;
    uint32_t Address = 0;  // network byte order
    uint32_t Netmask = 0;  // network byte order
    // The first six bytes of the hardware address; HardwareLength is 0 when the interface has none
    // (loopback reports six zero bytes, tunnels and point-to-point links report nothing).
    std::array<uint8_t, 6> Hardware{};
    uint8_t HardwareLength = 0;
};

// Every IPv4 address of the interfaces of the calling thread's network namespace, in the order the
// system lists them. Empty when the table cannot be read.
std::vector<Ipv4InterfaceAddress> ReadIpv4Interfaces();

// The directed broadcast address of a local network (all host bits set under a netmask wider
// than a point-to-point pair).
bool IsLocalBroadcast(uint32_t address);

}  // namespace pdv
