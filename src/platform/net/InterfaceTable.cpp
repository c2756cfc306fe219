/*
 * Reads one getifaddrs snapshot into IPv4 rows, each paired with its interface's hardware address,
 * and checks an address against the directed broadcast of every local network.
 */
#include "platform/net/InterfaceTable.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace pdv {

std::vector<Ipv4InterfaceAddress> ReadIpv4Interfaces() {
    std::vector<Ipv4InterfaceAddress> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return result;

    // Hardware addresses come as AF_PACKET entries of the same interface name.
    std::map<std::string, std::pair<std::array<uint8_t, 6>, uint8_t>> hardware;
    // Hardware addresses are collected first, since an interface's AF_PACKET entry need not come
    // before its AF_INET entries; a repeated name keeps the last one seen.
    for (const ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET || !it->ifa_name) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        std::array<uint8_t, 6> bytes{};
        // Longer hardware addresses are cut to six bytes, and HardwareLength keeps the count that
        // was copied.
        const uint8_t length = std::min<uint8_t>(ll->sll_halen, 6);
        std::memcpy(bytes.data(), ll->sll_addr, length);
        hardware[it->ifa_name] = {bytes, length};
    }
    for (const ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !it->ifa_name) continue;
        Ipv4InterfaceAddress row;
        row.InterfaceName = it->ifa_name;
        row.Address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr;
        if (it->ifa_netmask) {
            row.Netmask = reinterpret_cast<const sockaddr_in*>(it->ifa_netmask)->sin_addr.s_addr;
        }
        // An address label ("eth0:1") names the interface before its colon.
        const std::string device = row.InterfaceName.substr(0, row.InterfaceName.find(':'));
        if (auto hw = hardware.find(device); hw != hardware.end()) {
            row.Hardware = hw->second.first;
            row.HardwareLength = hw->second.second;
        }
        result.push_back(std::move(row));
    }
    freeifaddrs(list);
    return result;
}

bool IsLocalBroadcast(uint32_t address) {
    for (const Ipv4InterfaceAddress& local : ReadIpv4Interfaces()) {
        const uint32_t mask = ntohl(local.Netmask);
        if (mask == 0 || mask >= 0xFFFFFFFEu) continue;  // no network, or a pair without broadcast
        if ((ntohl(local.Address) | ~mask) == ntohl(address)) return true;
    }
    return false;
}

}  // namespace pdv
