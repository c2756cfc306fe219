#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/net/InterfaceTable.h"

namespace pdv {

// Directed broadcast addresses (network byte order) of the given interface addresses, without
// duplicates, in table order. Skipped: 0.0.0.0 and 127.0.0.1, and interfaces whose hardware
// address is missing, all zeros (loopback), starts with "DEST" or is 00 53 45 00 00 00 (dial-up
// and null adapters).
std::vector<uint32_t> BroadcastAddressesOf(std::span<const Ipv4InterfaceAddress> table);

// The same for the interfaces of the calling thread's network namespace; may be empty.
std::vector<uint32_t> LocalBroadcastAddresses();

}  // namespace pdv
