/*
 * Serves a line-based command socket on the shared EventLoop. Start binds and listens and
 * registers OnAccept. Each accepted client gets an entry in clients_ holding its unread input and
 * unsent output, plus a handler running OnClient. Complete lines go one at a time to the executor,
 * and the replies are queued and written by Flush. Drop is the one place where a client leaves the
 * loop, its descriptor and the map.
 */
#include "ControlChannel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pdv::sim {
namespace {

// A line longer than this is not a command; the client is dropped.
constexpr std::size_t kMaxLine = 64 * 1024;

}  // namespace

ControlChannel::ControlChannel(EventLoop& loop, std::string path, Executor executor)
    : loop_(loop), path_(std::move(path)), executor_(std::move(executor)) {}

ControlChannel::~ControlChannel() {
    while (!clients_.empty()) Drop(clients_.begin()->first);
    if (listenFd_ >= 0) {
        loop_.Remove(listenFd_);
        close(listenFd_);
        unlink(path_.c_str());
    }
}

std::string ControlChannel::Start() {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL.
    if (path_.size() >= sizeof sa.sun_path) return "control socket path too long: " + path_;
    std::memcpy(sa.sun_path, path_.c_str(), path_.size() + 1);
    // A socket left behind by an earlier run is replaced; any other file is left alone.
    struct stat st {};
    if (lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path_.c_str());
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The mask during bind makes the socket file owner-only. The old mask is restored whatever
    // bind did.
    const mode_t old = umask(0077);
    const bool bound =
        listenFd_ >= 0 && bind(listenFd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
    umask(old);
    if (!bound || listen(listenFd_, 16) != 0)
        return "cannot open control socket " + path_ + ": " + std::strerror(errno);
    loop_.Add(listenFd_, EPOLLIN, [this](uint32_t) { OnAccept(); });
    return {};
}

void ControlChannel::OnAccept() {
    // The listener is nonblocking and one readiness event may cover several connections, so
    // accepting repeats until accept4 fails.
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        clients_[fd];
        loop_.Add(fd, EPOLLIN, [this, fd](uint32_t events) { OnClient(fd, events); });
    }
}

void ControlChannel::OnClient(int fd, uint32_t events) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    Client& client = it->second;
    if (events & EPOLLOUT) Flush(fd, client);
    if (!(events & (EPOLLIN | EPOLLHUP | EPOLLERR))) return;
    char buffer[4096];
    // One recv per event is enough: the registration is level-triggered, so unread data raises
    // another event.
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        Drop(fd);
        return;
    }
    client.in.append(buffer, static_cast<std::size_t>(n));
    std::size_t lf;
    // Each complete line runs in order, and a trailing CR is removed so that CRLF clients work. An
    // unfinished line stays in client.in.
    while ((lf = client.in.find('\n')) != std::string::npos) {
        std::string line = client.in.substr(0, lf);
        client.in.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The command may stop the loop; the reply still goes out first.
        client.out += executor_(line) + "\n";
        // The executor may have caused this client to be dropped, in which case client refers to
        // an erased entry.
        if (!clients_.count(fd)) return;
    }
    // Only the unterminated rest is measured, after all complete lines have been taken out.
    if (client.in.size() > kMaxLine) {
        Drop(fd);
        return;
    }
    Flush(fd, client);
}

// Sends until the output is empty or the socket buffer is full. EPOLLOUT is requested only while
// bytes remain, so an always-writable socket does not wake the loop. MSG_NOSIGNAL keeps a closed
// peer from raising SIGPIPE.
void ControlChannel::Flush(int fd, Client& client) {
    while (!client.out.empty()) {
        const ssize_t n = send(fd, client.out.data(), client.out.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n <= 0) {
            Drop(fd);
            return;
        }
        client.out.erase(0, static_cast<std::size_t>(n));
    }
    loop_.Modify(fd, client.out.empty() ? EPOLLIN : (EPOLLIN | EPOLLOUT));
}

void ControlChannel::Drop(int fd) {
    loop_.Remove(fd);
    close(fd);
    clients_.erase(fd);
}

}  // namespace pdv::sim
