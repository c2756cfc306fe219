// TIFF files made by libtiff's tools and ImageMagick, sent page by page or whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "delivery/CSendFile.h"
#include "support/TempDir.h"
#include "support/TiffImages.h"

namespace pdv {
namespace {

class TiffFromTools : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch_ = new test::TempDir;
        dir_ = scratch_->path();
        const std::string d = dir_ + "/";
        // Two small Group 4 pages, a larger one, a colour and a grey JPEG page.
        const char* make[] = {
            "convert -size 200x150 xc:white -fill black -draw 'rectangle 10,10 60,50' "
            "-draw 'circle 100,60 130,90' -monochrome -compress group4 g4a.tif",
            "convert -size 180x120 xc:white -fill black -draw 'line 0,0 179,119' "
            "-draw 'rectangle 120,5 170,40' -monochrome -compress group4 g4b.tif",
            "convert -size 640x400 xc:white -fill black -draw 'rectangle 30,30 300,200' "
            "-draw 'circle 400,200 500,300' -draw 'line 0,399 639,0' -monochrome "
            "-compress group4 g4big.tif",
            "convert -size 96x64 gradient:red-blue -compress jpeg -quality 80 rgb.tif",
            "convert -size 64x48 gradient: -colorspace gray -compress jpeg gray.tif",
            // Pages in one strip each, the JPEG ones with their tables apart; both orders.
            "tiffcp -r 9999 g4a.tif rgb.tif mixed-le.tif",
            "tiffcp -B -r 9999 g4a.tif rgb.tif mixed-be.tif",
            "tiffcp -r 9999 g4a.tif rgb.tif g4b.tif three.tif",
            "tiffcp -r 9999 gray.tif g4b.tif gray.mix.tif",
            // A JPEG page first, then a Group 4 page of 25 strips.
            "tiffcp -r 9999 rgb.tif strips-le.tif && tiffcp -a -r 16 g4big.tif strips-le.tif",
            "tiffcp -B -r 9999 rgb.tif strips-be.tif && tiffcp -B -a -r 16 g4big.tif strips-be.tif",
            // Files that must go whole.
            "tiffcp -r 9999 g4a.tif g4b.tif g4only.tif",
            "tiffcp -r 16 g4a.tif rgb.tif jpegstrips.tif",
            "tiffcp -r 9999 g4a.tif rgbplain.tif && tiffcp -a -c jpeg:r -r 9999 rgb.tif "
            "rgbplain.tif",
        };
        for (const char* command : make)
            ASSERT_EQ(test::Run("cd " + dir_ + " && " + command + " 2>/dev/null"), 0) << command;
    }
    static void TearDownTestSuite() { delete scratch_; }

    static std::string Path(const std::string& name) { return dir_ + "/" + name; }

    static test::TempDir* scratch_;
    static std::string dir_;
};
test::TempDir* TiffFromTools::scratch_ = nullptr;
std::string TiffFromTools::dir_;

struct SplitCase {
    const char* file;
    uint32_t octets;
    std::vector<uint16_t> types;
};

