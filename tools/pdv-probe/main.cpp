// pdv-probe: asks printers what the program would learn from them over SNMP, so that an
// administrator can see why a printer is or is not offered.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "SearchMode.h"
#include "app/PrinterEntry.h"
#include "discovery/PrinterMibClient.h"
#include "discovery/SnmpTransport.h"
#include "platform/net/Ipv4Address.h"

namespace {

using pdv::PrinterAnswer;
using pdv::PrinterMibClient;

constexpr const char* kUsage =
    "usage: pdv-probe [OPTIONS] ADDRESS              printers at one address\n"
    "       pdv-probe [OPTIONS] --broadcast          printers on every local network\n"
    "       pdv-probe [OPTIONS] --location ADDRESS   sysLocation only\n";
constexpr const char* kOptions =
    "options: --timeout SECONDS (3), --community NAME (public; for --search the\n"
    "         installation's own)\n";

// Prints to standard error: the plain modes, then the search mode's lines, then the options shared
// by both.
void PrintUsage() {
    std::fputs(kUsage, stderr);
    std::fputs(pdv::probe::kSearchUsage, stderr);
    std::fputs(kOptions, stderr);
}

// Values outside the six known constants print as "?", with the number still shown beside them.
const char* StatusMeaning(int32_t status) {
    switch (status) {
        case pdv::kStatusReady:
            return "Ready";
        case pdv::kStatusWarning:
            return "Warning";
        case pdv::kStatusUnknown:
            return "Unknown";
        case pdv::kStatusError:
            return "Error";
        case pdv::kStatusPowerSave:
            return "Power save";
        case pdv::kStatusPowerOff:
            return "Power off";
        default:
            return "?";
    }
}

std::string AddressText(const PrinterAnswer& answer) {
    uint32_t address = 0;
    // The four stored bytes are copied unchanged, so FormatIPv4 receives them in the order
    // PrinterAnswer holds.
    std::memcpy(&address, answer.Address, 4);
    return pdv::FormatIPv4(address);
}

void Report(const PrinterMibClient& client, const PrinterAnswer& answer) {
    const std::string address = AddressText(answer);
    std::printf("%s  %s\n", address.c_str(), answer.Description.c_str());
    int32_t status = pdv::kStatusUnknown;
    // status starts as kStatusUnknown. When the query fails, whatever value status then holds is
    // still shown after "not readable".
    if (client.QueryStatus(answer.Description.view(), address, status)) {
        std::printf("  status:          %d %s\n", status, StatusMeaning(status));
    } else {
        std::printf("  status:          not readable (%d %s)\n", status, StatusMeaning(status));
    }
    char location[256];
    if (client.QueryLocation(address, location)) {
        std::printf("  location:        %s\n", location);
    } else {
        std::printf("  location:        not readable\n");
    }
    std::printf("  hard disk:       %s\n", client.HasHardDisk(address) ? "yes" : "no");
    std::printf("  PDF interpreter: %s\n", client.HasPdfInterpreter(address) ? "yes" : "no");
    std::printf("  option flags:    0x%04X\n", client.QueryOptionFlags(address));
    // The presence check lets "none" be told apart from a value of zero.
    if (client.HasVendorInteger(address)) {
        std::printf("  vendor integer:  %u\n", client.QueryVendorInteger(address));
    } else {
        std::printf("  vendor integer:  none\n");
    }
    std::printf("  vendor octets:   0x%08X\n", client.QueryVendorOctets(address));
}

// Why an address gave no printer: something answers without the Printer MIB, or nothing does.
void ExplainNoPrinter(const PrinterMibClient& client, const std::string& address) {
    char location[256];
    // A readable sysLocation shows that some SNMP agent answers at the address even though no
    // printer was found there.
    if (client.QueryLocation(address, location)) {
        std::printf("no printer at %s: an SNMP agent answers (location \"%s\") but is no printer\n",
                    address.c_str(), location);
    } else {
        std::printf(
            "no printer at %s: nothing answered within %d s (community, address, "
            "firewall?)\n",
            address.c_str(), client.TimeoutSec);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // --search anywhere hands every argument after the program name to RunSearchMode. Its negative
    // result means a usage error (exit 2); any other result becomes the exit status.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--search") continue;
        const int status = pdv::probe::RunSearchMode(argc - 1, argv + 1);
        if (status < 0) PrintUsage();
        return status < 0 ? 2 : status;
    }
    PrinterMibClient client;
    bool broadcast = false, locationOnly = false;
    std::string address;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // --timeout and --community take the next argument. As the last argument they fall to the
        // usage error, since they start with '-'.
        if (arg == "--timeout" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, and 0 is rejected below.
            client.TimeoutSec = std::atoi(argv[++i]);
        } else if (arg == "--community" && i + 1 < argc) {
            client.Community = argv[++i];
        } else if (arg == "--broadcast") {
            broadcast = true;
        } else if (arg == "--location") {
            locationOnly = true;
        } else if (!arg.starts_with("-") && address.empty()) {
            address = arg;
        } else {
            PrintUsage();
            return 2;
        }
    }
    // Exactly one of --broadcast and an address must be given, since both or neither make the two
    // sides equal. --location needs an address, and the timeout must be positive.
    if (broadcast == !address.empty() || (locationOnly && address.empty()) ||
        client.TimeoutSec <= 0) {
        PrintUsage();
        return 2;
    }
    if (locationOnly) {
        char location[256];
        // Location-only mode prints just the text, and exits 1 with no explanation when nothing is
        // readable.
        if (!client.QueryLocation(address, location)) return 1;
        std::printf("%s\n", location);
        return 0;
    }
    std::vector<PrinterAnswer> answers;
    const int found = broadcast ? client.FindPrintersByBroadcast(answers)
                                : client.FindPrintersAt(address, answers);
    // With broadcast there is no single address to probe further, so only the timeout is reported.
    if (found == 0) {
        if (broadcast) {
            std::printf("no printer answered on the local networks within %d s\n",
                        client.TimeoutSec);
        } else {
            ExplainNoPrinter(client, address);
        }
        return 1;
    }
    for (const PrinterAnswer& answer : answers) Report(client, answer);
    return 0;
}
