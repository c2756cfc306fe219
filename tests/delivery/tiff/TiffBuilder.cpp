/*
 * Builds TIFF bytes in memory for tests, in either byte order. Append adds raw blocks at even
 * offsets. Directory writes an IFD whose entries hold values of up to four bytes inline and append
 * larger ones after it, and SetNext links one directory to the next. The field helpers encode
 * values in the builder's byte order. JpegPage and Group4Page append a page's strip data first and
 * return the fields that point at it, ready for Directory.
 */
#include "TiffBuilder.h"

#include <algorithm>
#include <cstddef>

namespace pdv::test {

// Eight zero bytes hold the byte-order mark, then 42, then a first-directory offset that this
// constructor leaves at 0.
TiffBuilder::TiffBuilder(bool bigEndian) : bytes_(8, 0) {
    order_.bigEndian = bigEndian;
    bytes_[0] = bytes_[1] = bigEndian ? 'M' : 'I';
    Put16(2, 42);
}

uint32_t TiffBuilder::Append(const std::vector<uint8_t>& data) {
    // Pads to an even offset: with 7 bytes held, a zero is added and the block starts at 8.
    if (bytes_.size() & 1) bytes_.push_back(0);
    const auto at = static_cast<uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return at;
}

uint32_t TiffBuilder::Directory(const std::vector<TiffField>& fields) {
    // The block holds a count, 12 bytes per entry and a next-directory offset left at 0, so three
    // fields take 42 bytes.
    std::vector<uint8_t> ifd(2 + 12 * fields.size() + 4, 0);
    order_.Put16(ifd.data(), static_cast<uint16_t>(fields.size()));
    const uint32_t at = Append(ifd);
    for (size_t i = 0; i < fields.size(); ++i) {
        const TiffField& f = fields[i];
        const uint32_t entry = at + 2 + 12 * static_cast<uint32_t>(i);
        Put16(entry, f.tag);
        Put16(entry + 2, f.type);
        Put32(entry + 4, f.count);
        if (f.value.size() <= 4) {
            std::copy(f.value.begin(), f.value.end(), bytes_.begin() + entry + 8);
        } else {
            // A value over four bytes, such as a rational's eight, is appended after the
            // directory, and its offset is stored in the entry.
            const uint32_t value = Append(f.value);
            Put32(entry + 8, value);
        }
    }
    return at;
}

void TiffBuilder::SetNext(uint32_t ifd, uint32_t next) {
    // ifd must be an offset that Directory returned; its count locates the next-directory slot
    // past the entries.
    const uint16_t count = order_.Get16(&bytes_[ifd]);
    Put32(ifd + 2 + 12 * count, next);
}

TiffField TiffBuilder::Shorts(uint16_t tag, const std::vector<uint16_t>& values) const {
    TiffField f{tag, 3, static_cast<uint32_t>(values.size()),
                std::vector<uint8_t>(values.size() * 2)};
    for (size_t i = 0; i < values.size(); ++i) order_.Put16(&f.value[2 * i], values[i]);
    // One short fills two bytes; padding to four lets Directory copy it inline as a full value
    // field.
    if (f.value.size() < 4) f.value.resize(4);
    return f;
}

TiffField TiffBuilder::Longs(uint16_t tag, const std::vector<uint32_t>& values) const {
    TiffField f{tag, 4, static_cast<uint32_t>(values.size()),
                std::vector<uint8_t>(values.size() * 4)};
    for (size_t i = 0; i < values.size(); ++i) order_.Put32(&f.value[4 * i], values[i]);
    return f;
}

TiffField TiffBuilder::Rational(uint16_t tag, uint32_t numerator, uint32_t denominator) const {
    // Eight bytes, so Directory always places a rational out of line.
    TiffField f{tag, 5, 1, std::vector<uint8_t>(8)};
    order_.Put32(&f.value[0], numerator);
    order_.Put32(&f.value[4], denominator);
    return f;
}

TiffField TiffBuilder::Placed(uint16_t tag, uint16_t type, uint32_t count, uint32_t offset) const {
    // The offset becomes the inline value, so the entry points at data appended earlier.
    TiffField f{tag, type, count, std::vector<uint8_t>(4)};
    order_.Put32(f.value.data(), offset);
    return f;
}

TiffField TiffBuilder::Bytes(uint16_t tag, uint16_t type, const std::vector<uint8_t>& bytes) {
    TiffField f{tag, type, static_cast<uint32_t>(bytes.size()), bytes};
    if (f.value.size() < 4) f.value.resize(4);
    return f;
}

std::vector<TiffField> JpegPage(TiffBuilder& b) {
    const std::vector<uint8_t> stream = {0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9};
    // The stream is appended first so its offset can go into the returned fields.
    const uint32_t strip = b.Append(stream);
    return {b.Shorts(256, {8}),
            b.Shorts(257, {8}),
            b.Shorts(259, {7}),
            b.Shorts(262, {6}),
            b.Longs(273, {strip}),
            b.Shorts(277, {3}),
            b.Longs(279, {static_cast<uint32_t>(stream.size())})};
}

std::vector<TiffField> Group4Page(TiffBuilder& b, const std::vector<std::vector<uint8_t>>& strips) {
    std::vector<uint32_t> offsets, counts;
    for (const auto& s : strips) {
        offsets.push_back(b.Append(s));
        counts.push_back(static_cast<uint32_t>(s.size()));
    }
    // Each strip counts as 4 rows, so the second field carries 4 times the strip count: 12 for
    // three strips.
    const uint16_t rows = 4;
    const TiffField r = b.Rational(282, 300, 1);
    // One rational is appended once, and both of the last two fields point at it.
    const uint32_t at = b.Append(r.value);
    return {b.Shorts(256, {16}),     b.Shorts(257, {static_cast<uint16_t>(rows * strips.size())}),
            b.Shorts(258, {1}),      b.Shorts(259, {4}),
            b.Shorts(262, {0}),      b.Longs(273, offsets),
            b.Shorts(278, {rows}),   b.Longs(279, counts),
            b.Placed(282, 5, 1, at), b.Placed(283, 5, 1, at)};
}

}  // namespace pdv::test
