/*
 * Turns the text form of printer settings into PrinterProfile fields, and builds the MibTree a
 * profile's agent serves. Apply looks up a key in one static table of setters, and ProfileKeys
 * lists the same table, so the two cannot drift apart. Every setter parses the whole value and
 * leaves its field alone when it returns false, except where noted. BuildMib fills the system
 * group, the host resources device, printer and disk tables, and optionally the printer MIB and
 * vendor subtree. It applies the profile's object lines last, so they can override or remove
 * anything set before them.
 */
#include "PrinterProfile.h"

#include <arpa/inet.h>

#include <charconv>
#include <functional>
#include <map>

namespace pdv::sim {
namespace {

const Oid kSystem{1, 3, 6, 1, 2, 1, 1};
const Oid kHrDeviceEntry{1, 3, 6, 1, 2, 1, 25, 3, 2, 1};
const Oid kHrPrinterEntry{1, 3, 6, 1, 2, 1, 25, 3, 5, 1};
const Oid kHrDiskStorageEntry{1, 3, 6, 1, 2, 1, 25, 3, 6, 1};
const Oid kDeviceTypePrinter{1, 3, 6, 1, 2, 1, 25, 3, 1, 5};
const Oid kDeviceTypeDisk{1, 3, 6, 1, 2, 1, 25, 3, 1, 6};
const Oid kPrtGeneralPrinterName{1, 3, 6, 1, 2, 1, 43, 5, 1, 1, 16, 1};
const Oid kPrtInterpreterLangFamily{1, 3, 6, 1, 2, 1, 43, 15, 1, 1, 2, 1};
const Oid kPrtAlertCode{1, 3, 6, 1, 2, 1, 43, 18, 1, 1, 7, 1};
const Oid kVendorRoot{1, 3, 6, 1, 4, 1, 258, 405};
const Oid kSnmpSetSerialNo{1, 3, 6, 1, 6, 3, 1, 1, 6, 1, 0};
const Oid kVendorStatus{1, 3, 6, 1, 4, 1, 258, 405, 1, 4, 2, 2, 1, 8, 1};
const Oid kVendorOptions{1, 3, 6, 1, 4, 1, 258, 405, 1, 6, 3, 2, 1, 2, 1};
const Oid kVendorIntegers{1, 3, 6, 1, 4, 1, 258, 405, 1, 8, 3, 6, 1, 1};
const Oid kVendorOctets{1, 3, 6, 1, 4, 1, 258, 405, 1, 8, 3, 7, 1, 1};

Oid Child(const Oid& parent, std::initializer_list<uint32_t> arcs) {
    Oid oid = parent;
    oid.insert(oid.end(), arcs);
    return oid;
}

SnmpValue Integer(int64_t n) {
    // Integer takes int64_t so callers can pass int or uint32_t profile fields directly. The value
    // stored is an int32_t.
    return {kTagInteger, static_cast<int32_t>(n), {}, {}};
}
SnmpValue Octets(std::string text) {
    return {kTagOctetString, 0, std::move(text), {}};
}
SnmpValue ObjectId(Oid oid) {
    return {kTagOid, 0, {}, std::move(oid)};
}
SnmpValue Unsigned(uint8_t tag, uint32_t n) {
    return {tag, n, {}, {}};
}

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes no leading whitespace or '+'. An out-of-range value sets ec, and requiring
    // ptr == end rejects trailing text such as "12x" as well as an empty string.
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end;
}

std::string Trim(const std::string& text) {
    // Only spaces and tabs are trimmed here, unlike the configuration reader's Trim, which also
    // drops '\r'.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // When no comma is left, comma is npos and comma - start wraps around, so substr takes the
    // rest of the text. Empty items are dropped, so "1,,2" gives {1, 2} and "" gives nothing.
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const auto item = Trim(text.substr(start, comma - start));
        if (!item.empty()) items.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

bool ParseIntList(const std::string& text, std::vector<int>& out) {
    std::vector<int> values;
    for (const auto& item : SplitList(text)) {
        int n = 0;
        if (!ParseNumber(item, n)) return false;
        values.push_back(n);
    }
    // out is replaced only when every item parsed, so a bad list leaves the previous values in
    // place.
    out = std::move(values);
    return true;
}

std::optional<std::string> ParseHex(std::string text) {
    // Spaces and colons are only separators, so "0a:1b" and "0a 1b" both give the two bytes 0x0a
    // 0x1b. An odd count of hex digits left over fails.
    std::erase_if(text, [](char c) { return c == ' ' || c == ':'; });
    if (text.size() % 2) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned byte = 0;
        auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
        // Requiring ptr to advance exactly two characters rejects a pair with a non-hex second
        // character. from_chars also never reads past the pair, because its end bound is i + 2.
        if (ec != std::errc() || ptr != text.data() + i + 2) return std::nullopt;
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

bool ParseBool(const std::string& text, bool& out) {
    // The comma expression assigns out and then returns true. The "no" branch returns the negation
    // of the false it stores, which is also true, so out changes only for a recognised word.
    if (text == "yes" || text == "true" || text == "1" || text == "on") return out = true, true;
    if (text == "no" || text == "false" || text == "0" || text == "off") return !(out = false);
    return false;
}

template <typename E>
bool ParseEnum(const std::string& text, std::initializer_list<std::pair<const char*, E>> names,
               E& out) {
    // Matching is exact and case-sensitive. An unknown name leaves out unchanged and returns
    // false.
    for (const auto& [name, value] : names) {
        if (text == name) {
            out = value;
            return true;
        }
    }
    return false;
}

using Setter = std::function<bool(PrinterProfile&, const std::string&)>;

template <typename T>
Setter Number(T PrinterProfile::*field, T minimum) {
    return [field, minimum](PrinterProfile& p, const std::string& v) {
        T n{};
        if (!ParseNumber(v, n) || n < minimum) return false;
        p.*field = n;
        return true;
    };
}

Setter Text(std::string PrinterProfile::*field) {
    return [field](PrinterProfile& p, const std::string& v) {
        p.*field = v;
        return true;
    };
}

Setter IntList(std::vector<int> PrinterProfile::*field) {
    return [field](PrinterProfile& p, const std::string& v) { return ParseIntList(v, p.*field); };
}

const std::map<std::string, Setter>& Setters() {
    // The table is built once on first use. std::map keeps the keys sorted, which is the order
    // ProfileKeys reports them in.
    static const std::map<std::string, Setter> setters{
        {"address",
         [](PrinterProfile& p, const std::string& v) {
             in_addr a{};
             // The address is kept as the text given, but only once inet_pton accepts it as dotted
             // IPv4.
             if (inet_pton(AF_INET, v.c_str(), &a) != 1) return false;
             p.address = v;
             return true;
         }},
        {"snmp-port", Number(&PrinterProfile::snmpPort, 1)},
        {"print-port", Number(&PrinterProfile::printPort, 1)},
        {"count", Number(&PrinterProfile::count, 1)},
        {"community", Text(&PrinterProfile::community)},
        {"description", Text(&PrinterProfile::description)},
        {"sys-descr", Text(&PrinterProfile::sysDescr)},
        {"location", Text(&PrinterProfile::location)},
        {"device-status", Number(&PrinterProfile::deviceStatus, INT32_MIN)},
        {"printer-status", Number(&PrinterProfile::printerStatus, INT32_MIN)},
        {"alerts", IntList(&PrinterProfile::alerts)},
        {"disks", IntList(&PrinterProfile::disks)},
        {"languages", IntList(&PrinterProfile::languages)},
        {"vendor-status",
         [](PrinterProfile& p, const std::string& v) {
             // "none" removes the vendor status object from the tree. Any other value must parse
             // as a uint32_t and turns the object back on.
             if (v == "none") return !(p.hasVendorStatus = false);
             if (!ParseNumber(v, p.vendorStatus)) return false;
             return p.hasVendorStatus = true;
         }},
        {"options", IntList(&PrinterProfile::options)},
        {"vendor-integers", IntList(&PrinterProfile::vendorIntegers)},
        {"vendor-octets",
         [](PrinterProfile& p, const std::string& v) {
             std::vector<std::string> entries;
             // Each comma-separated item is one hex entry. vendorOctets is replaced only after
             // every entry has parsed.
             for (const auto& item : SplitList(v)) {
                 auto bytes = ParseHex(item);
                 if (!bytes) return false;
                 entries.push_back(*bytes);
             }
             p.vendorOctets = std::move(entries);
             return true;
         }},
        {"printer-mib",
         [](PrinterProfile& p, const std::string& v) { return ParseBool(v, p.printerMib); }},
        {"object",
         [](PrinterProfile& p, const std::string& v) {
             // The line is tried on a throwaway tree, so a bad object line fails when it is set
             // rather than when BuildMib runs. The text itself is what is stored.
             MibTree probe;
             if (!ApplyObjectLine(probe, v).empty()) return false;
             p.objects.push_back(v);
             return true;
         }},
        {"clear-objects",
         [](PrinterProfile& p, const std::string&) {
             // The value is ignored. This empties the list so later object keys start afresh.
             p.objects.clear();
             return true;
         }},
        {"snmp",
         [](PrinterProfile& p, const std::string& v) {
             return ParseEnum<SnmpMode>(v,
                                        {{"normal", SnmpMode::kNormal},
                                         {"silent", SnmpMode::kSilent},
                                         {"garbage", SnmpMode::kGarbage},
                                         {"truncated", SnmpMode::kTruncated},
                                         {"wrong-version", SnmpMode::kWrongVersion},
                                         {"wrong-request-id", SnmpMode::kWrongRequestId},
                                         {"oversize", SnmpMode::kOversize},
                                         {"no-advance", SnmpMode::kNoAdvance}},
                                        p.snmpMode);
         }},
        {"snmp-delay-ms", Number(&PrinterProfile::snmpDelayMs, 0)},
        {"answer-from",
         [](PrinterProfile& p, const std::string& v) {
             in_addr a{};
             // An empty value is accepted and stored, and means answering from the printer's own
             // address.
             if (!v.empty() && inet_pton(AF_INET, v.c_str(), &a) != 1) return false;
             p.answerFrom = v;
             return true;
         }},
        {"answer-broadcast",
         [](PrinterProfile& p, const std::string& v) { return ParseBool(v, p.answerBroadcast); }},
        {"print",
         [](PrinterProfile& p, const std::string& v) {
             return ParseEnum<PrintMode>(v,
                                         {{"accept", PrintMode::kAccept},
                                          {"refuse", PrintMode::kRefuse},
                                          {"no-read", PrintMode::kNoRead},
                                          {"discard", PrintMode::kDiscard}},
                                         p.printMode);
         }},
        {"read-rate", Number(&PrinterProfile::readRate, int64_t{0})},
        {"stall-after", Number(&PrinterProfile::stallAfter, int64_t{-1})},
        {"reset-after", Number(&PrinterProfile::resetAfter, int64_t{-1})},
        {"reply",
         [](PrinterProfile& p, const std::string& v) {
             // The reply is stored already unescaped, as the raw bytes to write.
             p.reply = Unescape(v);
             return true;
         }},
        {"receive-buffer", Number(&PrinterProfile::receiveBuffer, 0)},
    };
    return setters;
}

}  // namespace

// Unknown keys and unparseable values give different error texts. The profile may still have been
// changed by a setter that failed partway.
std::string PrinterProfile::Apply(const std::string& key, const std::string& value) {
    const auto& setters = Setters();
    auto it = setters.find(key);
    if (it == setters.end()) return "unknown key " + key;
    if (!it->second(*this, value)) return "bad value for " + key;
    return {};
}

const std::vector<std::string>& ProfileKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const auto& entry : Setters()) k.push_back(entry.first);
        return k;
    }();
    return keys;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash as the very last character has nothing to escape and is copied as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'e':
                out += '\x1B';
                break;
            case 'x':
                // \x needs two characters after the x, at i+1 and i+2. So "\x0a" gives one byte
                // 0x0a, while "\xg1" or a text ending in "\x5" keeps "\x" literally, and the
                // following characters are then read as ordinary text.
                if (i + 2 < text.size()) {
                    if (auto byte = ParseHex(text.substr(i + 1, 2))) {
                        out += *byte;
                        i += 2;
                        break;
                    }
                }
                out += "\\x";
                break;
            // Any other escaped character stands for itself, so "\\" gives one backslash and "\q"
            // gives "q".
            default:
                out += c;
                break;
        }
    }
    return out;
}

