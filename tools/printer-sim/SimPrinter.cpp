/*
 * Runs one simulated printer on the shared event loop: a UDP SNMP agent and a TCP print listener
 * bound to the profile's address, each registered with a callback into this object. SNMP datagrams
 * go from OnSnmpReadable or AnswerBroadcast to Answer. Answer decodes the request, answers it from
 * the MIB, bends or corrupts the reply as the SNMP mode asks, and sends it at once or after a
 * delay timer. Print data goes from OnAccept to Pump, which reads only as much as Allowance
 * permits under the stall, reset and rate limits, and Finish hands the bytes collected to the
 * JobStore as one job. Set rebuilds the MIB and applies the new profile to the listener and to
 * every open connection.
 */
#include "SimPrinter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace pdv::sim {
namespace {

// Size of the stack buffer for one recv, and Pump never asks recv for more than this in one call.
constexpr std::size_t kReadChunk = 64 * 1024;
// Sixteen full chunks of kReadChunk; when the limit is hit, Pump returns with EPOLLIN still on, so
// the loop serves other sockets before the rest is read.
constexpr std::size_t kReadPerEvent = 1024 * 1024;  // then let other printers have a turn
// Delay before Pump retries a connection whose token bucket was empty; at a rate of 1000 bytes per
// second one tick refills about 20 bytes.
constexpr auto kRateTick = std::chrono::milliseconds(20);

// Builds an IPv4 endpoint in network byte order from dotted text and a host-order port number.
sockaddr_in SocketAddress(const std::string& address, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    return sa;
}

std::string AddressText(const sockaddr_in& sa) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(sa.sin_port));
}

// Reads errno, so it must be called right after the failing call, before anything else can change
// errno.
std::string BindError(const std::string& what, const sockaddr_in& sa) {
    return "cannot bind " + what + " " + AddressText(sa) + ": " + std::strerror(errno);
}

// The deliberately broken datagrams of the SNMP fault modes, made from the right answer.
std::string Corrupt(SnmpMode mode, SnmpMessage answer) {
    // Only the garbage and truncated modes return bytes of their own; every other mode alters the
    // decoded answer and still ends in a normal encode, so its datagram stays well-formed BER.
    switch (mode) {
        case SnmpMode::kGarbage:
            // A sequence that claims four gigabytes, then a few stray bytes.
            return std::string("\x30\x84\xFF\xFF\xFF\xF0\x02\x01\x00\x04", 10);
        case SnmpMode::kTruncated: {
            // Half the encoded answer, rounded down: an 83-byte answer is cut to 41 bytes, so the
            // outer length claims more than arrives.
            const std::string whole = EncodeSnmpMessage(answer);
            return whole.substr(0, whole.size() / 2);
        }
        case SnmpMode::kWrongVersion:
            // The version field is set to 1 whatever version the request carried.
            answer.version = 1;
            break;
        case SnmpMode::kWrongRequestId:
            // The increment is done in unsigned arithmetic so that it wraps at INT32_MAX instead
            // of overflowing a signed int.
            answer.requestId = static_cast<int32_t>(static_cast<uint32_t>(answer.requestId) + 1);
            break;
        case SnmpMode::kOversize:
            // Well formed, but longer than any 1536-byte receive buffer.
            answer.varBinds.push_back(
                {{1, 3, 6, 1, 2, 1, 1, 1, 0}, {kTagOctetString, 0, std::string(2000, 'x'), {}}});
            break;
        default:
            break;
    }
    return EncodeSnmpMessage(answer);
}

}  // namespace

// mib_ is built from profile_ after the profile has been moved in, which holds only because
// profile_ is declared before mib_ in the class.
SimPrinter::SimPrinter(EventLoop& loop, JobStore& store, PrinterProfile profile)
    : loop_(loop), store_(store), profile_(std::move(profile)), mib_(BuildMib(profile_)) {}

// Shutdown runs first so that open jobs are stored; pending delayed answers are then cancelled,
// because their callbacks capture this.
SimPrinter::~SimPrinter() {
    Shutdown();
    for (auto id : pendingAnswers_) loop_.CancelTimer(id);
}

