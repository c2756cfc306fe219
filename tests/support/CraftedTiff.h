#pragma once

#include <cstdint>
#include <vector>

namespace pdv::test {

// A small TIFF file of many Group 4 pages that all name the same two large strip arrays (every
// strip one byte of the file), the shape that once made a scan hold and read far more than the
// file. The directories, each pointing forward to the next, come before the arrays.
std::vector<uint8_t> SharedStripsTiff(uint32_t pages, uint32_t strips, bool bigEndian = false);

}  // namespace pdv::test
