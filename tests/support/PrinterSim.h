#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pdv::test {

// One virtual printer: a name, its address and its keys (see tools/printer-sim/README.md).
struct SimPrinterSetup {
    std::string name;
    std::string address;
    std::vector<std::pair<std::string, std::string>> settings;
};

struct SimSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string sha256;
};

// One connection a virtual printer received, read back from its record and its bytes.
struct SimJob {
    int number = 0;
    std::string printer;
    std::string address;
    std::string peer;
    bool uelAtStart = false;
    std::vector<std::string> pjl;  // header lines without their line feed
    std::string language;
    SimSpan payload;
    std::size_t copies = 1;
    std::vector<SimSpan> passes;
    bool closingUel = false;
    std::size_t replyBytes = 0;
    std::string end;            // closed, reset, printer-reset, stopped
    std::vector<uint8_t> data;  // every byte of the connection

    std::vector<uint8_t> Payload() const;
    std::vector<uint8_t> Pass(std::size_t index) const;
};

// Starts printer-sim with the given printers in a private temporary folder, waits until it
// answers on its control socket, and stops it (SIGTERM, then SIGKILL after a grace period) on
// destruction. Every wait has a deadline, so a hung simulator fails a test instead of blocking.
//
//     PrinterSim sim({{"office", "127.0.0.2", {{"location", "Room 12"}, {"disks", "3"}}}});
//     ASSERT_TRUE(sim.Ready()) << sim.Error();
//     ... send a job to 127.0.0.2:9100 ...
//     ASSERT_TRUE(sim.WaitForJobs(1, "office"));
//     EXPECT_EQ(sim.Job(sim.JobNumbers("office")[0])->Payload(), fileBytes);
//
// Keys and misbehaviours: tools/printer-sim/README.md. Tests that may run side by side need
// addresses of their own.
class PrinterSim {
  public:
    struct Options {
        int snmpPort = 161;
        int printPort = 9100;
        std::string networkNamespace;    // run inside `ip netns exec NAME` when set
        std::string broadcastInterface;  // answer broadcasts on this interface (namespaces only)
        std::chrono::milliseconds startTimeout{10000};
    };

    explicit PrinterSim(std::vector<SimPrinterSetup> printers);
    PrinterSim(std::vector<SimPrinterSetup> printers, Options options);
    ~PrinterSim();
    PrinterSim(const PrinterSim&) = delete;
    PrinterSim& operator=(const PrinterSim&) = delete;

    // Whether the simulator started; otherwise Error() says why (its own message when it had one).
    bool Ready() const { return ready_; }
    const std::string& Error() const { return error_; }

    // One control command and its reply line ("OK ..." or "ERR ..."); empty when unreachable.
    std::string Command(const std::string& line) const;
    bool Set(const std::string& printer, const std::string& key, const std::string& value) const;
    // Counters of one printer: requests, answers, accepted, open, received, jobs.
    std::map<std::string, uint64_t> Stats(const std::string& printer) const;

    // Numbers of the received jobs, of one printer or of all.
    std::vector<int> JobNumbers(const std::string& printer = "") const;
    bool WaitForJobs(std::size_t count, const std::string& printer = "",
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Waits until a printer holds the given number of open print connections.
    bool WaitForOpenConnections(const std::string& printer, uint64_t count,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    std::optional<SimJob> Job(int number) const;
    std::vector<SimJob> Jobs(const std::string& printer = "") const;

    // Stops the simulator now and returns its exit status (-1 when it had to be killed).
    // Jobs stay readable from the output folder afterwards.
    int Stop();

    const std::string& OutputFolder() const { return output_; }
    const std::string& ControlSocket() const { return control_; }
    static std::string BinaryPath();

  private:
    void Launch(const std::vector<SimPrinterSetup>& printers, const Options& options);
    std::string ReadLog() const;

    std::string folder_;
    std::string output_;
    std::string control_;
    pid_t pid_ = -1;
    bool ready_ = false;
    std::string error_;
};

}  // namespace pdv::test
