/*
 * Checks the sample documents. Each must be taken as the expected type by every loaded model,
 * every sample file must be listed here, the folder must stay under 200 KiB, the PDF's
 * cross-reference table must point at each object, and each TIFF page must be Group 4 or JPEG with
 * its directory ahead of its image data. TypeSentAs picks a type by extension and leading bytes;
 * TiffPages walks the chain of TIFF page directories.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "ShippedInstallation.h"
#include "app/IniFile.h"
#include "app/ModelProfiles.h"

namespace pdv::test {
namespace {

// Returns what follows the last dot, or an empty string when there is none; report.pdf.bak gives
// bak.
std::string Extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The type a model sends a file as: the first type from the second on whose extension and
// one of whose signatures fit the file; kTypeOther when none does.
uint16_t TypeSentAs(const ModelProfile& model, const std::string& name, const std::string& bytes) {
    const std::string ext = Extension(name);
    for (size_t t = 1; t < model.FileTypes.size(); ++t) {
        const FileTypeRule& rule = model.FileTypes[t];
        bool extFits = false;
        for (int e = 0; e < rule.ExtCount; ++e)
            extFits |= SameNoCase(rule.Extensions[e].view(), ext);
        // The extension must fit before any signature is tried, so a PDF named .txt matches no
        // type.
        if (!extFits) continue;
        for (int n = 0; n < rule.FilterCount; ++n) {
            const size_t length = rule.FilterLength[n];
            // A zero-length signature never matches, and the size check keeps memcmp within a file
            // shorter than the signature.
            if (length && bytes.size() >= length &&
                std::memcmp(bytes.data(), rule.Filter[n], length) == 0)
                return rule.FileTypeCode;
        }
    }
    return kTypeOther;
}

struct SampleCase {
    const char* file;
    std::vector<uint16_t> typeByModel;  // in the order of the setup file
};

const std::vector<SampleCase>& Samples() {
    // In setup order RV230, LX500, MX100; MX100 has no PDF type, so sample.pdf is expected as
    // kTypeOther there.
    static const std::vector<SampleCase> samples = {
        {"sample.pdf", {kTypePdf, kTypePdf, kTypeOther}},
        {"sample-g4-le.tif", {kTypeTif, kTypeTif, kTypeTif}},
        {"sample-g4-be.tif", {kTypeTif, kTypeTif, kTypeTif}},
        {"sample-mixed.tif", {kTypeTif, kTypeTif, kTypeTif}},
        {"sample.jpg", {kTypeJpg, kTypeJpg, kTypeJpg}},
        {"sample.pcl", {kTypeKrm, kTypeKrm, kTypeKrm}},
    };
    return samples;
}

TEST(SampleFilesTest, EachSampleIsTakenAsItsTypeByTheModelsThatPrintIt) {
    std::vector<ModelProfile> models;
    int32_t deptCode = 0;
    FileCheckTexts texts;
    ASSERT_EQ(LoadModelProfiles(ReadSetupRecord(DistFolder()), models, deptCode, texts), 1);
    for (const SampleCase& sample : Samples()) {
        const std::string bytes = FileBytes(SampleFile(sample.file));
        ASSERT_FALSE(bytes.empty()) << sample.file;
        ASSERT_EQ(models.size(), sample.typeByModel.size());
        for (size_t m = 0; m < models.size(); ++m)
            EXPECT_EQ(TypeSentAs(models[m], sample.file, bytes), sample.typeByModel[m])
                << sample.file << " on " << models[m].MachineName.view();
    }
}

TEST(SampleFilesTest, EverySampleIsCheckedAndTheyStaySmall) {
    std::set<std::string> known;
    for (const SampleCase& sample : Samples()) known.insert(sample.file);
    uintmax_t total = 0;
    // Every file in the folder counts toward the size total, but only names starting with sample
    // must appear in the table.
    for (const auto& entry : std::filesystem::directory_iterator(SampleFile(""))) {
        const std::string name = entry.path().filename().string();
        total += entry.file_size();
        if (name.starts_with("sample")) {
            EXPECT_TRUE(known.count(name)) << name;
        }
    }
    EXPECT_LT(total, 200u * 1024);
}

TEST(SampleFilesTest, PdfCrossReferencePointsAtEveryObject) {
    const std::string pdf = FileBytes(SampleFile("sample.pdf"));
    ASSERT_TRUE(pdf.starts_with("%PDF-1."));
    ASSERT_TRUE(pdf.ends_with("%%EOF\n"));
    const size_t tail = pdf.rfind("startxref\n");
    ASSERT_NE(tail, std::string::npos);
    // Skips the 10 bytes of "startxref\n" to reach the offset of the xref keyword; stoul stops at
    // the line end.
    const size_t xref = std::stoul(pdf.substr(tail + 10));
    // Only %%EOF may follow the offset line.
    EXPECT_EQ(pdf.substr(pdf.find('\n', tail + 10) + 1), "%%EOF\n");
    ASSERT_EQ(pdf.compare(xref, 7, "xref\n0 "), 0) << "startxref points elsewhere";
    const std::string table = pdf.substr(xref);
    // Position 7 is just past "xref\n0 ", where the entry count starts; the subsection must begin
    // at object 0.
    const int count = std::stoi(table.substr(7));
    ASSERT_GE(count, 2);
    size_t at = table.find('\n', 7) + 1;
    // Each entry is exactly 20 bytes; the first must be the free head entry.
    ASSERT_EQ(table.compare(at, 20, "0000000000 65535 f \n"), 0);
    for (int object = 1; object < count; ++object) {
        at += 20;
        const std::string entry = table.substr(at, 20);
        // An in-use entry has a ten-digit offset, a five-digit generation and the n flag; the
        // object at that offset must begin with its number and "0 obj".
        ASSERT_TRUE(FitsShape(entry, "9999999999 00000 n \n")) << entry;
        const std::string header = std::to_string(object) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(std::stoul(entry.substr(0, 10)), header.size(), header), 0)
            << "object " << object;
    }
    // The trailer's /Size must equal the number of entries.
    EXPECT_NE(table.find("/Size " + std::to_string(count)), std::string::npos);
}

// Reads the page directories of a TIFF file: per page, its compression and whether its
// directory lies before its image data, as a printer that takes one page at a time needs.
struct TiffPage {
    uint32_t compression = 0;
    bool directoryFirst = false;
};

// The first two bytes choose the byte order, and the first directory's offset sits at byte 4.
std::vector<TiffPage> TiffPages(const std::string& tiff, bool& firstDirectoryNear) {
    const bool little = tiff.compare(0, 2, "II") == 0;
    // tiff.at throws on an offset past the end, so a damaged file fails the test instead of
    // reading beyond the string.
    auto number = [&](size_t at, size_t width) -> uint32_t {
        uint32_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            const uint32_t byte = static_cast<uint8_t>(tiff.at(at + i));
            value |= little ? byte << (8 * i) : byte << (8 * (width - 1 - i));
        }
        return value;
    };
    std::vector<TiffPage> pages;
    uint32_t ifd = number(4, 4);
    firstDirectoryNear = ifd < 1024;
    // At most 16 pages are read, so a directory chain that loops back still ends.
    while (ifd != 0 && pages.size() < 16) {
        const uint32_t entries = number(ifd, 2);
        TiffPage page;
        uint32_t dataAt = 0;
        for (uint32_t e = 0; e < entries; ++e) {
            const size_t at = ifd + 2 + 12 * e;
            const uint32_t tag = number(at, 2), type = number(at + 2, 2);
            // Type 3 (SHORT) is read as two bytes, any other type as four.
            const uint32_t value = type == 3 ? number(at + 8, 2) : number(at + 8, 4);
            // Tag 259 is Compression; 273 (StripOffsets) and 513 (JPEGInterchangeFormat) give
            // where image data starts.
            if (tag == 259) page.compression = value;
            if (tag == 273 || tag == 513) dataAt = value;
        }
        // With no data tag found, dataAt stays 0 and the page counts as not directory-first.
        page.directoryFirst = ifd < dataAt;
        pages.push_back(page);
        // The next directory's offset follows the 12-byte entries; zero ends the chain.
        ifd = number(ifd + 2 + 12 * entries, 4);
    }
    return pages;
}

TEST(SampleFilesTest, TiffPagesAreGroup4OrJpegWithTheirDirectoriesFirst) {
    const struct {
        const char* file;
        const char* order;
        std::vector<uint32_t> compressions;
    } cases[] = {
        {"sample-g4-le.tif", "II", {4, 4}},
        {"sample-g4-be.tif", "MM", {4, 4}},
        {"sample-mixed.tif", "II", {4, 6}},
    };
    for (const auto& c : cases) {
        const std::string tiff = FileBytes(SampleFile(c.file));
        ASSERT_GT(tiff.size(), 256u) << c.file;
        EXPECT_EQ(tiff.substr(0, 2), c.order) << c.file;
        bool near = false;
        const auto pages = TiffPages(tiff, near);
        EXPECT_TRUE(near) << c.file;
        std::vector<uint32_t> compressions;
        for (const TiffPage& page : pages) {
            compressions.push_back(page.compression);
            EXPECT_TRUE(page.directoryFirst) << c.file;
        }
        EXPECT_EQ(compressions, c.compressions) << c.file;
    }
}

}  // namespace
}  // namespace pdv::test
