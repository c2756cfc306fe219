#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pdv {

// What a monitor reports about its printer.
struct MonitorReport {
    std::string Manufacturer;
    std::string Model;
    std::string Command;  // the "CMD:" value, e.g. "PJL,PCL,POSTSCRIPT"
    uint8_t OptionByte = 0;
    uint8_t HardwareByte = 0;
    uint16_t StatusCode = 0;
    uint8_t DeviceState = 2;
    uint8_t PrinterState = 3;
};

// A section as a monitor writes it: length bytes, MFG, CMD, MDL, then the 170-byte status block.
std::vector<uint8_t> BuildSection(const MonitorReport& report);

// A status monitor for tests and demos. It publishes sections under the names the program
// derives from the monitor name and a device URI, and serves the wake socket in the monitor
// folder: a wake for a printer publishes what was staged for it, then answers.
class TestMonitor {
  public:
    explicit TestMonitor(std::string name);
    ~TestMonitor();  // stops serving and removes every section it published
    TestMonitor(const TestMonitor&) = delete;
    TestMonitor& operator=(const TestMonitor&) = delete;

    // False when the wake socket could not be made.
    bool Serving() const { return listenFd_ >= 0; }

    bool Publish(std::string_view port, const std::vector<uint8_t>& section);
    void Withdraw(std::string_view port);
    // What a wake for `printer` publishes for `port`.
    void StageForWake(std::string printer, std::string port, std::vector<uint8_t> section);
    // From now on wakes are read but never answered.
    void StaySilent(bool silent);
    // The printer names received by wakes so far, in order.
    std::vector<std::string> Wakes() const;

  private:
    struct Staged {
        std::string Port;
        std::vector<uint8_t> Section;
    };
    void Serve();
    void Answer(int fd);

    std::string name_;
    std::string socketPath_;
    int listenFd_ = -1;
    int stopFd_ = -1;
    mutable std::mutex lock_;
    std::map<std::string, Staged> staged_;
    std::vector<std::string> published_;
    std::vector<std::string> wakes_;
    bool silent_ = false;
    std::thread server_;
};

}  // namespace pdv
