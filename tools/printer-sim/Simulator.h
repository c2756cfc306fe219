#pragma once

#include <netinet/in.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ControlChannel.h"
#include "EventLoop.h"
#include "JobStore.h"
#include "SimConfig.h"
#include "SimPrinter.h"

namespace pdv::sim {

// The whole simulator: the printers, the job folder, the control channel and the loop that
// drives them. Run() returns after SIGTERM, SIGINT or STOP, with every open job written.
class Simulator {
  public:
    explicit Simulator(SimConfig config);
    ~Simulator();

    // Binds everything; an error text, or empty.
    std::string Start();
    void Run();

    // One control command line to its one-line reply (also used by the tests directly).
    std::string Execute(const std::string& line);

  private:
    std::string StartBroadcastListener();
    void OnBroadcastReadable();
    void OnSignal();
    SimPrinter* Find(const std::string& name);

    SimConfig config_;
    EventLoop loop_;
    JobStore store_;
    std::vector<std::unique_ptr<SimPrinter>> printers_;
    std::unique_ptr<ControlChannel> control_;
    int signalFd_ = -1;
    int broadcastFd_ = -1;
    int broadcastPort_ = 161;
    std::set<in_addr_t> broadcastAddresses_;
};

}  // namespace pdv::sim
