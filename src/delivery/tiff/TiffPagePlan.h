#pragma once

#include <cstdint>
#include <vector>

#include "delivery/ByteSource.h"
#include "delivery/tiff/TiffByteOrder.h"
#include "delivery/tiff/TiffScanner.h"

namespace pdv {

// The largest rebuilt header and directory; a page that needs more is not sent alone.
inline constexpr uint32_t kMaxRebuiltPrefix = 1u << 20;

// What one scan may spend on planning pages, whatever the file says: pieces of pages held, and
// bytes of values (strip arrays) read. Once a request is refused the budget stays spent.
class TiffScanBudget {
  public:
    TiffScanBudget(uint64_t segments, uint64_t valueBytes)
        : segmentsLeft_(segments), bytesLeft_(valueBytes) {}

    bool TakeSegments(uint64_t n) { return Take(segmentsLeft_, n); }
    bool TakeBytes(uint64_t n) { return Take(bytesLeft_, n); }
    bool Spent() const { return spent_; }

  private:
    bool Take(uint64_t& left, uint64_t n) {
        if (spent_ || n > left) return !(spent_ = true);
        left -= n;
        return true;
    }

    uint64_t segmentsLeft_;
    uint64_t bytesLeft_;
    bool spent_ = false;
};

// Works out how a page goes to a printer on its own and fills page.segments and page.size;
// leaves them empty when that cannot be done faithfully, or within the budget, so that the
// file is sent whole.
// A Group 4 page becomes a complete one-page TIFF: a fresh header, its directory with every
// value moved along and every strip offset pointing into the new file, then its strips.
// A JPEG page becomes one complete JPEG stream: its interchange-format data, or its single
// strip with the shared tables put back in.
void PlanPage(const ByteSource& source, TiffByteOrder order, TiffPage& page,
              TiffScanBudget& budget);

// The header, directory and values of a planned Group 4 page: the bytes of its Prefix segment.
// False when the file no longer holds what the scan found.
bool BuildGroup4Prefix(const ByteSource& source, TiffByteOrder order, const TiffPage& page,
                       std::vector<uint8_t>& prefix);

}  // namespace pdv
