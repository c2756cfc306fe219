#include "delivery/tiff/TiffPagePlan.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace pdv {
namespace {

enum Tag : uint16_t {
    kTagCompression = 259,
    kTagPhotometric = 262,
    kTagStripOffsets = 273,
    kTagSamplesPerPixel = 277,
    kTagStripByteCounts = 279,
    kTagFreeOffsets = 288,
    kTagFreeByteCounts = 289,
    kTagTileWidth = 322,
    kTagTileOffsets = 324,
    kTagTileByteCounts = 325,
    kTagSubIfds = 330,
    kTagJpegTables = 347,
    kTagJpegInterchange = 513,
    kTagJpegInterchangeLength = 514,
    kTagExifIfd = 34665,
    kTagGpsIfd = 34853,
    kTagInteropIfd = 40965,
};

enum Type : uint16_t { kTypeByte = 1, kTypeShort = 3, kTypeLong = 4, kTypeUndefined = 7 };

enum Photometric : uint16_t { kBlackIsZero = 1, kYCbCr = 6 };

// Bytes per value of the field types a classic TIFF may use; 0 for any other type.
uint32_t TypeSize(uint16_t type) {
    static constexpr std::array<uint8_t, 14> kSizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < kSizes.size() ? kSizes[type] : 0;
}

const TiffEntry* Find(const TiffPage& page, uint16_t tag) {
    for (const TiffEntry& e : page.entries)
        if (e.tag == tag) return &e;
    return nullptr;
}

// A value that points at other structures of the file cannot travel with a copied directory.
bool PointsElsewhere(const TiffEntry& e) {
    switch (e.tag) {
        case kTagFreeOffsets:
        case kTagFreeByteCounts:
        case kTagTileOffsets:
        case kTagTileByteCounts:
        case kTagSubIfds:
        case kTagJpegInterchange:
        case kTagJpegInterchangeLength:
        case kTagExifIfd:
        case kTagGpsIfd:
        case kTagInteropIfd:
            return true;
        default:
            return e.type == 13;  // IFD
    }
}

bool InFile(const ByteSource& source, uint64_t offset, uint64_t length) {
    const uint64_t size = source.Size();
    return offset <= size && length <= size - offset;
}

std::optional<uint32_t> Scalar(TiffByteOrder order, const TiffEntry* e) {
    if (!e || e->count < 1) return std::nullopt;
    if (e->type == kTypeShort) return order.Get16(e->field);
    if (e->type == kTypeLong) return order.Get32(e->field);
    return std::nullopt;
}

// The SHORT or LONG values of an entry, read from the field or from the file.
bool ReadNumbers(const ByteSource& source, TiffByteOrder order, const TiffEntry* e,
                 std::vector<uint32_t>& out, TiffScanBudget& budget) {
    if (!e || e->count < 1 || (e->type != kTypeShort && e->type != kTypeLong)) return false;
    // More strips than a rebuilt directory can hold: such a page goes with its file.
    if (e->count > kMaxRebuiltPrefix / 4) return false;
    const uint32_t width = TypeSize(e->type);
    const uint64_t bytes = uint64_t{e->count} * width;
    std::vector<uint8_t> raw(e->field, e->field + 4);
    if (bytes > 4) {
        const uint64_t at = order.Get32(e->field);
        // Checked before anything is allocated: pages that all name the same large arrays
        // must not make the scan read them again and again.
        if (!InFile(source, at, bytes) || !budget.TakeBytes(bytes)) return false;
        raw.resize(bytes);
        if (!source.ReadExact(at, raw)) return false;
    }
    out.resize(e->count);
    for (uint32_t i = 0; i < e->count; ++i)
        out[i] = width == 2 ? order.Get16(&raw[i * 2]) : order.Get32(&raw[i * 4]);
    return true;
}

// A complete JPEG stream starts with SOI (FF D8) and ends with EOI (FF D9).
bool IsCompleteJpeg(const ByteSource& source, uint64_t offset, uint64_t length) {
    if (length < 4 || !InFile(source, offset, length)) return false;
    std::array<uint8_t, 2> head{}, tail{};
    return source.ReadExact(offset, head) && source.ReadExact(offset + length - 2, tail) &&
           head[0] == 0xFF && head[1] == 0xD8 && tail[0] == 0xFF && tail[1] == 0xD9;
}

// One entry of a rebuilt directory and where its value goes in the new file.
struct RebuiltEntry {
    const TiffEntry* source;
    uint16_t type;
    uint32_t count;
    uint64_t valueSize;
    uint32_t valueOffset;  // in the new file; 0 when the value fits the field
};

struct RebuiltLayout {
    std::vector<RebuiltEntry> entries;
    uint32_t prefixLength = 0;
};

// The directory of the one-page file: the page's entries in ascending tag order (a duplicate
// tag keeps its first entry), those that point elsewhere in the source left out, strip
// offsets always LONG, values placed after the directory on even offsets.
std::optional<RebuiltLayout> LayoutGroup4(const ByteSource& source, TiffByteOrder order,
                                          const TiffPage& page, uint32_t stripCount) {
    std::vector<const TiffEntry*> kept;
    for (const TiffEntry& e : page.entries)
        if (!PointsElsewhere(e) && TypeSize(e.type) != 0) kept.push_back(&e);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const TiffEntry* a, const TiffEntry* b) { return a->tag < b->tag; });
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const TiffEntry* a, const TiffEntry* b) { return a->tag == b->tag; }),
               kept.end());

    RebuiltLayout layout;
    uint64_t end = 8 + 2 + 12 * uint64_t{kept.size()} + 4;
    for (const TiffEntry* e : kept) {
        RebuiltEntry r{e, e->type, e->count, uint64_t{e->count} * TypeSize(e->type), 0};
        if (e->tag == kTagStripOffsets) {
            r.type = kTypeLong;
            r.count = stripCount;
            r.valueSize = 4 * uint64_t{stripCount};
        } else if (r.valueSize > 4 && !InFile(source, order.Get32(e->field), r.valueSize)) {
            return std::nullopt;
        }
        if (r.valueSize > 4) {
            end += end & 1;
            if (end + r.valueSize > kMaxRebuiltPrefix) return std::nullopt;
            r.valueOffset = static_cast<uint32_t>(end);
            end += r.valueSize;
        }
        layout.entries.push_back(r);
    }
    if (end > kMaxRebuiltPrefix) return std::nullopt;
    layout.prefixLength = static_cast<uint32_t>(end);
    return layout;
}

