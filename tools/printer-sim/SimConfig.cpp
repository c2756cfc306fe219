/*
 * Reads the simulator's configuration from an INI-style file and from command-line options into
 * SimConfig. Printer settings are kept as key/value text in the defaults list and in one list per
 * printer. They are applied only in BuildProfiles, where each printer starts from a fresh
 * PrinterProfile, takes the defaults and then its own settings, and is expanded into count copies.
 * Errors are returned as text and stop at the first one.
 */
#include "SimConfig.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace pdv::sim {
namespace {

std::string Trim(const std::string& text) {
    // '\r' is trimmed too, so files with CRLF line ends read the same as LF files.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string ApplySimKey(SimConfig& config, const std::string& key, const std::string& value) {
    if (key == "output") {
        config.output = value;
    } else if (key == "control") {
        config.control = value;
    } else if (key == "broadcast") {
        config.broadcastInterface = value;
    } else if (key == "parent") {
        config.parent = std::atoi(value.c_str());
    } else if (key == "snmp-port" || key == "print-port") {
        // Ports given in [sim] or as --snmp-port and --print-port are not fields of SimConfig.
        // They are appended to the defaults, so a printer's own setting still overrides them.
        config.defaults.emplace_back(key, value);
    } else {
        return "unknown key " + key + " in [sim]";
    }
    return {};
}

std::string NextAddress(const std::string& address, uint32_t step) {
    in_addr a{};
    inet_pton(AF_INET, address.c_str(), &a);
    a.s_addr = htonl(ntohl(a.s_addr) + step);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

}  // namespace

std::string SimConfig::ReadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    enum class Section { kNone, kSim, kDefaults, kPrinter } section = Section::kNone;
    std::string line;
    // ReadFile can run once per --config and only appends. A later file's defaults and printers
    // add to what is already there.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = path + ":" + std::to_string(number) + ": ";
        line = Trim(line);
        // Lines starting with '#' or ';' are comments, and the check comes after trimming, so
        // indented comments count too.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return where + "unclosed section";
            const std::string name = Trim(line.substr(1, line.size() - 2));
            if (name == "sim") {
                section = Section::kSim;
            } else if (name == "defaults") {
                section = Section::kDefaults;
            } else if (name.rfind("printer", 0) == 0 && Trim(name.substr(7)).size() &&
                       (name[7] == ' ' || name[7] == '\t')) {
                section = Section::kPrinter;
                printers.emplace_back(Trim(name.substr(7)), Settings{});
            } else {
                return where + "unknown section [" + name + "]";
            }
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) return where + "expected key = value";
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        switch (section) {
            case Section::kNone:
                return where + "key outside a section";
            case Section::kSim:
                if (auto error = ApplySimKey(*this, key, value); !error.empty())
                    return where + error;
                break;
            case Section::kDefaults:
                // Keys in [defaults] and printer sections are not checked here. An unknown key is
                // reported by BuildProfiles, with the printer's name but without the file
                // position.
                defaults.emplace_back(key, value);
                break;
            case Section::kPrinter:
                // printers.back() exists here, because kPrinter is entered only together with an
                // emplace_back.
                printers.back().second.emplace_back(key, value);
                break;
        }
    }
    return {};
}

std::string SimConfig::ReadArguments(const std::vector<std::string>& args, bool& help) {
    help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Help stops parsing at once, so options after it are neither read nor checked.
        if (option == "-h" || option == "--help") {
            help = true;
            return {};
        }
        // Every option other than help takes the next argument as its value, so an option in the
        // last place has nothing to take.
        if (i + 1 == args.size()) return "option " + option + " needs a value";
        const std::string& value = args[++i];
        if (option == "--config") {
            if (auto error = ReadFile(value); !error.empty()) return error;
        } else if (option == "--output" || option == "--control" || option == "--broadcast" ||
                   option == "--snmp-port" || option == "--print-port") {
            if (auto error = ApplySimKey(*this, option.substr(2), value); !error.empty())
                return error;
        } else if (option == "--printer") {
            // NAME=ADDRESS, or an address that is also the name.
            const auto eq = value.find('=');
            const std::string name = eq == std::string::npos ? value : value.substr(0, eq);
            const std::string address = eq == std::string::npos ? value : value.substr(eq + 1);
            printers.emplace_back(name, Settings{{"address", address}});
        } else if (option == "--set") {
            const auto eq = value.find('=');
            if (eq == std::string::npos) return "--set needs KEY=VALUE";
            // A --set before any --printer goes to the defaults. After one, it goes to the most
            // recent printer, including one read from an earlier --config file.
            Settings& target = printers.empty() ? defaults : printers.back().second;
            target.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else {
            return "unknown option " + option;
        }
    }
    return {};
}

std::string SimConfig::BuildProfiles(std::vector<PrinterProfile>& out) const {
    out.clear();
    std::set<std::string> names;
    std::set<std::pair<std::string, int>> snmpEndpoints;
    for (const auto& [name, own] : printers) {
        PrinterProfile base;
        // Defaults are applied before the printer's own settings, and each list in order, so the
        // last setting of a key wins.
        for (const Settings* settings : {&defaults, &own})
            for (const auto& [key, value] : *settings)
                if (auto error = base.Apply(key, value); !error.empty())
                    return "printer " + name + ": " + error;
        for (int i = 0; i < base.count; ++i) {
            PrinterProfile p = base;
            p.name = base.count > 1 ? name + "-" + std::to_string(i + 1) : name;
            p.address = NextAddress(base.address, static_cast<uint32_t>(i));
            p.count = 1;
            if (!names.insert(p.name).second) return "printer " + p.name + " defined twice";
            // Clashes are checked on address and SNMP port together, so two printers may share an
            // address when their SNMP ports differ.
            if (!snmpEndpoints.insert({p.address, p.snmpPort}).second)
                return "printer " + p.name + ": address " + p.address + " already taken";
            out.push_back(std::move(p));
        }
    }
    // On any error, out keeps the profiles built so far.
    if (out.empty()) return "no printer defined";
    return {};
}

const char* UsageText() {
    return "usage: printer-sim [--config FILE] [--output DIR] [--control SOCKET]\n"
           "                   [--snmp-port N] [--print-port N] [--broadcast IFNAME]\n"
           "                   [--set KEY=VALUE]... [--printer [NAME=]ADDRESS [--set "
           "KEY=VALUE]...]...\n"
           "A --set before any --printer applies to every printer. See README.md for the keys\n"
           "and the control commands.\n";
}

}  // namespace pdv::sim
