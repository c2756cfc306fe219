// TIFF layouts made byte by byte: what the scan finds, what may be split, and how a rebuilt
// Group 4 page reads back in libtiff.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TiffBuilder.h"
#include "delivery/CSendFile.h"
#include "delivery/tiff/TiffPagePlan.h"
#include "delivery/tiff/TiffScanner.h"
#include "support/TempDir.h"
#include "support/TiffImages.h"

namespace pdv {
namespace {

using test::TiffBuilder;
using test::TiffField;

// A two-page file: a Group 4 page of three strips, then a JPEG page.
std::vector<uint8_t> Mixed(bool bigEndian,
                           std::function<void(TiffBuilder&, uint32_t, uint32_t)> damage = nullptr) {
    // The order of appends matters to the damage offsets below: Group4Page stores its resolution
    // before its directory, then the JPEG page's data and directory follow. Both directories are
    // linked only once they exist, since Directory writes a next offset of 0.
    TiffBuilder b(bigEndian);
    const auto g4 = test::Group4Page(b, {{1, 2, 3}, {4, 5}, {6, 7, 8, 9}});
    const uint32_t first = b.Directory(g4);
    const auto jpeg = test::JpegPage(b);
    const uint32_t second = b.Directory(jpeg);
    b.SetFirst(first);
    b.SetNext(first, second);
    // Damage runs last, on the finished bytes, so it can overwrite a link or an entry. Entries sit
    // at directory + 2 + 12 × index, with the count at +4 and the value or offset at +8 within an
    // entry.
    if (damage) damage(b, first, second);
    return b.bytes();
}

// ok and deliverable differ when every page is of a known kind but a fault in the layout (a loop,
// a cut directory, a bad strip) still keeps pages from going alone.
struct ScanCase {
    const char* title;
    std::function<std::vector<uint8_t>()> make;
    size_t pages;
    // Compared as g4Pages, jpegPages and otherPages, in the order the initializers below give
    // them; for example {1, 0, 1} is one Group 4 page and one page of another kind.
    TiffCounts counts;
    bool ok;           // every page Group 4 or JPEG
    bool deliverable;  // every page can go alone
};

TEST(TiffScanner, FindsPagesInBothOrdersAndRefusesDamagedLayouts) {
    // Wraps a damage callback into a maker for Mixed(false, …); the inner lambda copies damage by
    // value, so each case keeps its own copy after this call returns.
    auto mixed = [](auto damage) { return [=] { return Mixed(false, damage); }; };
    const ScanCase cases[] = {
        {"little-endian", [] { return Mixed(false); }, 2, {1, 1, 0}, true, true},
        {"big-endian", [] { return Mixed(true); }, 2, {1, 1, 0}, true, true},
        {"directory of 101 entries",
         [] {
             TiffBuilder b(false);
             // 101 copies of the same one-short entry: the scan refuses a directory this long and
             // reports a single page of another kind, so neither flag holds.
             std::vector<TiffField> many(101, b.Shorts(700, {0}));
             b.SetFirst(b.Directory(many));
             return b.bytes();
         },
         1,
         {0, 0, 1},
         false,
         false},
        {"first directory beyond the first 1024 bytes",
         [] {
             TiffBuilder b(false);
             // 1100 zero bytes push the first directory past offset 1024, which the scan does not
             // follow: it reports one page of another kind, though the JPEG page itself is sound.
             b.Append(std::vector<uint8_t>(1100, 0));
             b.SetFirst(b.Directory(test::JpegPage(b)));
             return b.bytes();
         },
         1,
         {0, 0, 1},
         false,
         false},
        {"next directory pointing back (a loop)",
         mixed([](TiffBuilder& b, uint32_t first, uint32_t second) { b.SetNext(second, first); }),
         2,
         {1, 1, 0},
         true,
         false},
        {"next directory pointing to itself",
         mixed([](TiffBuilder& b, uint32_t, uint32_t second) { b.SetNext(second, second); }),
         2,
         {1, 1, 0},
         true,
         false},
        {"next directory past the end",
         mixed([](TiffBuilder& b, uint32_t, uint32_t second) { b.SetNext(second, 1u << 30); }),
         2,
         {1, 1, 0},
         true,
         false},
        {"second directory cut by the end of the file",
         mixed(
             [](TiffBuilder& b, uint32_t, uint32_t second) { b.bytes().resize(second + 2 + 40); }),
         2,
         {1, 1, 0},
         true,
         false},
        {"strip running past the end",
         mixed([](TiffBuilder& b, uint32_t, uint32_t second) {
             // This is entry 6 of the JPEG directory, with its value field at +8. A byte count of
             // 1 MiB runs far past the end of this small file.
             b.Put32(second + 2 + 12 * 6 + 8, 1u << 20);  // the JPEG page's StripByteCounts
         }),
         2,
         {1, 1, 0},
         true,
         false},
        {"strip offsets whose count times size overflows 32 bits",
         mixed([](TiffBuilder& b, uint32_t first, uint32_t) {
             // This is the count field (+4) of entry 5 of the Group 4 directory. 0x40000001
             // four-byte offsets make 0x100000004 bytes, which is just 4 once cut to 32 bits, so a
             // size check done in 32 bits would pass.
             b.Put32(first + 2 + 12 * 5 + 4, 0x40000001u);
         }),
         2,
         {1, 1, 0},
         true,
         false},
        {"strip offsets and counts of different lengths",
         mixed(
             [](TiffBuilder& b, uint32_t first, uint32_t) { b.Put32(first + 2 + 12 * 7 + 4, 2); }),
         2,
         {1, 1, 0},
         true,
         false},
        {"JPEG strip that is not a complete stream",
         mixed([](TiffBuilder& b, uint32_t, uint32_t) {
             // The JPEG page's stream is FF D8 01 02 FF D9, so it ends 01 02 FF D9. Clearing the
             // last byte leaves FF 00, and the stream has no end marker. ASSERT_NE can be used
             // here because the lambda returns void.
             const std::vector<uint8_t> end = {0x01, 0x02, 0xFF, 0xD9};
             auto at = std::search(b.bytes().begin(), b.bytes().end(), end.begin(), end.end());
             ASSERT_NE(at, b.bytes().end());
             at[3] = 0x00;  // no EOI
         }),
         2,
         {1, 1, 0},
         true,
         false},
        {"a page of another compression",
         mixed([](TiffBuilder& b, uint32_t, uint32_t second) { b.Put16(second + 2 + 24 + 8, 5); }),
         2,
         {1, 0, 1},
         false,
         false},
        {"magic number of a big TIFF",
         mixed([](TiffBuilder& b, uint32_t, uint32_t) { b.Put16(2, 43); }),
         1,
         {0, 0, 1},
         false,
         false},
        {"unknown byte order",
         mixed([](TiffBuilder& b, uint32_t, uint32_t) { b.bytes()[1] = 'M'; }),
         1,
         {0, 0, 1},
         false,
         false},
        {"directory inside the header",
         mixed([](TiffBuilder& b, uint32_t, uint32_t) { b.SetFirst(4); }),
         1,
         {0, 0, 1},
         false,
         false},
        {"header cut short",
         [] { return std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0}; },
         1,
         {0, 0, 1},
         false,
         false},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.title);
        const std::vector<uint8_t> bytes = c.make();
        TiffScanner scanner;
        scanner.Scan(MemorySource(bytes));
        EXPECT_EQ(scanner.Pages().size(), c.pages);
        EXPECT_EQ(scanner.Counts().g4Pages, c.counts.g4Pages);
        EXPECT_EQ(scanner.Counts().jpegPages, c.counts.jpegPages);
        EXPECT_EQ(scanner.Counts().otherPages, c.counts.otherPages);
        // ScanOk looks only at the kinds of pages found. AllPagesDeliverable also needs a sound
        // layout, as the loop and strip cases show.
        EXPECT_EQ(scanner.ScanOk(), c.ok);
        EXPECT_EQ(scanner.AllPagesDeliverable(), c.deliverable);
    }
}