// The SNMP socket is always opened; the print listener is opened only when the print mode is not
// refuse, so a refusing printer answers SNMP but has no TCP listener.
std::string SimPrinter::Start() {
    const sockaddr_in sa = SocketAddress(profile_.address, profile_.snmpPort);
    snmpFd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Shares the port with the broadcast listener bound to the wildcard address.
    setsockopt(snmpFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (snmpFd_ < 0 || bind(snmpFd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
        return BindError("SNMP port", sa);
    loop_.Add(snmpFd_, EPOLLIN, [this](uint32_t) { OnSnmpReadable(); });
    if (profile_.printMode != PrintMode::kRefuse) return OpenListener();
    return {};
}

// Does nothing when a listener is already open, which lets Set call it after every change.
std::string SimPrinter::OpenListener() {
    if (listenFd_ >= 0) return {};
    const sockaddr_in sa = SocketAddress(profile_.address, profile_.printPort);
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Set before listen so accepted connections inherit it and their window stays small.
    if (profile_.receiveBuffer > 0)
        setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &profile_.receiveBuffer,
                   sizeof profile_.receiveBuffer);
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
        listen(listenFd_, 64) != 0) {
        // The error text is made before CloseListener, since the calls in CloseListener could
        // change errno.
        std::string error = BindError("print port", sa);
        // Resets listenFd_ to -1, so a later Set can try to open the listener again.
        CloseListener();
        return error;
    }
    loop_.Add(listenFd_, EPOLLIN, [this](uint32_t) { OnAccept(); });
    return {};
}

void SimPrinter::CloseListener() {
    if (listenFd_ < 0) return;
    loop_.Remove(listenFd_);
    close(listenFd_);
    listenFd_ = -1;
}

// Each pass removes the first connection: Pump may already finish it as closed, reset or printer
// reset, and otherwise it is finished as stopped, so the loop ends once the map is empty.
void SimPrinter::Shutdown() {
    while (!connections_.empty()) {
        const uint64_t id = connections_.begin()->first;
        Pump(id);  // take in what already arrived, as far as the behaviour allows
        if (connections_.count(id)) Finish(id, JobEnd::kStopped);
    }
    CloseListener();
    if (snmpFd_ >= 0) {
        loop_.Remove(snmpFd_);
        close(snmpFd_);
        snmpFd_ = -1;
    }
    if (otherFd_ >= 0) {
        close(otherFd_);
        otherFd_ = -1;
    }
}

// Keys the sockets are bound to are refused. For any other key the profile changes first, then the
// MIB is rebuilt, then the listener is matched to the new mode, and then every connection is
// pumped under the new limits.
std::string SimPrinter::Set(const std::string& key, const std::string& value) {
    if (key == "name" || key == "address" || key == "snmp-port" || key == "print-port" ||
        key == "count")
        return key + " cannot change while running";
    const int oldBuffer = profile_.receiveBuffer;
    if (auto error = profile_.Apply(key, value); !error.empty()) return error;
    mib_ = BuildMib(profile_);
    if (profile_.printMode == PrintMode::kRefuse) {
        CloseListener();
    } else {
        // SO_RCVBUF reaches only sockets accepted after it was set, so a changed buffer reopens
        // the listener; connections already open keep their old buffer.
        if (profile_.receiveBuffer != oldBuffer) CloseListener();
        if (auto error = OpenListener(); !error.empty()) return error;
    }
    ApplyToConnections();
    return {};
}

// The counters come from stats_, while open and received are worked out from the connections open
// now, so bytes of finished jobs are not in received.
SimPrinter::Stats SimPrinter::CurrentStats() const {
    Stats stats = stats_;
    stats.open = connections_.size();
    stats.received = 0;
    for (const auto& [id, c] : connections_) stats.received += c.Taken();
    return stats;
}

// Drains the nonblocking socket until recvfrom fails, normally with EAGAIN, answering each
// datagram in turn; 64 KiB holds any UDP datagram.
void SimPrinter::OnSnmpReadable() {
    uint8_t buffer[65536];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = recvfrom(snmpFd_, buffer, sizeof buffer, 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) return;
        Answer(buffer, static_cast<std::size_t>(n), from);
    }
}

// When the profile does not answer broadcasts, the datagram does not even reach Answer, so it is
// not counted as a request.
void SimPrinter::AnswerBroadcast(const uint8_t* data, std::size_t size, const sockaddr_in& from) {
    if (profile_.answerBroadcast) Answer(data, size, from);
}

