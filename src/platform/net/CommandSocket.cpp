#include "platform/net/CommandSocket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/looper/Looper.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"

namespace pdv {
namespace {

using Clock = std::chrono::steady_clock;

// Connections waiting for their line at once; more are refused rather than piling up descriptors.
constexpr std::size_t kMaxWaiting = 8;
constexpr std::string_view kTakenReply = "ok\n";
constexpr std::string_view kSocketEnding = ".sock";

bool AddressFor(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

int Connect(int fd, const sockaddr_un& address) {
    return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// The user at the other end of a connected local socket, as the kernel saw it at connect time.
bool PeerUser(int fd, uid_t& uid, pid_t& pid) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    uid = credentials.uid;
    pid = credentials.pid;
    return true;
}

// A line from outside, made safe to print: only printable ASCII stays as it is.
std::string Printable(std::string_view line) {
    std::string out;
    for (const unsigned char c : line) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

// Whether a program still listens at the socket file: one that has ended refuses the connection.
bool SomeoneListens(const sockaddr_un& address) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return true;  // cannot tell: take it for alive and leave it alone
    const bool alive = Connect(fd, address) == 0 || errno == EAGAIN;
    close(fd);
    return alive;
}

}  // namespace

struct CommandSocket::Client {
    int fd = -1;
    std::string line;
    Clock::time_point deadline;
};

std::string CommandSocket::PathFor(const std::string& lockName) {
    const std::string folder = RuntimeFolder();
    if (folder.empty()) return {};
    // The whole path must fit a socket's address, which is far shorter than a file name may be.
    const std::size_t room = sizeof(sockaddr_un::sun_path) - 1;
    if (folder.size() + 1 + kSocketEnding.size() >= room) return {};
    const std::string stem =
        InstanceFileStem(lockName, room - folder.size() - 1 - kSocketEnding.size());
    return stem.empty() ? std::string() : folder + "/" + stem + std::string(kSocketEnding);
}

void CommandSocket::Log(std::string_view line) const {
    if (options_.log) return options_.log(line);
    // One write, so that the line is not split by other threads' output.
    const std::string text = "PDV: command socket: " + std::string(line) + "\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
}

bool CommandSocket::Start(const std::string& path, Hwnd target, MessageId message,
                          Options options) {
    Stop();
    options_ = std::move(options);
    target_ = target;
    message_ = message;
    sockaddr_un address;
    if (!AddressFor(path, address)) {
        Log("no socket path in the runtime folder: \"" + Printable(path) + "\"");
        return false;
    }
    // Only a folder nobody else may enter keeps the socket file from being swapped under us; a
    // link to a folder is not taken for one (lstat, and no slash at the end).
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    if (slash == std::string::npos || lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid() || (st.st_mode & 0077) != 0) {
        Log("the folder " + Printable(folder) + " is not this user's alone; not listening");
        return false;
    }
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The socket's own mode becomes the file's mode at bind, whatever the umask allows.
    const bool bound = listenFd_ >= 0 && fchmod(listenFd_, 0600) == 0 && Bind(path);
    if (bound && lstat(path.c_str(), &st) == 0) {
        path_ = path;
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
    if (!bound || path_.empty() || listen(listenFd_, 8) != 0) {
        Log("cannot listen at " + Printable(path) + ": " + ErrorText(errno));
        Stop();
        return false;
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        Log("cannot listen: " + ErrorText(errno));
        Stop();
        return false;
    }
    thread_ = std::thread([this] { Serve(); });
    return true;
}

bool CommandSocket::Bind(const std::string& path) {
    sockaddr_un address;
    AddressFor(path, address);
    const auto bindIt = [&] {
        return bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    };
    if (bindIt()) return true;
    if (errno != EADDRINUSE) return false;
    // Something is at the path. Only a socket file of this user that nobody listens at any more
    // (left by a program that crashed) is ours to replace; lstat and unlink never follow a link.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
        Log(Printable(path) + " is in the way and is not a socket of this user; left as it is");
        errno = EADDRINUSE;
        return false;
    }
    if (SomeoneListens(address)) {
        Log("a program listens at " + Printable(path) + " already; left as it is");
        errno = EADDRINUSE;
        return false;
    }
    return unlink(path.c_str()) == 0 && bindIt();
}

void CommandSocket::Stop() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    if (listenFd_ >= 0) {
        // A later program may have replaced our file: remove only the one we made.
        struct stat st {};
        if (!path_.empty() && lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ &&
            st.st_ino == inode_)
            unlink(path_.c_str());
        close(listenFd_);
    }
    if (wakeFd_ >= 0) close(wakeFd_);
    listenFd_ = wakeFd_ = -1;
    path_.clear();
}

void CommandSocket::Serve() {
    std::vector<Client> clients;
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign({{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}});
        int timeout = -1;
        const Clock::time_point start = Clock::now();
        for (const Client& client : clients) {
            fds.push_back({client.fd, POLLIN, 0});
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(client.deadline - start).count();
            const int ms = left < 0 ? 0 : static_cast<int>(left);
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            Log("stopped listening: " + ErrorText(errno));
            break;
        }
        if (fds[0].revents != 0) break;
        const Clock::time_point now = Clock::now();
        std::vector<Client> open;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& client = clients[i];
            bool done = false;
            if (fds[2 + i].revents != 0) {
                done = Read(client);
            } else if (now >= client.deadline) {
                Log("closed a connection that sent no line within " +
                    std::to_string(options_.lineTime.count()) + " ms");
                done = true;
            }
            if (done)
                close(client.fd);
            else
                open.push_back(std::move(client));
        }
        clients = std::move(open);
        if (fds[1].revents == 0) continue;
        for (int fd;
             (fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
            if (!Admit(fd, clients.size())) {
                close(fd);
                continue;
            }
            clients.push_back({fd, {}, now + options_.lineTime});
        }
    }
    for (const Client& client : clients) close(client.fd);
}

