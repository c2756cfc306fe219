#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/Watchdog.h"

namespace pdv::sim::testing {

using pdv::test::Watchdog;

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
