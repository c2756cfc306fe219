#pragma once

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/RunProgram.h"

namespace pdv::test {

// Two network namespaces made for one test, "client" and "peers", joined by a veth pair:
// client 10.213.0.1/24, peers 10.213.0.2/24. Nothing the test sends can leave them. Removed (with
// their interfaces) at the end.
class NetNamespaces {
  public:
    static constexpr const char* kIp = "/usr/sbin/ip";
    static constexpr const char* kClientAddress = "10.213.0.1";
    static constexpr const char* kPeerAddress = "10.213.0.2";

    // Why namespaces cannot be made here, or empty when they can.
    static std::string Unavailable() {
        if (geteuid() != 0) return "network namespaces need root";
        if (access(kIp, X_OK) != 0) return "iproute2's ip is not installed";
        return {};
    }

    NetNamespaces() {
        static std::atomic<int> serial{0};
        const std::string base =
            "pdvsnmp" + std::to_string(getpid()) + "x" + std::to_string(serial++);
        client_ = base + "c";
        peers_ = base + "p";
        ok_ =
            Ip({"netns", "add", client_}) && Ip({"netns", "add", peers_}) &&
            Ip({"-n", client_, "link", "add", "vc", "type", "veth", "peer", "name", "vp", "netns",
                peers_}) &&
            Ip({"-n", client_, "link", "set", "lo", "up"}) &&
            Ip({"-n", peers_, "link", "set", "lo", "up"}) &&
            Ip({"-n", client_, "link", "set", "vc", "address", "02:00:00:00:00:01"}) &&
            Ip({"-n", client_, "addr", "add", std::string(kClientAddress) + "/24", "dev", "vc"}) &&
            Ip({"-n", peers_, "addr", "add", std::string(kPeerAddress) + "/24", "dev", "vp"}) &&
            Ip({"-n", client_, "link", "set", "vc", "up"}) &&
            Ip({"-n", peers_, "link", "set", "vp", "up"});
    }
    ~NetNamespaces() {
        Ip({"netns", "del", client_});
        Ip({"netns", "del", peers_});
    }
    NetNamespaces(const NetNamespaces&) = delete;
    NetNamespaces& operator=(const NetNamespaces&) = delete;

    bool ok() const { return ok_; }
    const std::string& client() const { return client_; }
    const std::string& peers() const { return peers_; }

    // Runs "ip ARGS"; true when it succeeds.
    static bool Ip(std::vector<std::string> args) {
        args.insert(args.begin(), kIp);
        return RunProgram(std::move(args)).ExitCode == 0;
    }

    // More addresses on the peers' side, 10.213.0.first to 10.213.0.last, in one batch.
    bool AddPeerAddresses(int first, int last) {
        std::string batch;
        for (int i = first; i <= last; ++i) {
            batch += "addr add 10.213.0." + std::to_string(i) + "/24 dev vp\n";
        }
        const std::string file = "/tmp/" + peers_ + ".batch";
        FILE* f = std::fopen(file.c_str(), "w");
        if (!f) return false;
        std::fputs(batch.c_str(), f);
        std::fclose(f);
        const bool done = Ip({"-n", peers_, "-batch", file});
        std::remove(file.c_str());
        return done;
    }

    // Runs fn on a thread that has entered namespace name; sockets it opens stay there.
    template <class Fn>
    static bool RunIn(const std::string& name, Fn&& fn) {
        bool entered = false;
        std::thread worker([&] {
            const int fd = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
            entered = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
            if (fd >= 0) close(fd);
            if (entered) fn();
        });
        worker.join();
        return entered;
    }

  private:
    std::string client_, peers_;
    bool ok_ = false;
};

}  // namespace pdv::test
