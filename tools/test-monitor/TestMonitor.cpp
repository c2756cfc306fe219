/*
 * Builds printer status sections and serves them to the program under test, publishing each as a
 * POSIX shared-memory object whose name comes from the monitor name and a port. A server thread
 * accepts Unix-socket connections, each carrying a printer name; it records the name, publishes
 * what was staged for it and replies "OK" unless silenced. One mutex guards the state shared by
 * the caller's thread and the server thread.
 */
#include "test-monitor/TestMonitor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/spool/MonitorSection.h"

namespace pdv {

namespace {

constexpr std::size_t kStatusBytes = 170;
constexpr int kReadTimeoutMs = 5000;

void Append(std::vector<uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::vector<uint8_t> BuildSection(const MonitorReport& report) {
    std::vector<uint8_t> out = {0, 0};
    Append(out, "MFG:" + report.Manufacturer + ";");
    Append(out, "CMD:" + report.Command + ";");
    Append(out, "MDL:" + report.Model + ";");
    Append(out, "VSTATUS:");
    std::vector<uint8_t> status(kStatusBytes, 0);
    status[0] = report.OptionByte;
    status[1] = report.HardwareByte;
    status[43] = static_cast<uint8_t>(report.StatusCode >> 8);
    status[44] = static_cast<uint8_t>(report.StatusCode & 0xFF);
    status[167] = report.DeviceState;
    status[168] = report.PrinterState;
    out.insert(out.end(), status.begin(), status.end());
    out.push_back(';');
    // The two leading bytes hold the whole section's length, themselves included, high byte first;
    // with all three strings empty that is 2+5+5+5+8+170+1 = 196, stored as 0x00 0xC4.
    out[0] = static_cast<uint8_t>(out.size() >> 8);
    out[1] = static_cast<uint8_t>(out.size() & 0xFF);
    return out;
}

TestMonitor::TestMonitor(std::string name)
    : name_(std::move(name)), socketPath_(MonitorWakePath(name_)) {
    // An empty path leaves listenFd_ at -1, so Serving() reports false and no thread starts.
    if (socketPath_.empty()) return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath_.data(), socketPath_.size());
    // Removes a socket file left by an earlier run, which would otherwise make bind fail.
    unlink(socketPath_.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd, 8) != 0) {
        close(fd);
        return;
    }
    listenFd_ = fd;
    // The destructor writes to this eventfd to wake the poll in Serve so the thread returns.
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    server_ = std::thread([this] { Serve(); });
}

TestMonitor::~TestMonitor() {
    if (server_.joinable()) {
        const uint64_t one = 1;
        (void)!write(stopFd_, &one, sizeof one);
        server_.join();
    }
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(socketPath_.c_str());
    }
    if (stopFd_ >= 0) close(stopFd_);
    for (const auto& section : published_) shm_unlink(section.c_str());
}

bool TestMonitor::Publish(std::string_view port, const std::vector<uint8_t>& section) {
    const std::string name = MonitorSectionName(name_, port);
    if (name.empty()) return false;
    // O_TRUNC makes a shorter section fully replace a longer one.
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok =
        write(fd, section.data(), section.size()) == static_cast<ssize_t>(section.size());
    close(fd);
    // The name is kept even when the write failed, so the destructor still unlinks it.
    std::lock_guard lock(lock_);
    if (std::find(published_.begin(), published_.end(), name) == published_.end()) {
        published_.push_back(name);
    }
    return ok;
}

void TestMonitor::Withdraw(std::string_view port) {
    shm_unlink(MonitorSectionName(name_, port).c_str());
}

void TestMonitor::StageForWake(std::string printer, std::string port,
                               std::vector<uint8_t> section) {
    std::lock_guard lock(lock_);
    staged_[std::move(printer)] = Staged{std::move(port), std::move(section)};
}

void TestMonitor::StaySilent(bool silent) {
    std::lock_guard lock(lock_);
    silent_ = silent;
}

std::vector<std::string> TestMonitor::Wakes() const {
    std::lock_guard lock(lock_);
    return wakes_;
}

void TestMonitor::Serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Answer(fd);
        close(fd);
    }
}

void TestMonitor::Answer(int fd) {
    // The printer name ends where the caller closes its side.
    std::string printer;
    char buffer[256];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // A caller that neither sends nor closes for 5 seconds is dropped without being recorded.
        if (poll(&p, 1, kReadTimeoutMs) <= 0) return;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        printer.append(buffer, static_cast<std::size_t>(n));
    }
    Staged staged;
    bool silent;
    {
        std::lock_guard lock(lock_);
        wakes_.push_back(printer);
        silent = silent_;
        auto it = staged_.find(printer);
        // The entry is copied so publishing runs outside the lock; it stays staged, so every later
        // wake for this printer publishes it again.
        if (it != staged_.end()) staged = it->second;
    }
    // A silent wake is still recorded, but nothing is published and Serve closes the connection
    // without a reply.
    if (silent) return;
    if (!staged.Port.empty()) Publish(staged.Port, staged.Section);
    (void)!write(fd, "OK", 2);
}

}  // namespace pdv