void PlanGroup4(const ByteSource& source, TiffByteOrder order, TiffPage& page,
                TiffScanBudget& budget) {
    std::vector<uint32_t> offsets, counts;
    if (Find(page, kTagTileWidth) ||
        !ReadNumbers(source, order, Find(page, kTagStripOffsets), offsets, budget) ||
        !ReadNumbers(source, order, Find(page, kTagStripByteCounts), counts, budget) ||
        offsets.size() != counts.size() || !budget.TakeSegments(offsets.size() + 1))
        return;
    const auto layout = LayoutGroup4(source, order, page, static_cast<uint32_t>(offsets.size()));
    if (!layout) return;

    std::vector<PageSegment> segments;
    segments.reserve(offsets.size() + 1);
    segments.push_back({PageSegment::From::Prefix, 0, layout->prefixLength});
    uint64_t total = layout->prefixLength;
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (!InFile(source, offsets[i], counts[i])) return;
        segments.push_back({PageSegment::From::File, offsets[i], counts[i]});
        total += counts[i];
    }
    // The rebuilt file must stay addressable with 32-bit offsets.
    if (total > std::numeric_limits<uint32_t>::max()) return;
    page.segments = std::move(segments);
    page.size = total;
}

void PlanJpeg(const ByteSource& source, TiffByteOrder order, TiffPage& page,
              TiffScanBudget& budget) {
    // Interchange-format data is a stream of its own, tables and all.
    const auto jifOffset = Scalar(order, Find(page, kTagJpegInterchange));
    const auto jifLength = Scalar(order, Find(page, kTagJpegInterchangeLength));
    if (jifOffset && jifLength) {
        if (!IsCompleteJpeg(source, *jifOffset, *jifLength) || !budget.TakeSegments(1)) return;
        page.segments = {{PageSegment::From::File, *jifOffset, *jifLength}};
        page.size = *jifLength;
        return;
    }
    if (page.compression != 7 || Find(page, kTagTileWidth)) return;

    // A decoder that sees the stream alone takes three components as YCbCr and one as grey
    // with black at zero; any other photometric would come out in wrong colours.
    const auto photometric = Scalar(order, Find(page, kTagPhotometric));
    const uint32_t samples = Scalar(order, Find(page, kTagSamplesPerPixel)).value_or(1);
    if (!photometric || !((*photometric == kYCbCr && samples == 3) ||
                          (*photometric == kBlackIsZero && samples == 1)))
        return;

    // Strips after the first would be streams of their own; they cannot be joined into one.
    std::vector<uint32_t> offsets, counts;
    if (!ReadNumbers(source, order, Find(page, kTagStripOffsets), offsets, budget) ||
        !ReadNumbers(source, order, Find(page, kTagStripByteCounts), counts, budget) ||
        offsets.size() != 1 || counts.size() != 1 ||
        !IsCompleteJpeg(source, offsets[0], counts[0]) || !budget.TakeSegments(2))
        return;

    const TiffEntry* tables = Find(page, kTagJpegTables);
    if (!tables) {
        page.segments = {{PageSegment::From::File, offsets[0], counts[0]}};
        page.size = counts[0];
        return;
    }
    // Tables kept apart: the stream is SOI and the tables (from the tables' own stream, without
    // its EOI), then the strip after its SOI.
    if (tables->type != kTypeUndefined && tables->type != kTypeByte) return;
    const uint64_t at = tables->count <= 4 ? tables->fieldPosition : order.Get32(tables->field);
    if (!IsCompleteJpeg(source, at, tables->count)) return;
    page.segments = {{PageSegment::From::File, at, tables->count - 2u},
                     {PageSegment::From::File, uint64_t{offsets[0]} + 2, counts[0] - 2u}};
    page.size = uint64_t{tables->count} - 2 + counts[0] - 2;
}

}  // namespace

