#include "delivery/tiff/TiffScanner.h"

#include <algorithm>
#include <array>

#include "delivery/tiff/TiffPagePlan.h"

namespace pdv {

PageKind TiffPage::Kind() const {
    switch (compression) {
        case 4:
            return PageKind::Group4;
        case 6:  // JPEG as first defined
        case 7:  // JPEG as revised
            return PageKind::Jpeg;
        default:
            return PageKind::Other;
    }
}

bool TiffScanner::ScanOk() const {
    return !pages_.empty() && counts_.otherPages == 0;
}

bool TiffScanner::AllPagesDeliverable() const {
    return chainIntact_ && !budgetSpent_ &&
           std::all_of(pages_.begin(), pages_.end(),
                       [](const TiffPage& p) { return p.Deliverable(); });
}

void TiffScanner::Scan(const ByteSource& source) {
    pages_.clear();
    counts_ = {};
    chainIntact_ = false;
    splitTotal_ = 0;
    budgetSpent_ = false;
    order_ = {};
    pages_.emplace_back().pageNumber = 1;

    std::array<uint8_t, 8> header{};
    const bool haveHeader = source.ReadExact(0, header);
    const bool knownOrder =
        haveHeader && header[0] == header[1] && (header[0] == 'I' || header[0] == 'M');
    order_.bigEndian = knownOrder && header[0] == 'M';
    // Only a classic TIFF (42) has the directory layout read here.
    if (knownOrder && order_.Get16(&header[2]) == 42) {
        uint32_t ifd = order_.Get32(&header[4]);
        uint64_t windowStart = 0;  // the first directory must lie in the file's first window
        TiffScanBudget budget(kMaxSegments, ValueReadAllowance(source.Size()));
        for (;;) {
            TiffPage& page = pages_.back();
            page.ifdOffset = ifd;
            if (!ReadDirectory(source, windowStart, page)) break;
            // Once the budget is spent the file goes whole: the rest of the walk only counts.
            if (!budgetSpent_) {
                PlanPage(source, order_, page, budget);
                if (budget.Spent()) {
                    budgetSpent_ = true;
                    DropPlans();
                }
                splitTotal_ += page.size;
            }
            if (budgetSpent_) std::vector<TiffEntry>().swap(page.entries);
            const uint32_t next = page.nextIfdOffset;
            if (next == 0) {
                chainIntact_ = true;
                break;
            }
            // Directories must move forward: that rules out loops. A chain that goes back or
            // out of the file is damaged, and none of its pages may be lost by a split.
            if (next <= ifd || next >= source.Size() || pages_.size() >= kMaxPages) break;
            const auto number = static_cast<uint32_t>(pages_.size() + 1);
            pages_.emplace_back().pageNumber = number;
            ifd = next;
            windowStart = next;
        }
    }
    for (const TiffPage& page : pages_) {
        switch (page.Kind()) {
            case PageKind::Group4:
                ++counts_.g4Pages;
                break;
            case PageKind::Jpeg:
                ++counts_.jpegPages;
                break;
            case PageKind::Other:
                ++counts_.otherPages;
                break;
        }
    }
}

// Frees what the plans of all pages hold; the memory goes back, not only the elements.
void TiffScanner::DropPlans() {
    for (TiffPage& page : pages_) {
        std::vector<PageSegment>().swap(page.segments);
        std::vector<TiffEntry>().swap(page.entries);
        page.size = 0;
    }
    splitTotal_ = 0;
}

// Reads one directory from a window of at most kWindow bytes at windowStart. Entries read
// before the window runs out stay with the page; false when the directory is not whole.
bool TiffScanner::ReadDirectory(const ByteSource& source, uint64_t windowStart, TiffPage& page) {
    std::array<uint8_t, kWindow> window{};
    const uint64_t got = source.ReadAt(windowStart, window);
    // Below 8 the directory would overlap the header.
    if (page.ifdOffset < 8 || page.ifdOffset < windowStart) return false;
    uint64_t at = page.ifdOffset - windowStart;
    if (at + 2 > got) return false;
    const uint16_t count = order_.Get16(&window[at]);
    if (count > kMaxEntries) return false;
    at += 2;
    page.entries.reserve(count);
    for (uint16_t i = 0; i < count; ++i, at += 12) {
        if (at + 12 > got) return false;
        TiffEntry e;
        e.tag = order_.Get16(&window[at]);
        e.type = order_.Get16(&window[at + 2]);
        e.count = order_.Get32(&window[at + 4]);
        std::copy_n(&window[at + 8], 4, e.field);
        e.fieldPosition = windowStart + at + 8;
        if (e.tag == 259) page.compression = order_.Get16(e.field);
        page.entries.push_back(e);
    }
    if (at + 4 > got) return false;
    page.nextIfdOffset = order_.Get32(&window[at]);
    page.complete = true;
    return true;
}

}  // namespace pdv
