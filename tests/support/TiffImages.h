#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "delivery/CSendFile.h"

namespace pdv::test {

// An image as 32-bit pixels (libtiff's RGBA layout), top row first.
struct Pixels {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> rgba;
    bool operator==(const Pixels&) const = default;
};
void PrintTo(const Pixels& p, std::ostream* out);

// Page `directory` (from 0) of a TIFF file, decoded by libtiff; empty when it cannot be read.
Pixels DecodeTiffPage(const std::string& path, int directory);
// A complete JPEG stream decoded by libjpeg; empty when it is not one.
Pixels DecodeJpeg(const std::vector<uint8_t>& stream);

// Runs a command of the test's own making under a time limit; returns its exit status.
int Run(const std::string& command);

std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Everything Read delivers until it gives 0, in pieces of the engine's size.
std::vector<uint8_t> ReadAll(CSendFile& file);

}  // namespace pdv::test
