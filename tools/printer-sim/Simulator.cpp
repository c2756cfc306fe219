/*
 * Assembles and drives the whole simulator on one EventLoop. Start builds the profiles from the
 * configuration, routes SIGTERM and SIGINT to a signalfd, and starts one SimPrinter per profile,
 * then the optional broadcast listener and control channel. Run stays in the loop until a signal
 * or the STOP command stops it, then shuts every printer down so that open jobs reach the
 * JobStore. Execute turns one control line into a one-line "OK ..." or "ERR ..." reply. Broadcast
 * SNMP requests arrive on a single socket and are handed to every printer that uses the listener's
 * port.
 */
#include "Simulator.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace pdv::sim {
namespace {

// Splits off up to count whitespace-separated words and returns the rest of the line with leading
// spaces removed, so a value may contain spaces: "SET p1 reply hello world" gives the words SET,
// p1 and reply and the rest "hello world".
std::vector<std::string> Words(const std::string& line, std::size_t count, std::string& rest) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (words.size() < count && in >> word) words.push_back(word);
    std::getline(in, rest);
    const auto first = rest.find_first_not_of(' ');
    rest = first == std::string::npos ? std::string() : rest.substr(first);
    return words;
}

// Writes the count, then each number: {3, 7} becomes "OK 2 3 7".
std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string text = "OK " + std::to_string(numbers.size());
    for (int n : numbers) text += " " + std::to_string(n);
    return text;
}

}  // namespace

// store_ is built from config_.output, which works because config_ is declared before store_.
Simulator::Simulator(SimConfig config) : config_(std::move(config)), store_(config_.output) {}

// The control channel and the printers go first, while the loop they are registered with still
// exists; the raw descriptors are closed last.
Simulator::~Simulator() {
    control_.reset();
    printers_.clear();
    if (broadcastFd_ >= 0) close(broadcastFd_);
    if (signalFd_ >= 0) close(signalFd_);
}

std::string Simulator::Start() {
    if (!loop_.Valid()) return "cannot create the event loop";
    std::vector<PrinterProfile> profiles;
    if (auto error = config_.BuildProfiles(profiles); !error.empty()) return error;

    // The signals are blocked before the signalfd is made, so they are delivered through it
    // instead of ending the process.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    signalFd_ = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd_ < 0) return std::string("cannot watch signals: ") + std::strerror(errno);
    loop_.Add(signalFd_, EPOLLIN, [this](uint32_t) { OnSignal(); });

    // Printers start in profile order, and the first failure ends Start with that printer's name
    // before the error; printers already started stay in printers_.
    for (auto& profile : profiles) {
        printers_.push_back(std::make_unique<SimPrinter>(loop_, store_, std::move(profile)));
        if (auto error = printers_.back()->Start(); !error.empty())
            return printers_.back()->Profile().name + ": " + error;
    }
    if (!config_.broadcastInterface.empty())
        if (auto error = StartBroadcastListener(); !error.empty()) return error;
    if (!config_.control.empty()) {
        control_ = std::make_unique<ControlChannel>(
            loop_, config_.control, [this](const std::string& line) { return Execute(line); });
        if (auto error = control_->Start(); !error.empty()) return error;
    }
    return {};
}

void Simulator::Run() {
    // Returns once Stop has been called, from OnSignal or from the STOP command.
    loop_.Run();
    // Jobs still open are written now, so everything a sender got in is on disk at exit.
    for (auto& printer : printers_) printer->Shutdown();
}

// Drains every queued signal record so the signalfd stops being readable; each record asks the
// loop to stop.
void Simulator::OnSignal() {
    signalfd_siginfo info{};
    while (read(signalFd_, &info, sizeof info) == sizeof info) loop_.Stop();
}

// Matches either a printer's name or its address and returns the first match in start order, or
// nullptr when none matches.
SimPrinter* Simulator::Find(const std::string& name) {
    for (auto& printer : printers_)
        if (printer->Profile().name == name || printer->Profile().address == name)
            return printer.get();
    return nullptr;
}