// Every page must reach the printer as what the source page shows: a rebuilt Group 4 page is
// a valid TIFF of the same pixels, a JPEG page one stream that decodes to the same pixels.
TEST_F(TiffFromTools, SplitPagesShowTheSourcePages) {
    const SplitCase cases[] = {
        {"mixed-le.tif", 0, {kPageTiff, kPageJpeg}},
        {"mixed-be.tif", 0, {kPageTiff, kPageJpeg}},
        {"mixed-le.tif", 0x3F, {kPageTiff, kPageJpeg}},  // other octet bits do not matter
        {"three.tif", 0, {kPageTiff, kPageJpeg, kPageTiff}},
        {"gray.mix.tif", 0, {kPageJpeg, kPageTiff}},
        {"strips-le.tif", 0, {kPageJpeg, kPageTiff}},
        {"strips-be.tif", 0, {kPageJpeg, kPageTiff}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string source = Path(c.file);
        const bool bigEndian = test::ReadWholeFile(source).at(0) == 'M';
        CSendFile file;
        ASSERT_EQ(file.Open(source.c_str(), c.octets), 1);
        ASSERT_TRUE(file.IsSplit());
        ASSERT_EQ(file.PageCount(), c.types.size());
        EXPECT_EQ(file.JobCount(), c.types.size());
        uint64_t total = 0;
        for (uint32_t page = 1; page <= c.types.size(); ++page) {
            SCOPED_TRACE(page);
            uint16_t type = 0;
            ASSERT_EQ(file.SeekPage(page, &type), 1);
            ASSERT_EQ(type, c.types[page - 1]);
            const std::vector<uint8_t> bytes = test::ReadAll(file);
            EXPECT_EQ(bytes.size(), file.PageSize());
            total += bytes.size();
            const test::Pixels expected = test::DecodeTiffPage(source, static_cast<int>(page - 1));
            ASSERT_FALSE(expected.rgba.empty());
            if (type == kPageJpeg) {
                EXPECT_EQ(test::DecodeJpeg(bytes), expected);
                continue;
            }
            ASSERT_GE(bytes.size(), 8u);
            EXPECT_EQ(bytes[0], bigEndian ? 'M' : 'I');
            const std::string rebuilt = Path("page.tif");
            test::WriteWholeFile(rebuilt, bytes);
            EXPECT_EQ(test::Run("tiffinfo -D " + rebuilt + " >/dev/null 2>" + Path("tiffinfo.err")),
                      0);
            EXPECT_TRUE(test::ReadWholeFile(Path("tiffinfo.err")).empty());
            EXPECT_EQ(test::DecodeTiffPage(rebuilt, 0), expected);
            EXPECT_TRUE(test::DecodeTiffPage(rebuilt, 1).rgba.empty()) << "a single page";
        }
        EXPECT_EQ(file.Size(), total);
        uint16_t type = 0;
        EXPECT_EQ(file.SeekPage(0, &type), 0);
        EXPECT_EQ(file.SeekPage(static_cast<uint32_t>(c.types.size() + 1), &type), 0);
        // Pages can be taken again, in any order, and a page rewound starts again.
        ASSERT_EQ(file.SeekPage(1, &type), 1);
        const std::vector<uint8_t> first = test::ReadAll(file);
        EXPECT_EQ(first.size(), file.PageSize());
        uint8_t some[100];
        file.Rewind();
        EXPECT_EQ(file.Read(some, sizeof some), sizeof some);
        file.Rewind();
        EXPECT_EQ(test::ReadAll(file), first);
    }
}

struct WholeCase {
    const char* title;
    const char* file;
    uint32_t octets;
    uint32_t pageCount;
};

TEST_F(TiffFromTools, FilesThatCannotBeSplitFaithfullyGoWhole) {
    const WholeCase cases[] = {
        {"printer takes them whole (0x80)", "mixed-le.tif", 0x80, 2},
        {"printer takes them whole (0x40)", "mixed-be.tif", 0x40, 2},
        {"Group 4 pages only", "g4only.tif", 0, 2},
        {"a JPEG page in several strips", "jpegstrips.tif", 0, 2},
        {"a JPEG page stored as RGB", "rgbplain.tif", 0, 2},
    };
    for (const WholeCase& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string source = Path(c.file);
        CSendFile file;
        ASSERT_EQ(file.Open(source.c_str(), c.octets), 1);
        EXPECT_FALSE(file.IsSplit());
        EXPECT_EQ(file.JobCount(), 1u);
        EXPECT_EQ(file.PageCount(), c.pageCount);
        const std::vector<uint8_t> whole = test::ReadWholeFile(source);
        EXPECT_EQ(file.Size(), whole.size());
        EXPECT_EQ(test::ReadAll(file), whole);
        // Seeking a page of an unsplit file rewinds it: a second pass gets every byte again.
        uint16_t type = 0;
        ASSERT_EQ(file.SeekPage(1, &type), 1);
        EXPECT_EQ(test::ReadAll(file), whole);
    }
}

}  // namespace
}  // namespace pdv
