#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "delivery/tiff/TiffByteOrder.h"

namespace pdv::test {

// One directory entry to write; value holds its bytes in the file's order. count is written
// as given, so that a test can make it lie.
struct TiffField {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> value;
};

// Lays out TIFF files byte by byte, sound or damaged, in either byte order.
class TiffBuilder {
  public:
    explicit TiffBuilder(bool bigEndian);

    // Appends bytes at an even offset and returns that offset.
    uint32_t Append(const std::vector<uint8_t>& data);
    // Appends a directory (next offset 0); values longer than four bytes follow it.
    uint32_t Directory(const std::vector<TiffField>& fields);
    void SetFirst(uint32_t ifd) { Put32(4, ifd); }
    // Sets the next-directory field of the directory at ifd.
    void SetNext(uint32_t ifd, uint32_t next);
    void Put16(uint32_t at, uint16_t v) { order_.Put16(&bytes_[at], v); }
    void Put32(uint32_t at, uint32_t v) { order_.Put32(&bytes_[at], v); }

    TiffField Shorts(uint16_t tag, const std::vector<uint16_t>& values) const;
    TiffField Longs(uint16_t tag, const std::vector<uint32_t>& values) const;
    TiffField Rational(uint16_t tag, uint32_t numerator, uint32_t denominator) const;
    // An entry whose value was appended before, at offset.
    TiffField Placed(uint16_t tag, uint16_t type, uint32_t count, uint32_t offset) const;
    static TiffField Bytes(uint16_t tag, uint16_t type, const std::vector<uint8_t>& bytes);

    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    TiffByteOrder order_;
    std::vector<uint8_t> bytes_;
};

// Pages of a few pixels for structural tests: their data is not a real image.
// A JPEG page (compression 7, YCbCr) whose single strip is a complete stream.
std::vector<TiffField> JpegPage(TiffBuilder& b);
// A Group 4 page of the given strips, with its resolution stored before its directory.
std::vector<TiffField> Group4Page(TiffBuilder& b, const std::vector<std::vector<uint8_t>>& strips);

}  // namespace pdv::test