// Only the first three words are split off; everything after them is the value for SET. Command
// words are case sensitive.
std::string Simulator::Execute(const std::string& line) {
    std::string rest;
    const auto words = Words(line, 3, rest);
    if (words.empty()) return "ERR empty command";
    const std::string& command = words[0];
    if (command == "PING") return "OK";
    if (command == "STOP") {
        loop_.Stop();
        return "OK";
    }
    if (command == "PRINTERS") {
        std::string reply = "OK " + std::to_string(printers_.size());
        for (const auto& printer : printers_) reply += " " + printer->Profile().name;
        return reply;
    }
    if (command == "SET") {
        if (words.size() < 3) return "ERR usage: SET PRINTER|* KEY VALUE";
        std::vector<SimPrinter*> targets;
        if (words[1] == "*") {
            for (auto& printer : printers_) targets.push_back(printer.get());
        } else if (auto* printer = Find(words[1])) {
            targets.push_back(printer);
        } else {
            return "ERR unknown printer " + words[1];
        }
        // Keys are applied printer by printer, and the first error stops the rest, so with * the
        // printers before the failing one may already hold the new value.
        for (auto* printer : targets)
            if (auto error = printer->Set(words[2], rest); !error.empty()) return "ERR " + error;
        return "OK";
    }
    if (command == "JOBS") {
        if (words.size() < 2) return JoinNumbers(store_.Numbers(""));
        const SimPrinter* printer = Find(words[1]);
        if (!printer) return "ERR unknown printer " + words[1];
        return JoinNumbers(store_.Numbers(printer->Profile().name));
    }
    if (command == "JOB") {
        // A missing or non-numeric job number becomes 0 through atoi, and the error reply echoes
        // the word that was given.
        const int number = words.size() > 1 ? std::atoi(words[1].c_str()) : 0;
        const std::string& record = store_.Record(number);
        return record.empty() ? "ERR no job " + (words.size() > 1 ? words[1] : "") : "OK " + record;
    }
    if (command == "STATS") {
        if (words.size() < 2) return "ERR usage: STATS PRINTER";
        SimPrinter* printer = Find(words[1]);
        if (!printer) return "ERR unknown printer " + words[1];
        // received covers only the connections open now, while jobs counts the jobs this printer
        // has stored.
        const auto stats = printer->CurrentStats();
        return "OK requests=" + std::to_string(stats.requests) +
               " answers=" + std::to_string(stats.answers) +
               " accepted=" + std::to_string(stats.accepted) +
               " open=" + std::to_string(stats.open) +
               " received=" + std::to_string(stats.received) +
               " jobs=" + std::to_string(store_.Numbers(printer->Profile().name).size());
    }
    return "ERR unknown command " + command;
}

// Uses the SNMP port of the first printer, so Start must have created at least one printer first.
// The bind to the wildcard address shares the port with each printer's own socket through
// SO_REUSEADDR, and IP_PKTINFO makes each datagram report the address it was sent to.
std::string Simulator::StartBroadcastListener() {
    broadcastPort_ = printers_.front()->Profile().snmpPort;
    broadcastFd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(broadcastFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(broadcastFd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    const std::string& name = config_.broadcastInterface;
    // Tied to one interface so broadcasts of any other network are never answered.
    if (setsockopt(broadcastFd_, SOL_SOCKET, SO_BINDTODEVICE, name.c_str(),
                   static_cast<socklen_t>(name.size())) != 0)
        return "cannot listen on interface " + name + ": " + std::strerror(errno);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(broadcastPort_));
    if (bind(broadcastFd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
        return "cannot bind the broadcast listener: " + std::string(std::strerror(errno));

    broadcastAddresses_.insert(INADDR_BROADCAST);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || name != a->ifa_name ||
                !a->ifa_netmask)
                continue;
            // The kernel takes address | ~mask as this network's broadcast even when no
            // broadcast address was set on the interface.
            const auto address =
                ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
            const auto mask =
                ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
            broadcastAddresses_.insert(address | ~mask);
            // A configured broadcast address that differs from the computed one is accepted as
            // well.
            if ((a->ifa_flags & IFF_BROADCAST) && a->ifa_broadaddr)
                broadcastAddresses_.insert(
                    ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_broadaddr)->sin_addr.s_addr));
        }
        freeifaddrs(list);
    }
    loop_.Add(broadcastFd_, EPOLLIN, [this](uint32_t) { OnBroadcastReadable(); });
    return {};
}

// Drains the socket, and for each datagram takes the destination address from the IP_PKTINFO
// record to decide whether it was a broadcast.
void Simulator::OnBroadcastReadable() {
    uint8_t buffer[65536];
    for (;;) {
        sockaddr_in from{};
        char control[CMSG_SPACE(sizeof(in_pktinfo))];
        iovec iov{buffer, sizeof buffer};
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(broadcastFd_, &msg, 0);
        if (n < 0) return;
        in_addr_t destination = 0;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
                destination = ntohl(reinterpret_cast<in_pktinfo*>(CMSG_DATA(c))->ipi_addr.s_addr);
        // Unicast to an address no printer holds lands here too; only broadcasts are answered.
        if (!broadcastAddresses_.count(destination)) continue;
        // Every printer on the listener's port gets the same request and answers from its own
        // address, so one broadcast can get many answers.
        for (auto& printer : printers_)
            if (printer->Profile().snmpPort == broadcastPort_)
                printer->AnswerBroadcast(buffer, static_cast<std::size_t>(n), from);
    }
}

}  // namespace pdv::sim
