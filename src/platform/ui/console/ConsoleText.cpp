/*
 * Turns any byte string into one printable line. Backslash, newline, carriage return and tab
 * become two-character escapes, and printable ASCII and well-formed UTF-8 characters outside the
 * C1 controls pass through. Every other byte becomes \xHH, so no raw line end or control byte
 * reaches the stream.
 */
#include "platform/ui/console/ConsoleText.h"

#include <cstdint>
#include <cstdio>

namespace pdv {
namespace {

// Length of the well-formed UTF-8 character at the start of text, 0 when there is none.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    std::size_t length = 0;
    uint32_t code = 0;
    // The lead ranges reject continuation bytes, the overlong leads C0 and C1, and leads above F4.
    // For example, C3 A9 gives length 2 and code 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07;
    else
        return 0;
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800. Surrogates and values
    // above 0x10FFFF fail too.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    // The C1 controls act on terminals as their 8-bit forms do.
    if (code >= 0x80 && code <= 0x9F) return 0;
    return length;
}

}  // namespace

std::string ConsoleEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto c = static_cast<uint8_t>(text[0]);
        std::size_t taken = 1;
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c >= 0x80 && (taken = Utf8Length(text)) > 0) {
            out += text.substr(0, taken);
        } else {
            // A failed Utf8Length call left taken at 0; resetting it makes each pass consume a
            // byte, so the loop ends.
            taken = 1;
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
        text.remove_prefix(taken);
    }
    return out;
}

}  // namespace pdv
