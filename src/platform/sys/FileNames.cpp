/*
 * Builds file-name stems: EscapeFileName percent-encodes bytes unfit for a name, and
 * InstanceFileStem puts the user id in front and, when the result is too long, cuts it and appends
 * a hash of the whole lock name.
 */
#include "platform/sys/FileNames.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace pdv {

std::string EscapeFileName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // '%' is escaped so the encoding reads back one way only, and a leading '.' so the name is
        // never hidden or "." or "..": ".x" gives "%2Ex".
        if (c < 0x20 || c == 0x7F || c == '/' || c == '%' || (i == 0 && c == '.')) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string InstanceFileStem(const std::string& lockName, size_t maxLength) {
    // The user is part of the name too: such a file never stands for another user's program.
    const std::string user = "pdv-" + std::to_string(getuid()) + "-";
    std::string stem = user + EscapeFileName(lockName);
    if (stem.size() <= maxLength) return stem;
    constexpr size_t kHashLength = 17;  // "-" and 16 hex digits
    // Empty when even the user prefix and the hash do not fit.
    if (maxLength < user.size() + kHashLength) return {};
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : lockName) hash = (hash ^ c) * 1099511628211ull;
    char hex[kHashLength + 1];
    std::snprintf(hex, sizeof hex, "-%016llx", static_cast<unsigned long long>(hash));
    return stem.substr(0, maxLength - kHashLength) + hex;
}

}  // namespace pdv