TEST(TiffScanner, JpegPagesNeedOneCompleteStream) {
    struct Case {
        const char* title;
        // change edits the fields before they are sorted. It replaces f[2] to f[6] by position,
        // which are tags 259, 262, 273, 277 and 279 in the cases below, and pushes any new tag at
        // the end.
        std::function<void(TiffBuilder&, std::vector<TiffField>&)> change;
        bool deliverable;
        std::vector<uint8_t> stream;  // what the page sends, when it can go alone
    } cases[] = {
        {"strip with its own tables",
         [](TiffBuilder&, std::vector<TiffField>&) {},
         true,
         {0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9}},
        {"tables apart are put back after SOI",
         [](TiffBuilder& b, std::vector<TiffField>& f) {
             // Tables kept apart under tag 347: their bytes between SOI and EOI (AA BB) go right
             // after the strip's own SOI, giving FF D8 AA BB 01 02 FF D9.
             f.push_back(TiffBuilder::Bytes(347, 7, {0xFF, 0xD8, 0xAA, 0xBB, 0xFF, 0xD9}));
             (void)b;
         },
         true,
         {0xFF, 0xD8, 0xAA, 0xBB, 0x01, 0x02, 0xFF, 0xD9}},
        {"tables that are no stream",
         [](TiffBuilder&, std::vector<TiffField>& f) {
             // These tables end FF 00 rather than FF D9, so they cannot be spliced in and the page
             // is not split.
             f.push_back(TiffBuilder::Bytes(347, 7, {0xFF, 0xD8, 0xAA, 0xBB, 0xFF, 0x00}));
         },
         false,
         {}},
        {"interchange format data wins over the strip",
         [](TiffBuilder& b, std::vector<TiffField>& f) {
             // Compression 6, with tags 513 and 514 pointing at a separately appended 7-byte
             // stream: that stream is sent as is and the strip is ignored.
             const uint32_t at = b.Append({0xFF, 0xD8, 0x33, 0x44, 0x55, 0xFF, 0xD9});
             f[2] = b.Shorts(259, {6});
             f.push_back(b.Longs(513, {at}));
             f.push_back(b.Longs(514, {7}));
         },
         true,
         {0xFF, 0xD8, 0x33, 0x44, 0x55, 0xFF, 0xD9}},
        {"old-style JPEG without interchange data",
         [](TiffBuilder& b, std::vector<TiffField>& f) { f[2] = b.Shorts(259, {6}); },
         false,
         {}},
        {"two strips",
         [](TiffBuilder& b, std::vector<TiffField>& f) {
             // Both strips point at the same complete 4-byte stream, yet two strips are not one
             // stream, so the page cannot go alone.
             const uint32_t at = b.Append({0xFF, 0xD8, 0xFF, 0xD9});
             f[4] = b.Longs(273, {at, at});
             f[6] = b.Longs(279, {4, 4});
         },
         false,
         {}},
        {"RGB photometric",
         [](TiffBuilder& b, std::vector<TiffField>& f) { f[3] = b.Shorts(262, {2}); },
         false,
         {}},
        {"grey, black at zero",
         [](TiffBuilder& b, std::vector<TiffField>& f) {
             // One sample with photometric 1 (black at zero) is accepted. Photometric 0 in the
             // next case, white at zero, is refused.
             f[3] = b.Shorts(262, {1});
             f[5] = b.Shorts(277, {1});
         },
         true,
         {0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9}},
        {"grey, white at zero",
         [](TiffBuilder& b, std::vector<TiffField>& f) {
             f[3] = b.Shorts(262, {0});
             f[5] = b.Shorts(277, {1});
         },
         false,
         {}},
        {"tiled",
         [](TiffBuilder& b, std::vector<TiffField>& f) { f.push_back(b.Shorts(322, {16})); },
         false,
         {}},
    };
    const test::TempDir scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TiffBuilder b(true);
        auto fields = test::JpegPage(b);
        c.change(b, fields);
        // TIFF entries must rise by tag, and pushed fields land at the end, so the list is sorted
        // before the directory is written.
        std::sort(fields.begin(), fields.end(),
                  [](const TiffField& x, const TiffField& y) { return x.tag < y.tag; });
        b.SetFirst(b.Directory(fields));
        // CSendFile looks inside a file only when it is over 256 bytes, as the threshold test
        // checks. Zero bytes therefore pad the file to 300, after every value and directory.
        b.bytes().resize(std::max<size_t>(b.bytes().size(), 300));  // past the scan threshold
        const std::string path = scratch / "jpeg-page.tif";
        test::WriteWholeFile(path, b.bytes());

        CSendFile file;
        ASSERT_EQ(file.Open(path.c_str(), 0), 1);
        EXPECT_EQ(file.IsSplit(), c.deliverable);
        uint16_t type = 0;
        // Page 1 can be sought whether or not the file is split; when it is not, the read gives
        // back the whole padded file.
        ASSERT_EQ(file.SeekPage(1, &type), 1);
        if (!c.deliverable) {
            EXPECT_EQ(test::ReadAll(file), b.bytes());
            continue;
        }
        EXPECT_EQ(type, kPageJpeg);
        EXPECT_EQ(test::ReadAll(file), c.stream);
        // A split single-page file sends just that page, so the page size and the total size are
        // both the stream's length.
        EXPECT_EQ(file.PageSize(), c.stream.size());
        EXPECT_EQ(file.Size(), c.stream.size());
    }
}

