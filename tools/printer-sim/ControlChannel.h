#pragma once

#include <functional>
#include <map>
#include <string>

#include "EventLoop.h"

namespace pdv::sim {

// A Unix-domain socket that takes command lines and answers each with exactly one line.
// Several clients may be connected at once; the socket file is private to its owner.
class ControlChannel {
  public:
    using Executor = std::function<std::string(const std::string& line)>;

    ControlChannel(EventLoop& loop, std::string path, Executor executor);
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    std::string Start();

  private:
    struct Client {
        std::string in;
        std::string out;
    };
    void OnAccept();
    void OnClient(int fd, uint32_t events);
    void Flush(int fd, Client& client);
    void Drop(int fd);

    EventLoop& loop_;
    std::string path_;
    Executor executor_;
    int listenFd_ = -1;
    std::map<int, Client> clients_;
};

}  // namespace pdv::sim