void SimPrinter::Answer(const uint8_t* data, std::size_t size, const sockaddr_in& from) {
    // Counted before any check, so silent, undecodable and unanswered datagrams all count as
    // requests.
    ++stats_.requests;
    if (profile_.snmpMode == SnmpMode::kSilent) return;
    auto request = DecodeSnmpMessage(data, size);
    if (!request) return;
    auto answer = AnswerRequest(mib_, profile_.community, *request, kMaxAnswerSize);
    // When AnswerRequest yields no answer, no datagram is sent.
    if (!answer) return;
    // Only successful GETNEXT answers are altered; each varbind whose requested name exists in the
    // MIB is replaced by that name and its value, and the others keep the real next entry.
    if (profile_.snmpMode == SnmpMode::kNoAdvance && request->pduType == kPduGetNext &&
        answer->errorStatus == kNoError) {
        // An agent stuck in a column: asked for what follows an entry, it gives the entry again.
        for (std::size_t i = 0; i < request->varBinds.size(); ++i)
            if (const SnmpValue* same = mib_.Get(request->varBinds[i].name))
                answer->varBinds[i] = {request->varBinds[i].name, *same};
    }
    // Corruption happens before the delay, so a delayed answer carries the same bytes an immediate
    // one would.
    std::string datagram = Corrupt(profile_.snmpMode, std::move(*answer));
    if (profile_.snmpDelayMs <= 0) {
        Send(datagram, from);
        return;
    }
    // The timer id is shared with the callback through a pointer, because it is only known after
    // AddTimer returns; the callback removes its own id from pendingAnswers_ before sending.
    auto id = std::make_shared<EventLoop::TimerId>(0);
    *id = loop_.AddTimer(std::chrono::milliseconds(profile_.snmpDelayMs),
                         [this, datagram = std::move(datagram), from, id] {
                             std::erase(pendingAnswers_, *id);
                             Send(datagram, from);
                         });
    // Kept so the destructor can cancel answers still waiting when the printer goes away.
    pendingAnswers_.push_back(*id);
}

