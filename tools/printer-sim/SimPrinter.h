#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "EventLoop.h"
#include "JobStore.h"
#include "MibTree.h"
#include "PrinterProfile.h"

namespace pdv::sim {

// Largest answer the agent sends before it says tooBig (a datagram that fits an Ethernet frame).
inline constexpr std::size_t kMaxAnswerSize = 1472;

// One simulated printer: an SNMP agent on UDP and a raw print port on TCP at its own address,
// both driven by the shared loop. Its behaviour can change at any moment (SET) and applies to
// connections already open.
class SimPrinter {
  public:
    struct Stats {
        uint64_t requests = 0;  // datagrams received, answered or not
        uint64_t answers = 0;   // datagrams sent back
        uint64_t accepted = 0;  // print connections accepted
        std::size_t open = 0;   // print connections open now
        uint64_t received = 0;  // bytes received on open connections
    };

    SimPrinter(EventLoop& loop, JobStore& store, PrinterProfile profile);
    ~SimPrinter();
    SimPrinter(const SimPrinter&) = delete;
    SimPrinter& operator=(const SimPrinter&) = delete;

    // Binds both ports; an error text naming the address, or empty.
    std::string Start();
    // Changes one key; an error text, or empty.
    std::string Set(const std::string& key, const std::string& value);
    // Ends every open connection as a stopped job and closes the ports.
    void Shutdown();

    // A request that reached the simulator by broadcast; answered from this printer's address.
    void AnswerBroadcast(const uint8_t* data, std::size_t size, const sockaddr_in& from);

    const PrinterProfile& Profile() const { return profile_; }
    Stats CurrentStats() const;

  private:
    struct Connection {
        int fd = -1;
        std::string peer;
        std::vector<uint8_t> bytes;
        std::size_t discarded = 0;  // bytes taken in and dropped (print discard)
        std::size_t replyBytes = 0;
        double tokens = 0;
        EventLoop::Clock::time_point refilled;
        EventLoop::TimerId rateTimer = 0;

        std::size_t Taken() const { return bytes.size() + discarded; }
    };

    void OnSnmpReadable();
    void Answer(const uint8_t* data, std::size_t size, const sockaddr_in& from);
    void Send(const std::string& datagram, const sockaddr_in& to);
    // The socket answers leave from: the agent's own, or one on the answer-from address.
    int AnswerSocket();

    std::string OpenListener();
    void CloseListener();
    void OnAccept();
    void OnConnectionEvent(uint64_t id, uint32_t events);
    // Reads what the behaviour allows now and arranges to be called again when more is allowed.
    void Pump(uint64_t id);
    std::size_t Allowance(Connection& c);
    void Finish(uint64_t id, JobEnd end);
    void ApplyToConnections();

    EventLoop& loop_;
    JobStore& store_;
    PrinterProfile profile_;
    MibTree mib_;
    int snmpFd_ = -1;
    int listenFd_ = -1;
    int otherFd_ = -1;
    std::string otherAddress_;
    std::map<uint64_t, Connection> connections_;
    uint64_t nextConnection_ = 1;
    std::vector<EventLoop::TimerId> pendingAnswers_;
    Stats stats_;
};

}  // namespace pdv::sim
