#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "delivery/ByteSource.h"
#include "delivery/tiff/TiffByteOrder.h"

namespace pdv {

// One 12-byte directory entry as found in the file.
struct TiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint8_t field[4] = {};       // the value itself, or the offset of the value, in file order
    uint64_t fieldPosition = 0;  // file offset of field: small values live there
};

// A stretch of the bytes that make up one page sent on its own: either from the rebuilt
// header and directory held in memory, or straight from the file.
struct PageSegment {
    enum class From : uint8_t { Prefix, File };
    From from = From::File;
    uint64_t offset = 0;
    uint64_t length = 0;
};

enum class PageKind : uint8_t { Group4, Jpeg, Other };

// What the scan learned of one directory (one page). Page numbers start at 1.
struct TiffPage {
    uint32_t pageNumber = 0;
    uint32_t ifdOffset = 0;
    uint32_t nextIfdOffset = 0;
    uint16_t compression = 0;  // 0 when the scan stopped before the Compression entry
    bool complete = false;     // the whole directory and its next-directory field were read
    std::vector<TiffEntry> entries;
    // How the page goes to a printer alone; empty when it cannot be sent faithfully on its own.
    std::vector<PageSegment> segments;
    uint64_t size = 0;  // bytes of the page sent alone: the sum of its segments

    PageKind Kind() const;
    bool Deliverable() const { return complete && !segments.empty(); }
};

struct TiffCounts {
    uint32_t g4Pages = 0;
    uint32_t jpegPages = 0;
    uint32_t otherPages = 0;
};

// Walks the directories of a TIFF file in either byte order and works out, for every page,
// how it can be sent as a job of its own. Every read is bounded by the file: a damaged file
// ends the scan, never the program.
class TiffScanner {
  public:
    static constexpr uint32_t kWindow = 1024;     // bytes read per directory
    static constexpr uint16_t kMaxEntries = 100;  // a larger directory ends the scan
    static constexpr uint32_t kMaxPages = 10000;  // beyond this the file is taken as damaged
    // What planning the pages may spend in all; a file that needs more goes whole, so that a
    // small crafted file can make the scan neither hold much memory nor read for long.
    // Pieces of all pages together:
    static constexpr size_t kMaxSegments = size_t{1} << 20;
    // Bytes of values read, beyond the directories themselves: twice the file, as a sound
    // file reads each of its arrays once, plus room for a small file.
    static uint64_t ValueReadAllowance(uint64_t fileSize) { return 2 * fileSize + (1u << 20); }

    // Rescans from the start; the previous result is dropped.
    void Scan(const ByteSource& source);

    const std::vector<TiffPage>& Pages() const { return pages_; }
    const TiffCounts& Counts() const { return counts_; }
    TiffByteOrder Order() const { return order_; }
    // Every page found is Group 4 or JPEG.
    bool ScanOk() const;
    // The directory chain was read to its end and every page can be sent faithfully alone.
    bool AllPagesDeliverable() const;
    // Sum of the page sizes (the bytes of all page jobs together).
    uint64_t SplitTotal() const { return splitTotal_; }
    // The budget ran out: no page is planned and the file goes whole.
    bool BudgetSpent() const { return budgetSpent_; }

  private:
    bool ReadDirectory(const ByteSource& source, uint64_t windowStart, TiffPage& page);
    void DropPlans();

    TiffByteOrder order_;
    std::vector<TiffPage> pages_;
    TiffCounts counts_;
    bool chainIntact_ = false;
    uint64_t splitTotal_ = 0;
    bool budgetSpent_ = false;
};

}  // namespace pdv