// A Group 4 page in several strips, its resolution stored before its directory and an Exif
// pointer that cannot travel: the rebuilt file must carry every strip and value.
TEST(TiffScanner, RebuiltGroup4PageCarriesEveryStripAndValue) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        const std::vector<std::vector<uint8_t>> strips = {{1, 2, 3}, {4, 5}, {6, 7, 8, 9, 10}};
        TiffBuilder b(bigEndian);
        auto g4 = test::Group4Page(b, strips);
        // Tag 34665 with value 8 points at another directory; the rebuilt page must leave it out,
        // as checked below.
        g4.push_back(b.Longs(34665, {8}));  // Exif directory: points elsewhere, left out
        const uint32_t first = b.Directory(g4);
        // A file of Group 4 pages alone is sent whole, so a JPEG page follows to make the file
        // split.
        const uint32_t second = b.Directory(test::JpegPage(b));
        b.SetFirst(first);
        b.SetNext(first, second);
        const test::TempDir scratch;
        const std::string dir = scratch.path() + "/";
        test::WriteWholeFile(dir + "g4-strips.tif", b.bytes());

        CSendFile file;
        ASSERT_EQ(file.Open((dir + "g4-strips.tif").c_str(), 0), 1);
        ASSERT_TRUE(file.IsSplit());
        uint16_t type = 0;
        ASSERT_EQ(file.SeekPage(1, &type), 1);
        EXPECT_EQ(type, kPageTiff);
        const std::vector<uint8_t> page = test::ReadAll(file);
        ASSERT_EQ(page.size(), file.PageSize());
        test::WriteWholeFile(dir + "g4-page.tif", page);

        // A null handler stops libtiff from printing warnings while the rebuilt page is read.
        TIFFSetWarningHandler(nullptr);
        TIFF* tif = TIFFOpen((dir + "g4-page.tif").c_str(), "r");
        ASSERT_NE(tif, nullptr);
        EXPECT_EQ(TIFFIsBigEndian(tif) != 0, bigEndian);
        float xres = 0, yres = 0;
        uint32_t width = 0;
        EXPECT_TRUE(TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres));
        EXPECT_TRUE(TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres));
        EXPECT_TRUE(TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width));
        // The resolution that Group4Page stored before its directory must reach the rebuilt page:
        // 300 in both directions, with a width of 16 pixels.
        EXPECT_EQ(xres, 300.0f);
        EXPECT_EQ(yres, 300.0f);
        EXPECT_EQ(width, 16u);
        uint64_t exif = 0;
        EXPECT_FALSE(TIFFGetField(tif, TIFFTAG_EXIFIFD, &exif));
        ASSERT_EQ(TIFFNumberOfStrips(tif), strips.size());
        for (uint32_t s = 0; s < strips.size(); ++s) {
            // 16 bytes is more than any strip here, the longest being 5. The buffer is cut to what
            // was read, and a negative result (an error) leaves it empty, so the comparison fails.
            std::vector<uint8_t> raw(16);
            const tmsize_t n =
                TIFFReadRawStrip(tif, s, raw.data(), static_cast<tmsize_t>(raw.size()));
            raw.resize(n < 0 ? 0 : static_cast<size_t>(n));
            EXPECT_EQ(raw, strips[s]) << "strip " << s;
        }
        // There is no next directory: the rebuilt file holds only page 1.
        EXPECT_FALSE(TIFFReadDirectory(tif)) << "a single page";
        TIFFClose(tif);
    }
}

