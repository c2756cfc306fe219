#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "discovery/SnmpTransport.h"
#include "support/TempDir.h"

extern char** environ;

namespace pdv::test {

// A net-snmp agent started for one test on UDP 161 of a loopback address, with a private
// configuration: the given lines after the listening address and a read community "public".
// With a network namespace it runs inside it (`ip netns exec`), on an address of that namespace.
class SnmpdPeer {
  public:
    static constexpr const char* kProgram = "/usr/sbin/snmpd";

    static bool Available() { return access(kProgram, X_OK) == 0 && geteuid() == 0; }

    SnmpdPeer(const std::string& address, const std::string& configLines,
              const std::string& networkNamespace = {})
        : address_(address) {
        const std::string conf =
            dir_.Write("snmpd.conf", "agentAddress udp:" + address +
                                         ":161\nrocommunity public default\n" + configLines);
        const std::string persistent = "SNMP_PERSISTENT_DIR=" + dir_.path();
        std::vector<std::string> args = {
            kProgram,
            "-f",
            "-C",
            "-c",
            conf,
            "-Lf",
            dir_ / "snmpd.log",
            "-I",
            "-smux,hr_device,hr_other,hr_proc,hr_network,hr_print,hr_disk,hr_partition"};
        if (!networkNamespace.empty()) {
            args.insert(args.begin(), {"/usr/sbin/ip", "netns", "exec", networkNamespace});
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {persistent, "MIBS=", "MIBDIRS=" + dir_.path()};
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    }
    ~SnmpdPeer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    SnmpdPeer(const SnmpdPeer&) = delete;
    SnmpdPeer& operator=(const SnmpdPeer&) = delete;

    // True once the agent answers a Get of sysUpTime (within ten seconds). Until the agent
    // listens, a query fails at once (port unreachable), so the tries are paced by the clock.
    bool WaitReady() {
        if (pid_ <= 0) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
            SnmpPduArray request = SnmpAllocPdus(1, 1), response = SnmpAllocPdus(1, 1);
            request[0].PduType = kSnmpGetRequest;
            request[0].Community = "public";
            request[0].VarBinds[0].Oid = "1.3.6.1.2.1.1.3.0";
            if (SnmpQuery(address_, std::chrono::milliseconds(200), request[0], response[0]) == 0) {
                return true;
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
        }
        return false;
    }
    std::string Log() const { return ReadFile(dir_ / "snmpd.log"); }

  private:
    std::string address_;
    TempDir dir_;
    pid_t pid_ = -1;
};

}  // namespace pdv::test
