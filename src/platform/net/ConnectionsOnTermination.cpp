#include "platform/net/ConnectionsOnTermination.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/looper/Looper.h"

namespace pdv::termination {

namespace {

// Far more than eight printers' connections at once.
constexpr std::size_t kSlots = 64;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Each slot holds a descriptor plus one; 0 is a free slot.
std::array<std::atomic<int>, kSlots> connections{};
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

int wakeWrite = -1;

std::mutex listenersMutex;
std::vector<std::pair<Hwnd, MessageId>> listeners;
std::once_flag installed;

// Only calls that are safe in a signal handler. Disconnecting (connect to AF_UNSPEC) sends the
// printer a reset like a close without linger would, but keeps the descriptor valid, so that a
// descriptor number can never be reused under the thread that still owns it.
void OnSignal(int signal) {
    const int savedErrno = errno;
    for (auto& slot : connections) {
        const int fd = slot.load() - 1;
        if (fd < 0) continue;
        const linger cut{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &cut, sizeof cut);
        sockaddr unspecified{};
        unspecified.sa_family = AF_UNSPEC;
        ::connect(fd, &unspecified, sizeof unspecified);
    }
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (wakeWrite >= 0) (void)!::write(wakeWrite, &byte, 1);
    errno = savedErrno;
}

void EndAsTheSignalWould(int signal) {
    for (int s : kSignals) ::signal(s, SIG_DFL);
    ::raise(signal);
}

void Watch(int wakeRead) {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(wakeRead, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return;
        std::vector<std::pair<Hwnd, MessageId>> told;
        {
            std::lock_guard lock(listenersMutex);
            told = listeners;
        }
        bool delivered = false;
        for (const auto& [window, message] : told) delivered |= Looper::Post(window, message);
        // The next signal no longer waits for an orderly end.
        for (int s : kSignals) ::signal(s, SIG_DFL);
        if (!delivered) EndAsTheSignalWould(byte);
    }
}

void Install() {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    wakeWrite = pipeEnds[1];
    std::thread(Watch, pipeEnds[0]).detach();
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) {
        struct sigaction previous {};
        // A signal the user's shell told us to ignore stays ignored.
        if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
}

}  // namespace

bool RegisterConnection(int fd) {
    for (auto& slot : connections) {
        int expected = 0;
        if (slot.compare_exchange_strong(expected, fd + 1)) return true;
    }
    return false;
}

void UnregisterConnection(int fd) {
    for (auto& slot : connections) {
        int expected = fd + 1;
        if (slot.compare_exchange_strong(expected, 0)) return;
    }
}

void AddListener(Hwnd window, MessageId message) {
    std::call_once(installed, Install);
    std::lock_guard lock(listenersMutex);
    listeners.emplace_back(window, message);
}

void RemoveListener(Hwnd window) {
    std::lock_guard lock(listenersMutex);
    std::erase_if(listeners, [window](const auto& entry) { return entry.first == window; });
}

}  // namespace pdv::termination