// The built file is under 256 bytes and then padded with zeros. At 256 bytes it is not looked
// into: there are no pages and all 256 bytes are sent. At 257 it is scanned and split into its one
// JPEG page, which sends the 6-byte stream FF D8 01 02 FF D9.
TEST(CSendFile, LooksOnlyIntoFilesAbove256Bytes) {
    TiffBuilder b(false);
    b.SetFirst(b.Directory(test::JpegPage(b)));
    ASSERT_LT(b.bytes().size(), 256u);
    const test::TempDir scratch;
    const std::string path = scratch / "threshold.tif";
    for (const size_t size : {256, 257}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes = b.bytes();
        bytes.resize(size);
        test::WriteWholeFile(path, bytes);
        CSendFile file;
        ASSERT_EQ(file.Open(path.c_str(), 0), 1);
        EXPECT_EQ(file.IsSplit(), size == 257);
        EXPECT_EQ(file.PageCount(), size == 257 ? 1u : 0u);
        EXPECT_EQ(file.Size(), size == 257 ? 6u : 256u);
    }
}

// A path that does not exist, and then a folder, both fail to open and leave the object empty:
// Size is 0 and Read returns 0.
TEST(CSendFile, RefusesWhatIsNoReadableFileAndNeverReadsPastItsSize) {
    CSendFile file;
    EXPECT_EQ(file.Open("/nonexistent/file.pdf", 0), 0);
    EXPECT_EQ(file.Size(), 0u);
    uint8_t buffer[16];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    const test::TempDir scratch;
    EXPECT_EQ(file.Open(scratch.path().c_str(), 0), 0) << "a folder";
    EXPECT_EQ(file.Size(), 0u);

    const std::string path = scratch / "growing.pdf";
    test::WriteWholeFile(path, {'%', 'P', 'D', 'F'});
    ASSERT_EQ(file.Open(path.c_str(), 0), 1);
    EXPECT_EQ(file.Size(), 4u);
    // The size is taken at open: after the file grows to 6 bytes, reads still stop at the 4 bytes
    // it had.
    test::WriteWholeFile(path, {'%', 'P', 'D', 'F', '-', '1'});  // grows after the open
    EXPECT_EQ(test::ReadAll(file), (std::vector<uint8_t>{'%', 'P', 'D', 'F'}));
    // After a rewind, asking for 2 and then 16 bytes gives 2 and 2, the second read cut at the
    // size fixed at open.
    file.Rewind();
    EXPECT_EQ(file.Read(buffer, 2), 2u);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 2u);
}

}  // namespace
}  // namespace pdv

namespace pdv {
namespace {

// Damaged files (fuzzer findings join them): each opens, is never split and goes whole.
TEST(CSendFile, DamagedTiffFilesGoWhole) {
    // PDV_SOURCE_DIR is joined to the folder path as adjacent string literals. Files come in no
    // set order, and each is checked on its own.
    const std::filesystem::path folder = PDV_SOURCE_DIR "/tests/delivery/tiff/malformed";
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;
        CSendFile file;
        ASSERT_EQ(file.Open(entry.path().c_str(), 0), 1);
        EXPECT_FALSE(file.IsSplit());
        const std::vector<uint8_t> whole = test::ReadWholeFile(entry.path());
        EXPECT_EQ(file.Size(), whole.size());
        EXPECT_EQ(test::ReadAll(file), whole);
    }
    // At least ten files are required, so that an emptied folder cannot pass the test by running
    // no case.
    EXPECT_GE(seen, 10u);
}

}  // namespace
}  // namespace pdv
