#pragma once

#include <cstdint>
#include <vector>

#include "delivery/ByteSource.h"
#include "delivery/TiffByteOrder.h"
#include "delivery/TiffScanner.h"

namespace pdv {

// The largest rebuilt header and directory; a page that needs more is not sent alone.
inline constexpr uint32_t kMaxRebuiltPrefix = 1u << 20;

// Works out how a page goes to a printer on its own and fills page.segments and page.size;
// leaves them empty when that cannot be done faithfully, so that the file is sent whole.
// A Group 4 page becomes a complete one-page TIFF: a fresh header, its directory with every
// value moved along and every strip offset pointing into the new file, then its strips.
// A JPEG page becomes one complete JPEG stream: its interchange-format data, or its single
// strip with the shared tables put back in.
void PlanPage(const ByteSource& source, TiffByteOrder order, TiffPage& page);

// The header, directory and values of a planned Group 4 page: the bytes of its Prefix segment.
// False when the file no longer holds what the scan found.
bool BuildGroup4Prefix(const ByteSource& source, TiffByteOrder order, const TiffPage& page,
                       std::vector<uint8_t>& prefix);

}  // namespace pdv
