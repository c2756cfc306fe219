/*
 * Converts OID text to subidentifier numbers and back, and compares OIDs as text or as numbers.
 * SnmpOidAfter compares parsed numbers, so 1.3.10 follows 1.3.9 though it sorts before it as text.
 */
#include "discovery/snmp/SnmpOid.h"

#include <algorithm>

#include "discovery/snmp/SnmpPdu.h"

namespace pdv {

bool ParseSnmpOid(std::string_view text, std::vector<uint32_t>& subIds) {
    subIds.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        uint64_t value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            value = value * 10 + static_cast<uint64_t>(text[i] - '0');
            // Checked after every digit, so an over-long run fails before the 64-bit value could
            // overflow.
            if (value > UINT32_MAX) return false;
        }
        // Checked only once a further number is complete, so exactly kSnmpMaxSubIds numbers still
        // pass.
        if (subIds.size() == kSnmpMaxSubIds) return false;
        subIds.push_back(static_cast<uint32_t>(value));
    }
    return true;
}

std::string FormatSnmpOid(std::span<const uint32_t> subIds) {
    std::string text;
    for (std::size_t i = 0; i < subIds.size(); ++i) {
        if (i) text += '.';
        text += std::to_string(subIds[i]);
    }
    return text;
}

bool SnmpOidWithin(std::string_view oid, std::string_view subtree) {
    if (subtree.empty() || !oid.starts_with(subtree)) return false;
    return oid.size() == subtree.size() || oid[subtree.size()] == '.';
}

bool SnmpOidAfter(std::string_view b, std::string_view a) {
    std::vector<uint32_t> first, second;
    // Text that fails to parse on either side gives false.
    if (!ParseSnmpOid(a, first) || !ParseSnmpOid(b, second)) return false;
    return std::lexicographical_compare(first.begin(), first.end(), second.begin(), second.end());
}

}  // namespace pdv