std::string ApplyObjectLine(MibTree& mib, const std::string& line) {
    const std::string text = Trim(line);
    const auto firstBlank = text.find(' ');
    // Only a single space separates the fields after trimming, and the OID is parsed before the
    // type is checked. A line that is only "junk" therefore reports a bad OID.
    auto oid = ParseOid(text.substr(0, firstBlank));
    if (!oid) return "bad OID in object line";
    if (firstBlank == std::string::npos) return "object line needs a type";
    std::string rest = Trim(text.substr(firstBlank));
    const auto secondBlank = rest.find(' ');
    const std::string type = rest.substr(0, secondBlank);
    // The value is everything after the type's blank, trimmed, so a string value may contain
    // spaces. For "1.3.6.1.2.1.1.6.0 s Lab 2", the value is "Lab 2".
    const std::string value =
        secondBlank == std::string::npos ? "" : Trim(rest.substr(secondBlank));

    // A removal ignores any value and removes the OID together with everything below it.
    if (type == "-") {
        mib.RemoveSubtree(*oid);
        return {};
    }
    if (type == "i") {
        int32_t n = 0;
        if (!ParseNumber(value, n)) return "bad INTEGER";
        mib.Set(*oid, Integer(n));
    } else if (type == "u" || type == "g" || type == "c" || type == "t") {
        uint32_t n = 0;
        if (!ParseNumber(value, n)) return "bad unsigned number";
        // "u" and "g" both produce a Gauge. Only "c" and "t" pick Counter and TimeTicks.
        const uint8_t tag = type == "c" ? kTagCounter : type == "t" ? kTagTimeTicks : kTagGauge;
        mib.Set(*oid, Unsigned(tag, n));
    } else if (type == "a") {
        in_addr a{};
        if (inet_pton(AF_INET, value.c_str(), &a) != 1) return "bad IpAddress";
        // The IpAddress value is the four bytes in network order that inet_pton wrote.
        mib.Set(*oid, {kTagIpAddress, 0, std::string(reinterpret_cast<const char*>(&a), 4), {}});
    } else if (type == "s") {
        mib.Set(*oid, Octets(Unescape(value)));
    } else if (type == "x") {
        auto bytes = ParseHex(value);
        if (!bytes) return "bad hex string";
        mib.Set(*oid, Octets(*bytes));
    } else if (type == "o") {
        auto target = ParseOid(value);
        if (!target) return "bad OID value";
        mib.Set(*oid, ObjectId(*target));
    } else if (type == "n") {
        // "n" stores a default-constructed SnmpValue.
        mib.Set(*oid, SnmpValue{});
    } else {
        return "unknown object type " + type;
    }
    return {};
}

