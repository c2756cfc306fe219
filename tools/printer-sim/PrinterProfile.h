#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MibTree.h"

namespace pdv::sim {

// How the SNMP agent answers: normally, not at all, or with a deliberately broken datagram.
enum class SnmpMode {
    kNormal,
    kSilent,
    kGarbage,
    kTruncated,
    kWrongVersion,
    kWrongRequestId,
    kOversize,
    kNoAdvance,  // GetNext on an existing object answers that same object again
};
// How the print port treats connections.
enum class PrintMode { kAccept, kRefuse, kNoRead, kDiscard };

// Everything that describes one simulated printer: the values its agent serves and the way it
// misbehaves. Every field is a key of the configuration file and of the SET command.
struct PrinterProfile {
    std::string name;
    std::string address = "127.0.0.2";
    int snmpPort = 161;
    int printPort = 9100;
    int count = 1;  // copies on consecutive addresses

    std::string community = "public";
    std::string description = "RV230";
    std::string sysDescr;  // empty: the description
    std::string location;
    int deviceStatus = 2;   // running
    int printerStatus = 3;  // idle
    std::vector<int> alerts;
    std::vector<int> disks;                // hrDiskStorageMedia of each disk, 3 = hard disk
    std::vector<int> languages{5, 6, 54};  // PJL, PostScript, PDF
    bool hasVendorStatus = true;
    uint32_t vendorStatus = 10000;
    std::vector<int> options;
    std::vector<int> vendorIntegers;
    std::vector<std::string> vendorOctets;  // raw bytes of each entry
    bool printerMib = true;
    // Extra objects or overrides, applied last in order: "OID TYPE VALUE", or "OID -" to remove.
    std::vector<std::string> objects;

    SnmpMode snmpMode = SnmpMode::kNormal;
    int snmpDelayMs = 0;
    std::string answerFrom;  // send answers from this address instead; empty: the printer's own
    bool answerBroadcast = true;

    PrintMode printMode = PrintMode::kAccept;
    int64_t readRate = 0;     // bytes per second, 0 = as fast as they come
    int64_t stallAfter = -1;  // stop reading after this many bytes
    int64_t resetAfter = -1;  // reset the connection after this many bytes
    std::string reply;        // written back on every new print connection
    int receiveBuffer = 0;    // SO_RCVBUF of the print port, 0 = the system's

    // Sets one key from its text form; returns an error text, empty on success.
    std::string Apply(const std::string& key, const std::string& value);
};

// The keys Apply understands, for the documentation test and the help text.
const std::vector<std::string>& ProfileKeys();

MibTree BuildMib(const PrinterProfile& profile);

// "OID TYPE VALUE" as in an object line; types i u c g t a s x o n. Error text or empty.
std::string ApplyObjectLine(MibTree& mib, const std::string& line);

// \n \r \t \e \\ \xHH in texts of the configuration (the reply of the print port).
std::string Unescape(const std::string& text);

}  // namespace pdv::sim
