/*
 * Converts OIDs between dotted text and vectors of subidentifiers, and tests whether one OID lies
 * under another. The parser accepts only digits and single dots, and rejects values or lengths out
 * of range.
 */
#include "Oid.h"

#include <algorithm>

namespace pdv::sim {

std::optional<Oid> ParseOid(std::string_view text) {
    if (!text.empty() && text.front() == '.') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    Oid oid;
    uint64_t value = 0;
    bool haveDigit = false;
    // Running i up to text.size() treats the end of the text as one more separator, so the last
    // number is pushed inside the loop. For "1.3.6", the dots at 1 and 3 and the end at 5 push 1,
    // 3 and 6.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            // Without a digit, an empty component fails, as in "1..2", "1." or a text that was
            // only ".". The length is checked before the push, so exactly kMaxOidLength
            // subidentifiers still parse.
            if (!haveDigit || oid.size() == kMaxOidLength) return std::nullopt;
            oid.push_back(static_cast<uint32_t>(value));
            value = 0;
            haveDigit = false;
            continue;
        }
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // The limit is checked after every digit, so value never exceeds UINT32_MAX*10+9 and
        // cannot wrap uint64_t.
        if (value > UINT32_MAX) return std::nullopt;
        haveDigit = true;
    }
    return oid;
}

std::string OidText(const Oid& oid) {
    std::string text;
    for (std::size_t i = 0; i < oid.size(); ++i) {
        if (i) text += '.';
        text += std::to_string(oid[i]);
    }
    return text;
}

bool OidStartsWith(const Oid& oid, const Oid& prefix) {
    // An empty prefix matches every OID, and an OID always starts with itself.
    return oid.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

}  // namespace pdv::sim