bool CommandSocket::Admit(int fd, std::size_t waiting) const {
    uid_t uid = 0;
    pid_t pid = 0;
    if (!PeerUser(fd, uid, pid)) {
        Log("refused a connection whose user cannot be told");
        return false;
    }
    if (uid != geteuid()) {
        Log("refused a connection of user " + std::to_string(uid) + " (process " +
            std::to_string(pid) + "): only this user's programs may send commands");
        return false;
    }
    if (waiting >= kMaxWaiting) {
        Log("refused a connection: " + std::to_string(waiting) + " are waiting for their line");
        return false;
    }
    return true;
}

bool CommandSocket::Read(Client& client) {
    // At most one line and a byte more is ever kept: a long line is cut off, never gathered.
    char buffer[kMaxLine + 2];
    const ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
    if (n < 0) return errno != EAGAIN && errno != EINTR;
    if (n == 0) {
        Log(client.line.empty() ? "a connection ended without a line"
                                : "ignored an unfinished line \"" + Printable(client.line) + "\"");
        return true;
    }
    client.line.append(buffer, static_cast<std::size_t>(n));
    const std::size_t end = client.line.find('\n');
    // Without its line feed yet, a line may still have room for a carriage return.
    if (end == std::string::npos && client.line.size() <= kMaxLine + 1) return false;
    std::string_view line(client.line.data(), std::min(end, client.line.size()));
    if (end != std::string::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (end == std::string::npos || line.size() > kMaxLine) {
        Log("ignored a line longer than " + std::to_string(kMaxLine) + " bytes");
        return true;
    }
    Act(client.fd, line);
    return true;
}

void CommandSocket::Act(int fd, std::string_view line) {
    if (line != kPrintNowLine) {
        Log("ignored an unknown command \"" + Printable(line) + "\"");
        return;
    }
    if (!Looper::Post(target_, message_, kPrintNowWParam, kPrintNowLParam)) {
        Log("print-now: the window to tell is gone");
        return;
    }
    // The socket is fresh and the reply tiny, so this never blocks; a client that has gone is
    // no concern of ours.
    send(fd, kTakenReply.data(), kTakenReply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

CommandSocket::SendResult CommandSocket::SendPrintNow(const std::string& path,
                                                      std::chrono::milliseconds timeout) {
    sockaddr_un address;
    if (!AddressFor(path, address)) return SendResult::NoProgram;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return SendResult::NotTaken;
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    limit.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const auto result = [&] {
        if (Connect(fd, address) != 0) {
            // A listener whose queue stays full did not take it; no socket means no program.
            return errno == EAGAIN || errno == EINTR ? SendResult::NotTaken : SendResult::NoProgram;
        }
        // The line goes only to a program of our own user.
        uid_t uid = 0;
        pid_t pid = 0;
        if (!PeerUser(fd, uid, pid) || uid != geteuid()) return SendResult::NotOurs;
        const std::string line = std::string(kPrintNowLine) + "\n";
        if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return SendResult::NotTaken;
        std::string reply;
        char buffer[16];
        while (reply.size() < kTakenReply.size()) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
        return reply == kTakenReply ? SendResult::Taken : SendResult::NotTaken;
    }();
    close(fd);
    return result;
}

}  // namespace pdv