MibTree BuildMib(const PrinterProfile& p) {
    MibTree mib;
    // An empty sysDescr falls back to the description. The name field of the system group is the
    // printer's name.
    mib.Set(Child(kSystem, {1, 0}), Octets(p.sysDescr.empty() ? p.description : p.sysDescr));
    mib.Set(Child(kSystem, {2, 0}), ObjectId(kVendorRoot));
    mib.Set(Child(kSystem, {3, 0}), Unsigned(kTagTimeTicks, 0));
    mib.Set(Child(kSystem, {4, 0}), Octets(""));
    mib.Set(Child(kSystem, {5, 0}), Octets(p.name));
    mib.Set(Child(kSystem, {6, 0}), Octets(p.location));

    // Device 1 is the printer; each disk is a device of its own after it, and its index is the
    // row of the disk storage table, as host resources tables pair them.
    auto addDevice = [&](uint32_t index, const Oid& type, const std::string& descr, int status) {
        mib.Set(Child(kHrDeviceEntry, {1, index}), Integer(index));
        mib.Set(Child(kHrDeviceEntry, {2, index}), ObjectId(type));
        mib.Set(Child(kHrDeviceEntry, {3, index}), Octets(descr));
        mib.Set(Child(kHrDeviceEntry, {5, index}), Integer(status));
    };
    addDevice(1, kDeviceTypePrinter, p.description, p.deviceStatus);
    mib.Set(Child(kHrPrinterEntry, {1, 1}), Integer(p.printerStatus));
    // The printer row's second column is a single zero byte.
    mib.Set(Child(kHrPrinterEntry, {2, 1}), Octets(std::string(1, '\0')));
    for (std::size_t i = 0; i < p.disks.size(); ++i) {
        // Disk rows start at 2 because device 1 is the printer. With disks {3, 3}, devices 2 and 3
        // are "Disk 1" and "Disk 2", and storage rows 2 and 3 carry media 3.
        const auto index = static_cast<uint32_t>(i + 2);
        addDevice(index, kDeviceTypeDisk, "Disk " + std::to_string(i + 1), 2);
        mib.Set(Child(kHrDiskStorageEntry, {1, index}), Integer(1));  // readWrite
        mib.Set(Child(kHrDiskStorageEntry, {2, index}), Integer(p.disks[i]));
        mib.Set(Child(kHrDiskStorageEntry, {3, index}), Integer(2));  // not removable
        mib.Set(Child(kHrDiskStorageEntry, {4, index}), Integer(40000000));
    }

    // With printerMib off, the printer MIB objects and the whole vendor subtree are left out,
    // vendor status included, whatever their settings say.
    if (p.printerMib) {
        mib.Set(kPrtGeneralPrinterName, Octets(p.description));
        for (std::size_t i = 0; i < p.languages.size(); ++i)
            mib.Set(Child(kPrtInterpreterLangFamily, {static_cast<uint32_t>(i + 1)}),
                    Integer(p.languages[i]));
        for (std::size_t i = 0; i < p.alerts.size(); ++i)
            mib.Set(Child(kPrtAlertCode, {static_cast<uint32_t>(i + 1)}), Integer(p.alerts[i]));
        if (p.hasVendorStatus) mib.Set(kVendorStatus, Integer(p.vendorStatus));
        for (std::size_t i = 0; i < p.options.size(); ++i)
            mib.Set(Child(kVendorOptions, {static_cast<uint32_t>(i + 1)}), Integer(p.options[i]));
        for (std::size_t i = 0; i < p.vendorIntegers.size(); ++i)
            mib.Set(Child(kVendorIntegers, {static_cast<uint32_t>(i + 1)}),
                    Integer(p.vendorIntegers[i]));
        for (std::size_t i = 0; i < p.vendorOctets.size(); ++i)
            mib.Set(Child(kVendorOctets, {static_cast<uint32_t>(i + 1)}),
                    Octets(p.vendorOctets[i]));
    }
    // Every agent has this one, so a GetNext past the printer objects finds something there,
    // as it does on a real agent that is not a printer.
    mib.Set(kSnmpSetSerialNo, Integer(0));
    // Each line already passed the same parse in the object setter, so the error text is not
    // checked here. Lines apply in order, so a later line wins over an earlier one for the same
    // OID.
    for (const auto& line : p.objects) ApplyObjectLine(mib, line);
    return mib;
}

}  // namespace pdv::sim
