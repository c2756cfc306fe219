// How the print port reads a connection's bytes as a PJL job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobAnalysis.h"
#include "JobStore.h"
#include "Sha256.h"

namespace pdv::sim {
namespace {

// The PJL universal exit sequence. The cases place it at the start of a header and as the whole
// trailer, so it both opens and closes a job.
const std::string kUel = "\x1B%-12345X";

// Copies the string byte for byte, so escape bytes and high bytes reach AnalyzeJob unchanged.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Hashes the same bytes that AnalyzeJob sees and returns hex text. Expected digests can then be
// compared as plain strings with the sha256 fields.
std::string Sha(const std::string& text) {
    return Sha256::Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Expected outcome for one input. The lines lose their '\n' but keep a '\r', and language is empty
// when no ENTER LANGUAGE line appears.
struct Case {
    const char* title;
    std::string header;   // everything before the data
    std::string block;    // one copy of the data
    std::size_t copies;   // how often the block is sent
    std::string trailer;  // everything after the data
    std::vector<std::string> lines;
    const char* language;
    bool uelAtStart;
    bool closingUel;
};

TEST(JobAnalysis, FindsHeaderDataCopiesAndTrailer) {
    const std::string header = kUel + "@PJL COMMENT TREATASCHARACTER\n@PJL JOB NAME=\"a.pdf\"\n" +
                               "@PJL ENTER LANGUAGE=PDF\n";
    const std::vector<std::string> lines{"@PJL COMMENT TREATASCHARACTER", "@PJL JOB NAME=\"a.pdf\"",
                                         "@PJL ENTER LANGUAGE=PDF"};
    const std::string pdf = "%PDF-1.4\nbody\n%%EOF";
    // In "lines end with CR LF" the "\0" ends the C string, so the block is the three bytes "II*".
    // The "header only" and "nothing at all" cases still expect one copy, and therefore one pass
    // of length zero.
    const std::vector<Case> cases{
        {"whole job", header, pdf, 1, kUel, lines, "PDF", true, true},
        {"carriage return before the closing command", header, pdf + "\r", 1, kUel, lines, "PDF",
         true, true},
        {"connection cut before the closing command", header, pdf, 1, "", lines, "PDF", true,
         false},
        {"three copies in one job", header, pdf, 3, kUel, lines, "PDF", true, true},
        {"no universal exit at the start",
         "@PJL ENTER LANGUAGE = KRM \n",
         "data",
         1,
         kUel,
         {"@PJL ENTER LANGUAGE = KRM "},
         "KRM",
         false,
         true},
        {"lines end with CR LF",
         kUel + "@PJL JOB\r\n@PJL ENTER LANGUAGE=TIFF\r\n",
         "II*\0",
         1,
         kUel,
         {"@PJL JOB\r", "@PJL ENTER LANGUAGE=TIFF\r"},
         "TIFF",
         true,
         true},
        {"no ENTER LANGUAGE: data follows the last line",
         kUel + "@PJL JOB\n",
         "raw",
         1,
         kUel,
         {"@PJL JOB"},
         "",
         true,
         true},
        {"unfinished line is data", kUel, "@PJL SET COPIES=1", 1, "", {}, "", true, false},
        {"header only", header, "", 1, kUel, lines, "PDF", true, true},
        {"nothing at all", "", "", 1, "", {}, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::string data;
        // The data is the block repeated copies times. An empty block gives empty data whatever
        // the count.
        for (std::size_t i = 0; i < c.copies; ++i) data += c.block;
        const JobAnalysis job = AnalyzeJob(Bytes(c.header + data + c.trailer));
        EXPECT_EQ(job.uelAtStart, c.uelAtStart);
        EXPECT_EQ(job.pjlLines, c.lines);
        EXPECT_EQ(job.language, c.language);
        // In every case the payload starts right where the header ends, so the header must hold
        // exactly the bytes the analysis takes as PJL.
        EXPECT_EQ(job.payload.offset, c.header.size());
        EXPECT_EQ(job.payload.length, data.size());
        EXPECT_EQ(job.payload.sha256, Sha(data));
        EXPECT_EQ(job.closingUel, c.closingUel);
        EXPECT_EQ(job.copies, c.copies);
        // This is an ASSERT so that the loop below never indexes past the listed passes.
        ASSERT_EQ(job.passes.size(), c.copies);
        for (std::size_t i = 0; i < c.copies; ++i) {
            // Pass i starts i block lengths after the header. The PDF block is 19 bytes, so three
            // copies give passes at header+0, header+19 and header+38.
            EXPECT_EQ(job.passes[i].offset, c.header.size() + i * c.block.size());
            EXPECT_EQ(job.passes[i].length, c.block.size());
            EXPECT_EQ(job.passes[i].sha256, Sha(c.block));
        }
    }
}

// The data is "ab" six times (12 bytes). The announced size of 4 makes it three passes of "abab"
// rather than six of "ab", so pass 1 starts four bytes after the header.
TEST(JobAnalysis, AnnouncedFileSizeWinsOverAShorterRepeat) {
    // The file itself repeats "ab"; the header says one copy is four bytes long.
    const std::string header = "@PJL SET DIRECTFILESIZE=4\n@PJL ENTER LANGUAGE=TIFF\n";
    const JobAnalysis job = AnalyzeJob(Bytes(header + "abababababab" + kUel));
    EXPECT_EQ(job.copies, 3u);
    ASSERT_EQ(job.passes.size(), 3u);
    EXPECT_EQ(job.passes[1].offset, header.size() + 4);
    EXPECT_EQ(job.passes[1].sha256, Sha("abab"));
}

// A trailing partial copy gives the whole length ("abcabcab" gives 8). A hint that divides the
// length wins ("abababab" with 4), while one that does not is passed over for the shortest repeat
// (hint 3 gives 2, hint 6 or 7 on "abcabc" gives 3).
TEST(JobAnalysis, RepeatedBlockLengthFindsTheShortestWholeRepeat) {
    struct Repeat {
        std::string data;
        std::size_t hint;
        std::size_t expected;
    };
    const std::vector<Repeat> cases{
        {"abcabcabc", 0, 3}, {"abcabcab", 0, 8}, {"aaaa", 0, 1}, {"abcd", 0, 4},
        {"abababab", 4, 4},  {"abababab", 3, 2}, {"x", 0, 1},    {"abcabd", 0, 6},
        {"abcabc", 6, 3},    {"abcabc", 7, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RepeatedBlockLength(reinterpret_cast<const uint8_t*>(c.data.data()),
                                      c.data.size(), c.hint),
                  c.expected)
            << c.data << " hint " << c.hint;
}

// A thousand 'z' bytes repeat with period one, so 1000 copies are counted while the pass list
// stops at kMaxListedPasses.
TEST(JobAnalysis, ManyCopiesAreCountedButListedOnlyUpToTheLimit) {
    const JobAnalysis job = AnalyzeJob(Bytes("@PJL ENTER LANGUAGE=KRM\n" + std::string(1000, 'z')));
    EXPECT_EQ(job.copies, 1000u);
    EXPECT_EQ(job.passes.size(), kMaxListedPasses);
}

TEST(JobRecord, KeepsEveryHeaderByteAndTheEnding) {
    ReceivedJob received;
    received.printer = "p\"1";
    received.address = "127.0.0.2";
    received.peer = "127.0.0.1:4000";
    received.bytes =
        Bytes(kUel + "@PJL JOB OWNER=\"\x8A\x9F\\\"\n@PJL ENTER LANGUAGE=PDF\nx" + kUel);
    received.end = JobEnd::kPrinterReset;
    received.replyBytes = 13;
    const std::string json =
        JobRecordJson(7, "job-000007.bin", received, AnalyzeJob(received.bytes));
    for (const char* part :
         {"\"job\":7", "\"printer\":\"p\\\"1\"",
          "\"pjl\":[\"@PJL JOB OWNER=\\\"\\u008a\\u009f\\\\\\\"\"", "\"end\":\"printer-reset\"",
          "\"reply_bytes\":13", "\"closing_uel\":true", "\"uel_at_start\":true",
          "\"language\":\"PDF\""})
        EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
    // Every character of the record must be printable ASCII, so any raw byte of 0x80 or above
    // (negative as char) fails.
    for (char c : json) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c) << " in the record";
}

}  // namespace
}  // namespace pdv::sim
