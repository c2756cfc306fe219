/*
 * Lays out a TIFF file in memory. It holds an 8-byte header, then one 66-byte directory per page
 * chained forward to the next, then a StripOffsets array and a StripByteCounts array shared by
 * every directory.
 */
#include "support/CraftedTiff.h"

#include "delivery/tiff/TiffByteOrder.h"

namespace pdv::test {

std::vector<uint8_t> SharedStripsTiff(uint32_t pages, uint32_t strips, bool bigEndian) {
    TiffByteOrder order;
    order.bigEndian = bigEndian;
    constexpr uint32_t kEntries = 5, kDirectory = 2 + 12 * kEntries + 4;
    // The directories come first: the first one must lie in the file's first kilobyte.
    const uint32_t firstIfd = 8, offsetsAt = firstIfd + kDirectory * pages;
    const uint32_t countsAt = offsetsAt + 4 * strips;
    std::vector<uint8_t> bytes(countsAt + uint64_t{4} * strips, 0);
    bytes[0] = bytes[1] = bigEndian ? 'M' : 'I';
    order.Put16(&bytes[2], 42);
    order.Put32(&bytes[4], firstIfd);
    for (uint32_t i = 0; i < strips; ++i) {
        order.Put32(&bytes[offsetsAt + 4 * i], 2);  // the header's magic number as "image data"
        order.Put32(&bytes[countsAt + 4 * i], 1);
    }
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    // Width and length 8 and compression 4 (CCITT Group 4) are SHORT values; strip offsets and
    // counts are LONG arrays stored outside the directory.
    const Entry entries[kEntries] = {{256, 3, 1, 8},
                                     {257, 3, 1, 8},
                                     {259, 3, 1, 4},
                                     {273, 4, strips, offsetsAt},
                                     {279, 4, strips, countsAt}};
    for (uint32_t page = 0; page < pages; ++page) {
        uint8_t* ifd = &bytes[firstIfd + kDirectory * page];
        order.Put16(ifd, kEntries);
        for (uint32_t i = 0; i < kEntries; ++i) {
            uint8_t* e = ifd + 2 + 12 * i;
            order.Put16(e, entries[i].tag);
            order.Put16(e + 2, entries[i].type);
            order.Put32(e + 4, entries[i].count);
            // A SHORT value fills the first two bytes of the four-byte value field.
            if (entries[i].type == 3)
                order.Put16(e + 8, static_cast<uint16_t>(entries[i].value));
            else
                order.Put32(e + 8, entries[i].value);
        }
        const bool last = page + 1 == pages;
        // A zero next-directory offset ends the chain.
        order.Put32(ifd + 2 + 12 * kEntries, last ? 0 : firstIfd + kDirectory * (page + 1));
    }
    return bytes;
}

}  // namespace pdv::test
