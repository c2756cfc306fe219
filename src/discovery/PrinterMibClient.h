#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "discovery/snmp/SnmpPdu.h"
#include "platform/base/FixedString.h"

namespace pdv {

// One printer that answered a discovery request.
struct PrinterAnswer {
    FixedString<256> Description;  // its hrDeviceDescr
    uint8_t Address[4];            // source of its answer, first dotted number first
};
static_assert(std::is_trivially_copyable_v<PrinterAnswer>);

// The questions the program asks printers over SNMP. Every query waits at most TimeoutSec for an
// answer; a client belongs to one thread and holds nothing else.
class PrinterMibClient {
  public:
    // A column walk asks at most this many times, so an agent that never leaves a column cannot
    // hold the program; it also stops when an answer does not move forward.
    static constexpr int kMaxWalkSteps = 512;

    int32_t TimeoutSec = 3;
    // The community every request carries; empty gives "public" (SnmpCommunity.h says where the
    // program's own comes from).
    std::string Community;

    // Printers on every local network, or at one address (which may be a directed broadcast).
    // Return the number of answers, 0 when none or when the query failed.
    int FindPrintersByBroadcast(std::vector<PrinterAnswer>& answers) const;
    int FindPrintersAt(std::string_view address, std::vector<PrinterAnswer>& answers) const;

    // 1 and a status code (kStatusReady ...), or 0 when the status cannot be read; status is
    // kStatusUnknown then if the printer reported a device status out of range.
    int QueryStatus(std::string_view modelName, std::string_view address, int32_t& status) const;
    // 1 and sysLocation, cut to the buffer and NUL-terminated; 0 when it cannot be read.
    int QueryLocation(std::string_view address, std::span<char> buffer) const;
    int HasHardDisk(std::string_view address) const;
    int HasPdfInterpreter(std::string_view address) const;
    uint16_t QueryOptionFlags(std::string_view address) const;
    int HasVendorInteger(std::string_view address) const;
    uint32_t QueryVendorInteger(std::string_view address) const;
    uint32_t QueryVendorOctets(std::string_view address) const;

    // The status rules alone. Vendor: the printer's own status code. Standard: hrDeviceStatus and
    // hrPrinterStatus; returns 0 when the device status is out of range (status is then Unknown).
    static int32_t VendorStatusFromCode(uint32_t code);
    static int StandardStatusFrom(int32_t deviceStatus, int32_t printerStatus, int32_t& status);

  private:
    enum class GetOutcome { kNoAnswer, kOtherObject, kAnswered };
    GetOutcome Get(std::string_view address, std::string_view oid, SnmpVarBind& value) const;
    // Calls visit with every binding of the column until visit returns true (then Walk does too),
    // the agent leaves the column, fails, reports an error, stops advancing or the bound is hit.
    template <class Visit>
    bool Walk(std::string_view address, std::string_view column, Visit&& visit) const;
    int Discover(std::string_view target, bool requireNoError,
                 std::vector<PrinterAnswer>& answers) const;
    int VendorStatus(std::string_view address, int32_t& status) const;
    int StandardStatus(std::string_view address, int32_t& status) const;
};

}  // namespace pdv
