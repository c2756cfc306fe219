/*
 * Talks to printers over SNMP through SnmpTransport: finding printers with one GetNext on the
 * device-description and printer-MIB columns, sent to a single address or broadcast, and querying
 * status and features of one address. Get reads a single object and tells no answer apart from an
 * answer for another object. Walk follows a table column with GetNext until the visitor accepts an
 * entry, the column ends or kMaxWalkSteps is reached. The status methods combine these into the
 * program's status codes: the vendor status code for listed models, otherwise the power-saver
 * alert, then the device and printer states.
 */
#include "discovery/PrinterMibClient.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/PrinterEntry.h"
#include "discovery/SnmpTransport.h"
#include "discovery/snmp/SnmpOid.h"

namespace pdv {

namespace {

constexpr std::string_view kDeviceDescr = "1.3.6.1.2.1.25.3.2.1.3";
constexpr std::string_view kPrinterMib = "1.3.6.1.2.1.43";
constexpr std::string_view kAlertCode = "1.3.6.1.2.1.43.18.1.1.7";
constexpr std::string_view kDeviceStatus = "1.3.6.1.2.1.25.3.2.1.5.1";
constexpr std::string_view kPrinterStatus = "1.3.6.1.2.1.25.3.5.1.1.1";
constexpr std::string_view kVendorStatus = "1.3.6.1.4.1.258.405.1.4.2.2.1.8.1";
constexpr std::string_view kLocation = "1.3.6.1.2.1.1.6.0";
constexpr std::string_view kDiskMedia = "1.3.6.1.2.1.25.3.6.1.2";
constexpr std::string_view kVendorOptions = "1.3.6.1.4.1.258.405.1.6.3.2.1.2.1";
constexpr std::string_view kInterpreterFamily = "1.3.6.1.2.1.43.15.1.1.2";
constexpr std::string_view kVendorIntegers = "1.3.6.1.4.1.258.405.1.8.3.6.1.1";
constexpr std::string_view kVendorOctets = "1.3.6.1.4.1.258.405.1.8.3.7.1.1";

// Models that report their state through the vendor status code.
constexpr std::string_view kVendorStatusModels[] = {"RV220", "RV230", "RV210"};

constexpr uint32_t kAlertPowerSaver = 23;  // subunitPowerSaver
constexpr uint32_t kMediaHardDisk = 3;
constexpr uint32_t kLanguagePdf = 54;
constexpr uint32_t kVendorPowerSave = 40000;
constexpr uint32_t kVendorFirstError = 15011;

// A request of one binding asking for oid, with a NULL value.
SnmpPduArray MakeRequest(std::string_view community, uint8_t pduType, std::string_view oid) {
    // One PDU with one binding; when allocation fails the empty array is returned and every caller
    // checks it.
    SnmpPduArray request = SnmpAllocPdus(1, 1);
    if (request) {
        request[0].Community = community;
        request[0].PduType = pduType;
        request[0].VarBinds[0].Oid = oid;
    }
    return request;
}

// Only an integer-typed binding matches, so a value of another type never counts even when Number
// gives the same.
bool IsInteger(const SnmpVarBind& binding, uint32_t value) {
    return binding.ValueType == kSnmpInteger && binding.Number() == value;
}

}  // namespace

PrinterMibClient::GetOutcome PrinterMibClient::Get(std::string_view address, std::string_view oid,
                                                   SnmpVarBind& value) const {
    // An OID that would not fit the binding's fixed buffer is treated as no answer before any
    // request is sent.
    if (oid.size() >= sizeof(SnmpVarBind::Oid)) return GetOutcome::kNoAnswer;
    SnmpPduArray request = MakeRequest(Community, kSnmpGetRequest, oid);
    SnmpPduArray response = SnmpAllocPdus(1, 1);
    // A transport failure and an SNMP error status both count as no answer.
    if (!request || !response || SnmpQuery(address, TimeoutSec, request[0], response[0]) != 0 ||
        response[0].ErrorStatus != kSnmpNoError) {
        return GetOutcome::kNoAnswer;
    }
    value = response[0].VarBinds[0];
    // The answer counts only when its OID lies within the one asked for; otherwise the caller
    // learns another object came back.
    return SnmpOidWithin(value.Oid.view(), oid) ? GetOutcome::kAnswered : GetOutcome::kOtherObject;
}

template <class Visit>
bool PrinterMibClient::Walk(std::string_view address, std::string_view column,
                            Visit&& visit) const {
    SnmpPduArray request = MakeRequest(Community, kSnmpGetNextRequest, column);
    SnmpPduArray response = SnmpAllocPdus(1, 1);
    if (!request || !response || column.size() >= sizeof(SnmpVarBind::Oid)) return false;
    // kMaxWalkSteps bounds the requests for one column, so a long table ends the walk with false.
    for (int step = 0; step < kMaxWalkSteps; ++step) {
        if (SnmpQuery(address, TimeoutSec, request[0], response[0]) != 0 ||
            response[0].ErrorStatus != kSnmpNoError) {
            return false;
        }
        const SnmpVarBind& got = response[0].VarBinds[0];
        SnmpVarBind& asked = request[0].VarBinds[0];
        // The walk ends when the answer leaves the column, and also when its OID does not come
        // after the last one asked, which stops an agent that repeats or goes back from looping.
        if (!SnmpOidWithin(got.Oid.view(), column) || !SnmpOidAfter(got.Oid.view(), asked.Oid)) {
            return false;
        }
        // visit returning true stops the walk and makes it true; false moves on to the next entry.
        if (visit(got)) return true;
        // The next GetNext asks from the entry just visited.
        asked.Oid = got.Oid;
    }
    return false;
}

int PrinterMibClient::Discover(std::string_view target, bool requireNoError,
                               std::vector<PrinterAnswer>& answers) const {
    answers.clear();
    // Two bindings: an answer must carry both a device description and a printer-MIB object to
    // count as a printer.
    SnmpPduArray request = SnmpAllocPdus(1, 2);
    if (!request) return 0;
    request[0].Community = Community;
    request[0].PduType = kSnmpGetNextRequest;
    request[0].VarBinds[0].Oid = kDeviceDescr;
    request[0].VarBinds[1].Oid = kPrinterMib;

    // Every answer is looked at as it arrives, so one request finds all printers however many
    // answer: none needs asking twice for want of room.
    SnmpPduArray response = SnmpAllocPdus(1, 2);
    if (!response) return 0;
    // Called by SnmpQueryEach once per answer; it drops answers outside the description column,
    // without a printer-MIB object or, when requireNoError is set, with an error status.
    const auto keep = [&](const SnmpPdu& answer) {
        const SnmpVarBind& descr = answer.VarBinds[0];
        if (descr.Oid.empty() || !SnmpOidWithin(descr.Oid.view(), kDeviceDescr) ||
            !SnmpOidWithin(answer.VarBinds[1].Oid.view(), kPrinterMib) ||
            (requireNoError && answer.ErrorStatus != kSnmpNoError)) {
            return;
        }
        PrinterAnswer printer{};
        printer.Description = descr.Text();
        std::memcpy(printer.Address, &answer.Address, 4);
        answers.push_back(printer);
    };
    // A failing query drops everything collected so far and reports 0 printers.
    if (SnmpQueryEach(target, TimeoutSec, request[0], response[0], keep) != 0) {
        answers.clear();
        return 0;
    }
    return static_cast<int>(answers.size());
}

int PrinterMibClient::FindPrintersByBroadcast(std::vector<PrinterAnswer>& answers) const {
    // Broadcast answers must be error-free; FindPrintersAt takes an answer even with an error
    // status.
    return Discover("255.255.255.255", true, answers);
}

int PrinterMibClient::FindPrintersAt(std::string_view address,
                                     std::vector<PrinterAnswer>& answers) const {
    return Discover(address, false, answers);
}

// Example: 40000 gives power save, 15010 ready, and 15011 or more error.
int32_t PrinterMibClient::VendorStatusFromCode(uint32_t code) {
    if (code == kVendorPowerSave) return kStatusPowerSave;
    return code < kVendorFirstError ? kStatusReady : kStatusError;
}

// Returns 1 for a known device state and 0 otherwise, setting status to unknown then. Example:
// warning with printerStatus 3 (idle) gives kStatusWarning, with 5 (warmup) kStatusReady.
int PrinterMibClient::StandardStatusFrom(int32_t deviceStatus, int32_t printerStatus,
                                         int32_t& status) {
    const bool printing = printerStatus == 4 || printerStatus == 5;  // printing, warmup
    switch (deviceStatus) {
        case 2:  // running
        case 4:  // testing
            status = kStatusReady;
            return 1;
        case 5:  // down
            status = kStatusError;
            return 1;
        case 3:  // warning
            status = printing ? kStatusReady : kStatusWarning;
            return 1;
        case 1:  // unknown
        case 6:
            status = (printing || printerStatus == 3) ? kStatusReady : kStatusUnknown;
            return 1;
        default:
            status = kStatusUnknown;
            return 0;
    }
}

int PrinterMibClient::VendorStatus(std::string_view address, int32_t& status) const {
    SnmpVarBind value;
    // Always returns 1: no answer at all is read as power off, an answer for another object as
    // unknown.
    switch (Get(address, kVendorStatus, value)) {
        case GetOutcome::kNoAnswer:
            status = kStatusPowerOff;
            break;
        case GetOutcome::kOtherObject:
            status = kStatusUnknown;
            break;
        case GetOutcome::kAnswered:
            status = VendorStatusFromCode(value.Number());
            break;
    }
    return 1;
}

int PrinterMibClient::StandardStatus(std::string_view address, int32_t& status) const {
    // The power-saver alert is looked for first and overrides the device state; a failed walk
    // counts as no alert.
    const bool powerSaver = Walk(address, kAlertCode, [](const SnmpVarBind& entry) {
        return IsInteger(entry, kAlertPowerSaver);
    });
    if (powerSaver) {
        status = kStatusPowerSave;
        return 1;
    }
    SnmpVarBind value;
    // Without the device state nothing can be judged: 0 is returned and status is left as it was.
    if (Get(address, kDeviceStatus, value) != GetOutcome::kAnswered) return 0;
    const int32_t deviceStatus = static_cast<int32_t>(value.Number());
    int32_t printerStatus = 0;  // a printer that does not answer this is judged by its device
    switch (Get(address, kPrinterStatus, value)) {
        case GetOutcome::kNoAnswer:
            break;
        case GetOutcome::kOtherObject:
            // An answer for another object fails the whole query, unlike no answer.
            return 0;
        case GetOutcome::kAnswered:
            printerStatus = static_cast<int32_t>(value.Number());
            break;
    }
    return StandardStatusFrom(deviceStatus, printerStatus, status);
}

int PrinterMibClient::QueryStatus(std::string_view modelName, std::string_view address,
                                  int32_t& status) const {
    // A model matches by substring, so any name containing a listed model uses the vendor code.
    for (std::string_view model : kVendorStatusModels) {
        if (modelName.find(model) != std::string_view::npos) return VendorStatus(address, status);
    }
    return StandardStatus(address, status);
}

int PrinterMibClient::QueryLocation(std::string_view address, std::span<char> buffer) const {
    if (buffer.empty()) return 0;
    // The buffer is emptied first, so on every later 0 return it holds an empty string.
    buffer[0] = '\0';
    SnmpVarBind value;
    if (Get(address, kLocation, value) != GetOutcome::kAnswered) return 0;
    const std::string_view text = value.Text();
    // Text longer than the buffer is cut to leave room for the terminator. Example: a 40-byte
    // location in a 32-byte buffer keeps 31 bytes.
    const std::size_t n = std::min(text.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), text.data(), n);
    buffer[n] = '\0';
    return 1;
}

