#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "discovery/snmp/SnmpBytes.h"
#include "discovery/snmp/SnmpCodec.h"
#include "discovery/snmp/SnmpOid.h"
#include "platform/net/Ipv4Address.h"
#include "platform/net/UdpSocket.h"

namespace pdv::test {

// One datagram a fake agent sends back: its bytes, the address it comes from (empty: the agent's
// own) and a pause before it.
struct Reply {
    Reply(Bytes datagram, std::string from = {},  // NOLINT: implicit from bytes by design
          std::chrono::milliseconds pauseBefore = std::chrono::milliseconds(0))
        : Datagram(std::move(datagram)), From(std::move(from)), PauseBefore(pauseBefore) {}
    Bytes Datagram;
    std::string From;
    std::chrono::milliseconds PauseBefore;
};

// A scripted SNMP agent on UDP 161 of a loopback address (needs root). The script sees each
// decoded request and returns the datagrams to send back.
class FakeAgent {
  public:
    using Script = std::function<std::vector<Reply>(const SnmpMessage& request)>;

    FakeAgent(const std::string& address, Script script) : script_(std::move(script)) {
        ok_ = socket_.Open() && socket_.Bind(*ParseIPv4(address), 161);
        if (ok_) thread_ = std::thread([this] { Serve(); });
    }
    ~FakeAgent() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool ok() const { return ok_; }
    int requests() const { return requests_; }
    std::string lastCommunity() {
        std::lock_guard lock(mutex_);
        return lastCommunity_;
    }

  private:
    void Serve() {
        while (!stop_) {
            if (socket_.WaitReadable(std::chrono::milliseconds(20)) != UdpSocket::Wait::kReadable) {
                continue;
            }
            uint8_t buffer[2048];
            UdpSocket::Datagram datagram{};
            if (!socket_.ReceiveFrom(buffer, datagram)) continue;
            SnmpMessage request;
            if (DecodeSnmpMessage(std::span(buffer, datagram.Length), request) != 0) continue;
            ++requests_;
            {
                std::lock_guard lock(mutex_);
                lastCommunity_ = request.Community;
            }
            for (const Reply& reply : script_(request)) {
                if (stop_) break;  // a long script ends with the test
                std::this_thread::sleep_for(reply.PauseBefore);
                if (reply.From.empty()) {
                    socket_.SendTo(datagram.SourceAddress, datagram.SourcePort, reply.Datagram);
                    continue;
                }
                // One socket per address, kept for the agent's life: a flood needs no more.
                UdpSocket& other = others_[reply.From];
                if (other.IsOpen() || (other.Open() && other.Bind(*ParseIPv4(reply.From), 0))) {
                    other.SendTo(datagram.SourceAddress, datagram.SourcePort, reply.Datagram);
                }
            }
        }
    }

    Script script_;
    UdpSocket socket_;
    std::map<std::string, UdpSocket> others_;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::string lastCommunity_;
    std::thread thread_;
};

// A value an agent holds: its element bytes (tag, length, content).
using MibTree = std::map<std::vector<uint32_t>, Bytes>;

inline std::vector<uint32_t> Oid(const std::string& text) {
    std::vector<uint32_t> ids;
    ParseSnmpOid(text, ids);
    return ids;
}

inline Bytes OidContent(const std::vector<uint32_t>& ids) {
    Bytes out;
    auto put = [&out](uint64_t v) {
        Bytes groups;
        do {
            groups.insert(groups.begin(),
                          static_cast<uint8_t>(v & 0x7F) | (groups.empty() ? 0 : 0x80));
            v >>= 7;
        } while (v);
        out.insert(out.end(), groups.begin(), groups.end());
    };
    if (ids.size() < 2) return Bytes{0};
    put(40ull * ids[0] + ids[1]);
    for (std::size_t i = 2; i < ids.size(); ++i) put(ids[i]);
    return out;
}

inline Bytes IntegerValue(int32_t v) {
    Bytes content{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    while (content.size() > 1 && ((content[0] == 0 && !(content[1] & 0x80)) ||
                                  (content[0] == 0xFF && (content[1] & 0x80)))) {
        content.erase(content.begin());
    }
    return Tlv(0x02, content);
}
inline Bytes TextValue(const std::string& text) {
    return Tlv(0x04, Str(text));
}

// Answers Get and GetNext from a tree in lexicographic order; noSuchName past the end, as an
// SNMPv1 agent does, with the request's bindings echoed.
inline std::vector<Reply> AnswerFromTree(const MibTree& tree, const SnmpMessage& request,
                                         const std::string& community = "public") {
    Bytes bindings;
    uint8_t error = 0, index = 0;
    for (std::size_t i = 0; i < request.Bindings.size(); ++i) {
        const auto& asked = request.Bindings[i].Name;
        auto it = request.PduTag == 0xA1 ? tree.upper_bound(asked) : tree.find(asked);
        if (it == tree.end()) {
            error = 2;
            index = static_cast<uint8_t>(i + 1);
            bindings = {};
            for (const auto& b : request.Bindings) {
                bindings = Cat({bindings, Binding(OidContent(b.Name), FromHex("05 00"))});
            }
            break;
        }
        bindings = Cat({bindings, Binding(OidContent(it->first), it->second)});
    }
    return {{Response(bindings, request.RequestId, error, index, community)}};
}

inline bool IsRoot() {
    return geteuid() == 0;
}

}  // namespace pdv::test
