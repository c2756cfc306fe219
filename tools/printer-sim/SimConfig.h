#pragma once

#include <string>
#include <utility>
#include <vector>

#include "PrinterProfile.h"

namespace pdv::sim {

using Settings = std::vector<std::pair<std::string, std::string>>;

// What a run of the simulator is made of, from the configuration file and the command line.
struct SimConfig {
    std::string output = ".";        // folder of received jobs
    std::string control;             // Unix socket of the control channel; none when empty
    std::string broadcastInterface;  // answer broadcasts arriving on this interface only
    int parent = 0;     // the simulator ends with this process (its parent); 0: it outlives it
    Settings defaults;  // applied to every printer before its own keys
    std::vector<std::pair<std::string, Settings>> printers;  // name, own keys in order

    // Reads an INI file of sections [sim], [defaults] and [printer NAME]. Error text or empty.
    std::string ReadFile(const std::string& path);
    // Reads the command line (without the program name). Error text or empty; help is set
    // when the usage was asked for.
    std::string ReadArguments(const std::vector<std::string>& args, bool& help);

    // The printers with every key applied and counts expanded to consecutive addresses.
    std::string BuildProfiles(std::vector<PrinterProfile>& out) const;
};

const char* UsageText();

}  // namespace pdv::sim
