#pragma once

#include <cstdint>

namespace pdv {

// The byte order of one TIFF file: every 16- and 32-bit value of its header and directories is
// read and written in it.
struct TiffByteOrder {
    bool bigEndian = false;  // "MM"; "II" otherwise

    uint16_t Get16(const uint8_t* p) const {
        return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1])
                         : static_cast<uint16_t>(p[1] << 8 | p[0]);
    }
    uint32_t Get32(const uint8_t* p) const {
        return bigEndian
                   ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                   : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
    }
    void Put16(uint8_t* p, uint16_t v) const {
        const uint8_t hi = static_cast<uint8_t>(v >> 8), lo = static_cast<uint8_t>(v);
        p[0] = bigEndian ? hi : lo;
        p[1] = bigEndian ? lo : hi;
    }
    void Put32(uint8_t* p, uint32_t v) const {
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = static_cast<uint8_t>(v >> (8 * i));
            p[bigEndian ? 3 - i : i] = b;
        }
    }
};

}  // namespace pdv
