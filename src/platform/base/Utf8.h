#pragma once

#include <cstddef>
#include <string_view>

namespace pdv {

// The first at most maxBytes bytes of text, shortened further so that no UTF-8 character is cut
// in two (the bytes of a cut character are dropped).
inline std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t n = maxBytes;
    // Step back over continuation bytes to the lead byte of the character that straddles the cut.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

}  // namespace pdv