// The answer-from socket is kept for as long as the profile's answer-from address stays the same
// and is made again when the address changes; a failed bind returns -1, and Send then sends
// nothing.
int SimPrinter::AnswerSocket() {
    if (profile_.answerFrom.empty()) return snmpFd_;
    if (otherFd_ >= 0 && otherAddress_ == profile_.answerFrom) return otherFd_;
    if (otherFd_ >= 0) close(otherFd_);
    // An ephemeral port, so requests to whoever owns that address are never taken from it.
    const sockaddr_in sa = SocketAddress(profile_.answerFrom, 0);
    otherFd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    otherAddress_ = profile_.answerFrom;
    if (otherFd_ >= 0 && bind(otherFd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        close(otherFd_);
        otherFd_ = -1;
    }
    return otherFd_;
}

void SimPrinter::Send(const std::string& datagram, const sockaddr_in& to) {
    // Once Shutdown has closed the SNMP socket nothing more is sent, which also covers delayed
    // answers that fire afterwards.
    if (snmpFd_ < 0) return;
    const int fd = AnswerSocket();
    // answers counts only the datagrams that sendto accepted.
    if (fd >= 0 && sendto(fd, datagram.data(), datagram.size(), 0,
                          reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0)
        ++stats_.answers;
}

// Accepts until the queue is empty. The optional reply is sent once, without blocking; only the
// bytes the kernel took are recorded, and a short send leaves the rest unsent.
void SimPrinter::OnAccept() {
    for (;;) {
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &peerLength,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        ++stats_.accepted;
        const uint64_t id = nextConnection_++;
        Connection& c = connections_[id];
        c.fd = fd;
        c.peer = AddressText(peer);
        // The token bucket starts empty at accept time, so with a rate set the first bytes wait
        // for the bucket to fill.
        c.refilled = EventLoop::Clock::now();
        if (!profile_.reply.empty()) {
            const ssize_t sent =
                send(fd, profile_.reply.data(), profile_.reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            c.replyBytes = sent > 0 ? static_cast<std::size_t>(sent) : 0;
        }
        loop_.Add(fd, EPOLLIN, [this, id](uint32_t events) { OnConnectionEvent(id, events); });
        // Pumped at once, since data may already be queued on the new connection.
        Pump(id);
    }
}

// Returns the smallest of three limits, each skipped when unset: the bytes left before
// stall-after, the bytes left before reset-after, and the whole tokens in the bucket. With
// stall-after 1000, 600 bytes taken and 250.7 tokens the result is 250; with no limit set it is
// SIZE_MAX. Each call also refills the bucket.
std::size_t SimPrinter::Allowance(Connection& c) {
    if (profile_.printMode == PrintMode::kNoRead) return 0;
    std::size_t allowed = std::numeric_limits<std::size_t>::max();
    auto limitTo = [&](int64_t threshold) {
        if (threshold < 0) return;
        const auto limit = static_cast<std::size_t>(threshold);
        allowed = std::min(allowed, limit > c.Taken() ? limit - c.Taken() : 0);
    };
    limitTo(profile_.stallAfter);
    limitTo(profile_.resetAfter);
    if (profile_.readRate > 0) {
        const auto now = EventLoop::Clock::now();
        const double seconds = std::chrono::duration<double>(now - c.refilled).count();
        // The bucket holds a tenth of a second of the rate, and never less than one byte: a rate
        // of 50000 allows bursts of 5000 bytes.
        const double burst = std::max(1.0, static_cast<double>(profile_.readRate) / 10);
        // Refills by elapsed seconds times the rate, capped at the burst size.
        c.tokens = std::min(burst, c.tokens + seconds * static_cast<double>(profile_.readRate));
        c.refilled = now;
        allowed = std::min(allowed, static_cast<std::size_t>(c.tokens));
    }
    return allowed;
}

void SimPrinter::OnConnectionEvent(uint64_t id, uint32_t events) {
    auto it = connections_.find(id);
    // Events for a connection that has already finished are ignored.
    if (it == connections_.end()) return;
    if ((events & (EPOLLERR | EPOLLHUP)) && Allowance(it->second) == 0) {
        // Not reading, yet the sender is gone: the job ends with what was taken in.
        Finish(id, (events & EPOLLERR) ? JobEnd::kReset : JobEnd::kClosed);
        return;
    }
    // When reading is allowed, Pump itself sees the end of the stream through recv, after taking
    // in the data still queued.
    Pump(id);
}

// A pending rate retry is cancelled first, because this call decides again when to come back. When
// nothing is allowed, read interest is switched off so a readable socket does not keep waking the
// loop.
void SimPrinter::Pump(uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    if (c.rateTimer) {
        loop_.CancelTimer(c.rateTimer);
        c.rateTimer = 0;
    }
    uint8_t buffer[kReadChunk];
    std::size_t readNow = 0;
    for (;;) {
        // Checked before each read, so a job is reset as soon as it has taken exactly reset-after
        // bytes; with reset-after 0 the connection is reset before any byte is read.
        if (profile_.resetAfter >= 0 &&
            c.Taken() >= static_cast<std::size_t>(profile_.resetAfter)) {
            Finish(id, JobEnd::kPrinterReset);
            return;
        }
        const std::size_t allowed = std::min(Allowance(c), sizeof buffer);
        if (allowed == 0 || readNow >= kReadPerEvent) {
            // A stall or no-read lasts until Set pumps again, so only an empty token bucket earns
            // a retry timer.
            const bool waitingForTokens =
                profile_.readRate > 0 && profile_.printMode != PrintMode::kNoRead &&
                (profile_.stallAfter < 0 ||
                 c.Taken() < static_cast<std::size_t>(profile_.stallAfter));
            // At the turn's limit with more allowed, reading must stay on: the rest comes on the
            // next turn. Interest may have been off since a stall that has just been lifted.
            loop_.Modify(c.fd, allowed == 0 ? 0u : static_cast<uint32_t>(EPOLLIN));
            if (waitingForTokens && allowed == 0)
                c.rateTimer = loop_.AddTimer(kRateTick, [this, id] {
                    auto found = connections_.find(id);
                    if (found == connections_.end()) return;
                    found->second.rateTimer = 0;
                    loop_.Modify(found->second.fd, EPOLLIN);
                    Pump(id);
                });
            return;
        }
        // Reads at most the allowance and at most one buffer.
        const ssize_t n = recv(c.fd, buffer, allowed, 0);
        if (n > 0) {
            // Discard mode counts bytes without keeping them; both modes spend tokens, so the rate
            // applies to either.
            if (profile_.printMode == PrintMode::kDiscard)
                c.discarded += static_cast<std::size_t>(n);
            else
                c.bytes.insert(c.bytes.end(), buffer, buffer + n);
            c.tokens -= static_cast<double>(n);
            readNow += static_cast<std::size_t>(n);
            continue;
        }
        // An interrupted recv is simply retried.
        if (n < 0 && errno == EINTR) continue;
        // Zero means the sender closed cleanly, EAGAIN means the socket is drained and reading
        // stays on, and any other error ends the job as reset.
        if (n == 0)
            Finish(id, JobEnd::kClosed);
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            loop_.Modify(c.fd, EPOLLIN);
        else
            Finish(id, JobEnd::kReset);
        return;
    }
}

// The ids are copied first because Pump can finish a connection and erase its entry, which would
// break a live iteration over the map.
void SimPrinter::ApplyToConnections() {
    std::vector<uint64_t> ids;
    for (const auto& entry : connections_) ids.push_back(entry.first);
    for (uint64_t id : ids) Pump(id);
}

// Cancels the rate timer and removes the socket from the loop before closing it, then moves the
// bytes into the job before erasing the entry.
void SimPrinter::Finish(uint64_t id, JobEnd end) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    if (c.rateTimer) loop_.CancelTimer(c.rateTimer);
    loop_.Remove(c.fd);
    if (end == JobEnd::kPrinterReset) {
        // Zero linger turns close into a reset, as a printer that gives up on a job does.
        const linger abort{1, 0};
        setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    close(c.fd);
    ReceivedJob job;
    job.printer = profile_.name;
    job.address = profile_.address;
    job.peer = c.peer;
    job.bytes = std::move(c.bytes);
    job.discarded = c.discarded;
    job.replyBytes = c.replyBytes;
    job.end = end;
    connections_.erase(it);
    store_.Store(job);
}

}  // namespace pdv::sim