int PrinterMibClient::HasHardDisk(std::string_view address) const {
    // 1 when some entry of the column is the integer kMediaHardDisk; a failed walk gives 0.
    return Walk(address, kDiskMedia,
                [](const SnmpVarBind& entry) { return IsInteger(entry, kMediaHardDisk); })
               ? 1
               : 0;
}

int PrinterMibClient::HasPdfInterpreter(std::string_view address) const {
    return Walk(address, kInterpreterFamily,
                [](const SnmpVarBind& entry) { return IsInteger(entry, kLanguagePdf); })
               ? 1
               : 0;
}

uint16_t PrinterMibClient::QueryOptionFlags(std::string_view address) const {
    uint16_t flags = 0;
    // Each integer 1 to 4 sets bit option-1, so options 1 and 3 give 0x5; other values and types
    // are ignored.
    Walk(address, kVendorOptions, [&flags](const SnmpVarBind& entry) {
        const uint32_t option = entry.Number();
        if (entry.ValueType == kSnmpInteger && option >= 1 && option <= 4) {
            flags |= static_cast<uint16_t>(1u << (option - 1));
        }
        return false;  // the whole column counts
    });
    return flags;
}

int PrinterMibClient::HasVendorInteger(std::string_view address) const {
    return Walk(address, kVendorIntegers,
                [](const SnmpVarBind& entry) { return entry.ValueType == kSnmpInteger; })
               ? 1
               : 0;
}

uint32_t PrinterMibClient::QueryVendorInteger(std::string_view address) const {
    uint32_t found = 0;
    // The first integer entry of the column is returned, 0 when there is none; HasVendorInteger
    // tells that apart from a stored 0.
    Walk(address, kVendorIntegers, [&found](const SnmpVarBind& entry) {
        if (entry.ValueType != kSnmpInteger) return false;
        found = entry.Number();
        return true;
    });
    return found;
}

uint32_t PrinterMibClient::QueryVendorOctets(std::string_view address) const {
    uint32_t found = 0;
    // Same walk for the first octet-string entry of the octet column; 0 when there is none.
    Walk(address, kVendorOctets, [&found](const SnmpVarBind& entry) {
        if (entry.ValueType != kSnmpOctetString) return false;
        found = entry.Number();  // the first four octets, missing ones as 0
        return true;
    });
    return found;
}

}  // namespace pdv