void PlanPage(const ByteSource& source, TiffByteOrder order, TiffPage& page,
              TiffScanBudget& budget) {
    page.segments.clear();
    page.size = 0;
    if (!page.complete) return;
    switch (page.Kind()) {
        case PageKind::Group4:
            PlanGroup4(source, order, page, budget);
            break;
        case PageKind::Jpeg:
            PlanJpeg(source, order, page, budget);
            break;
        case PageKind::Other:
            break;
    }
}

bool BuildGroup4Prefix(const ByteSource& source, TiffByteOrder order, const TiffPage& page,
                       std::vector<uint8_t>& prefix) {
    std::vector<uint64_t> stripStarts;
    uint64_t at = 0;
    for (const PageSegment& s : page.segments) {
        if (s.from == PageSegment::From::Prefix) {
            at = s.length;
        } else {
            stripStarts.push_back(at);
            at += s.length;
        }
    }
    const auto layout =
        LayoutGroup4(source, order, page, static_cast<uint32_t>(stripStarts.size()));
    if (!layout || page.segments.empty() || layout->prefixLength != page.segments[0].length)
        return false;

    prefix.assign(layout->prefixLength, 0);
    uint8_t* out = prefix.data();
    out[0] = out[1] = order.bigEndian ? 'M' : 'I';
    order.Put16(out + 2, 42);
    order.Put32(out + 4, 8);
    order.Put16(out + 8, static_cast<uint16_t>(layout->entries.size()));
    uint8_t* entry = out + 10;
    for (const RebuiltEntry& r : layout->entries) {
        order.Put16(entry, r.source->tag);
        order.Put16(entry + 2, r.type);
        order.Put32(entry + 4, r.count);
        uint8_t* field = entry + 8;
        if (r.source->tag == kTagStripOffsets) {
            uint8_t* values = r.valueOffset ? out + r.valueOffset : field;
            if (r.valueOffset) order.Put32(field, r.valueOffset);
            for (size_t i = 0; i < stripStarts.size(); ++i)
                order.Put32(values + 4 * i, static_cast<uint32_t>(stripStarts[i]));
        } else if (r.valueOffset == 0) {
            std::copy(r.source->field, r.source->field + 4, field);
        } else {
            order.Put32(field, r.valueOffset);
            const std::span<uint8_t> value(out + r.valueOffset, r.valueSize);
            if (!source.ReadExact(order.Get32(r.source->field), value)) return false;
        }
        entry += 12;
    }
    return true;  // the next-directory field stays 0: the page is the file's only one
}

}  // namespace pdv
