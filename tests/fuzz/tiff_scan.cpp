// Scans any bytes as a TIFF file and rebuilds and reads every page it would send alone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "delivery/ByteSource.h"
#include "delivery/tiff/TiffPagePlan.h"
#include "delivery/tiff/TiffScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const pdv::MemorySource source({data, size});
    pdv::TiffScanner scanner;
    scanner.Scan(source);
    std::vector<uint8_t> prefix, bytes;
    for (const pdv::TiffPage& page : scanner.Pages()) {
        if (!page.Deliverable()) continue;
        if (page.Kind() == pdv::PageKind::Group4 &&
            !pdv::BuildGroup4Prefix(source, scanner.Order(), page, prefix))
            __builtin_trap();  // a planned page must always rebuild from unchanged bytes
        uint64_t total = 0;
        for (const pdv::PageSegment& s : page.segments) {
            bytes.resize(s.length);
            if (s.from == pdv::PageSegment::From::File && !source.ReadExact(s.offset, bytes))
                __builtin_trap();  // every planned segment lies inside the file
            if (s.from == pdv::PageSegment::From::Prefix && s.offset + s.length > prefix.size())
                __builtin_trap();
            total += s.length;
        }
        if (total != page.size) __builtin_trap();
    }
    return 0;
}
