/*
 * Runs the program's device search from the command line and prints what it finds. Options give
 * the time-out, community, installation folder and extra addresses or ranges. The setup record and
 * model profiles are loaded from the installation, and a SearchRequest is built the way the
 * printer selection window builds one. RunDeviceSearch then runs to completion, because nothing
 * sets its abort flag. It returns -1 for the caller to print the usage, 2 for a bad address or
 * installation, 1 for no result or no printer, and 0 otherwise.
 */
#include "SearchMode.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/ModelProfiles.h"
#include "app/SetupRecord.h"
#include "discovery/CDeviceSearch.h"
#include "discovery/NetworkSearch.h"
#include "discovery/SnmpCommunity.h"
#include "platform/net/Ipv4Address.h"
#include "platform/ui/console/ConsoleText.h"

namespace pdv::probe {

const char* const kSearchUsage =
    "       pdv-probe [OPTIONS] --search --install DIR [--address A]... [--range A-B]...\n"
    "                 the program's device search: broadcast, the addresses and ranges given,\n"
    "                 local queues; the models of the installation in DIR (its PDV.ini);\n"
    "                 one printer a line: model, port, status, hard disk, location,\n"
    "                 option flags, kind, model index, queue, driver (tab-separated)\n";

namespace {

// ParseAddress leaves `bytes` untouched when the text does not parse.
bool ParseAddress(std::string_view text, uint8_t (&bytes)[4]) {
    const std::optional<uint32_t> address = ParseIPv4(text);
    if (!address) return false;
    std::memcpy(bytes, &*address, 4);  // first dotted number first
    return true;
}

bool AddEntry(std::string_view text, bool range, std::vector<AddressRange>& list) {
    AddressRange entry{};
    if (!range) {
        if (!ParseAddress(text, entry.StartAddress)) return false;
    } else {
        const std::size_t dash = text.find('-');
        if (dash == std::string_view::npos ||
            !ParseAddress(text.substr(0, dash), entry.StartAddress) ||
            !ParseAddress(text.substr(dash + 1), entry.EndAddress)) {
            return false;
        }
        entry.UseEndAddress = 1;
    }
    list.push_back(entry);
    return true;
}

void Print(const DeviceInfo& d) {
    // Text fields go through ConsoleEscape. The byte-sized fields are widened to unsigned to match
    // %u. The column order follows the usage text.
    std::printf("%s\t%s\t%d\t%d\t%s\t%u\t%u\t%u\t%s\t%s\n",
                ConsoleEscape(d.ModelName.view()).c_str(), ConsoleEscape(d.Port.view()).c_str(),
                d.Status, d.HardDisk, ConsoleEscape(d.Location.view()).c_str(),
                unsigned{d.OptionFlags}, unsigned{d.KindPort}, unsigned{d.ModelIndex},
                ConsoleEscape(d.PrinterName.view()).c_str(),
                ConsoleEscape(d.DriverName.view()).c_str());
}

}  // namespace

int RunSearchMode(int argc, char** argv) {
    std::vector<AddressRange> addresses;
    std::string install, community;
    bool communityGiven = false;
    int timeout = 3;
    // Counting starts at index 0 and skips "--search" wherever it stands. An option that lacks its
    // value, or any unknown word, falls through to the usage return.
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--search") continue;
        if (arg == "--timeout" && hasValue) {
            // atoi yields 0 for text that is not a number, and the range check below rejects that.
            timeout = std::atoi(argv[++i]);
        } else if (arg == "--community" && hasValue) {
            community = argv[++i];
            communityGiven = true;
        } else if (arg == "--install" && hasValue) {
            install = argv[++i];
        } else if ((arg == "--address" || arg == "--range") && hasValue) {
            if (!AddEntry(argv[++i], arg == "--range", addresses)) {
                std::fprintf(stderr, "pdv-probe: not an address%s: %s\n",
                             arg == "--range" ? " range" : "", argv[i]);
                return 2;
            }
        } else {
            return -1;  // the caller prints the usage
        }
    }
    // The time-out must lie between 1 and 65535, and the address count must not exceed 65535,
    // because both are stored as 16-bit fields.
    if (install.empty() || timeout <= 0 || timeout > 0xFFFF || addresses.size() > 0xFFFF) {
        return -1;
    }
    std::error_code error;
    // A relative DIR is resolved against the current folder and normalised, so the error message
    // names the full path.
    const std::string absolute = std::filesystem::absolute(install, error).lexically_normal();
    const SetupRecord setup = ReadSetupRecord(absolute);
    std::vector<ModelProfile> models;
    int32_t deptCodeEnabled = 0;
    FileCheckTexts texts;
    // A missing setup record and a failed model load give the same message and status.
    if (!setup.Present || !LoadModelProfiles(setup, models, deptCodeEnabled, texts)) {
        std::fprintf(stderr, "pdv-probe: the installation in %s has no usable model list\n",
                     absolute.c_str());
        return 2;
    }

    // The request as the printer selection window builds it from the search settings.
    SearchRequest request;
    request.TimeOut = static_cast<uint16_t>(timeout);
    request.UseIpOption = addresses.empty() ? 0 : 1;
    request.AddressNum = static_cast<uint16_t>(addresses.size());
    std::size_t total = 0;
    // The sum is clamped before narrowing, so two entries of 40000 addresses each give 65535
    // rather than a wrapped 14464.
    for (const AddressRange& entry : addresses) total += EntryAddresses(entry, 0xFFFF).size();
    request.AddressTotal = static_cast<uint16_t>(std::min<std::size_t>(total, 0xFFFF));
    request.Addresses = addresses;
    request.ModelCount = static_cast<uint16_t>(models.size());
    request.Models = models;
    // Without --community the community comes from the setup's company. A given empty string still
    // takes precedence.
    request.Community = communityGiven ? community : CommunityOfCompany(setup.Company.view());

    const std::atomic<int32_t> abort{0};
    const std::optional<SearchResult> found = RunDeviceSearch(request, abort, nullptr);
    if (!found) {
        std::fprintf(stderr, "pdv-probe: the search ended without a result\n");
        return 1;
    }
    // Printers are printed before the empty check. An empty result prints nothing to standard
    // output and ends with status 1.
    for (const DeviceInfo& printer : *found) Print(printer);
    if (found->empty()) {
        std::fprintf(stderr, "pdv-probe: no printer found\n");
        return 1;
    }
    return 0;
}

}  // namespace pdv::probe
