#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pdv::sim::testing {

// Ends the whole test program when a test runs longer than it ever should, so a hang in CI
// shows up as a failure at once.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit);
    ~Watchdog();

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

struct ToolResult {
    int status = -1;     // exit status, -1 when killed or not started
    std::string output;  // standard output only: a tool's notices cannot pass for its results
    std::string errors;  // standard error
};

// Runs a program found on PATH with an argument vector (no shell), standard input from a file
// (or nothing), and kills it when it outlives the timeout.
ToolResult RunTool(const std::vector<std::string>& argv, const std::string& inputFile = "",
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The same bytes every run, unlike anything a real file would repeat.
std::vector<uint8_t> PseudoRandomBytes(std::size_t size, uint32_t stream);

std::string WriteTemporaryFile(const std::string& name, const std::string& bytes);

}  // namespace pdv::sim::testing
