// Runs of one printer that meet no fault in the printer: every file gets exactly one result, in
// list order, and the printer receives exactly the jobs those results claim.

#include <algorithm>
#include <fstream>
#include <iterator>

#include "delivery/EngineFixture.h"

namespace pdv::test {
namespace {

struct RunCase {
    const char* title;
    std::vector<std::pair<std::string, std::string>> files;  // name, content ("" = missing)
    PrinterCaps caps;
    const char* modelName;
    std::vector<uint16_t> codes;
};

class EngineRun : public EngineFixture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(EngineRun, OneResultPerFileAndOnlySentFilesArrive) {
    const RunCase& c = GetParam();
    printer = std::make_shared<FakePrinter>(c.caps);
    target.ModelName = c.modelName;
    for (const auto& [name, content] : c.files) {
        if (content.empty())
            files.Files[files.Count++] = folder / name;
        else
            AddFile(name, content);
    }
    Start();
    ExpectRunEnds();

    EXPECT_EQ(Codes(), c.codes);
    const RunLog log = observer.Log();
    for (std::size_t i = 0; i < log.results.size() && i < c.files.size(); ++i) {
        EXPECT_EQ(log.results[i].Path.view(), files.Files[i].view());
        EXPECT_EQ(log.results[i].Address.view(), "127.0.0.9");
        EXPECT_EQ(log.results[i].Location.view(), "Hall");
    }
    // Every file reported as sent arrived whole, once; no other job carries data.
    const auto jobs = printer->State().jobs;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        std::vector<ReceivedJob> carrying;
        std::copy_if(jobs.begin(), jobs.end(), std::back_inserter(carrying),
                     [&](const ReceivedJob& job) {
                         return job.fileIndex == static_cast<int>(i) && !job.bytes.empty();
                     });
        if (c.codes[i] == kResultSent) {
            ASSERT_EQ(carrying.size(), 1u) << "file " << i;
            const bool language = c.files[i].first.ends_with(".prn");
            ExpectWholeJob(carrying[0], c.files[i].second, language ? kTypeKrm : kTypePdf);
        } else {
            EXPECT_TRUE(carrying.empty()) << "refused file " << i << " reached the printer";
        }
    }
    // The progress window heard of the end of the printer's run and ended.
    ASSERT_FALSE(log.progress.empty());
    EXPECT_EQ(log.progress.back().msg, WM_PROGRESS_DONE);
    EXPECT_EQ(log.progressWindowsEnded, 1);
}

const std::string kBig = PdfContent(30000);
const std::string kSmall = PdfContent(100);

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineRun,
    ::testing::Values(RunCase{"SecondRefused",
                              {{"a.pdf", kBig}, {"b.txt", "plain text"}, {"c.pdf", kSmall}},
                              CapPdfInterpreter,
                              "Model B",
                              {kResultSent, kResultNotSupported, kResultSent}},
                      RunCase{"OneByteFile",
                              {{"one.pdf", "%"}, {"c.pdf", kSmall}},
                              CapPdfInterpreter,
                              "Model B",
                              {kResultOpenError, kResultSent}},
                      RunCase{"MissingFile",
                              {{"c.pdf", kSmall}, {"gone.pdf", ""}},
                              CapPdfInterpreter,
                              "Model B",
                              {kResultSent, kResultOpenError}},
                      RunCase{"PdfWithoutInterpreter",
                              {{"a.pdf", kSmall}, {"b.prn", ") HP-PCL XL;2;0 data"}},
                              0,
                              "Model B",
                              {kResultNotSupported, kResultSent}},
                      RunCase{"NoModelProfile",
                              {{"a.pdf", kSmall}, {"b.pdf", kSmall}},
                              CapPdfInterpreter,
                              "Model Z",
                              {kResultNotSupported, kResultNotSupported}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(EngineFixture, ProgressCountsEveryPieceUpToTheFileSize) {
    const std::string content = PdfContent(20000);
    AddFile("a.pdf", content);
    Start();
    ExpectRunEnds();
    const RunLog log = observer.Log();
    std::vector<LParam> sent;
    for (const ProgressEvent& event : log.progress) {
        if (event.msg != WM_PROGRESS_SENT) continue;
        EXPECT_EQ(event.wparam, content.size());
        sent.push_back(event.lparam);
    }
    // Pieces of at most 8192 bytes, each reported; the trailer reports the whole file again.
    const std::vector<LParam> expected = {8192, 16384, 20000, 20000};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(log.progress.front().msg, WM_PROGRESS_FILE);
    EXPECT_EQ(log.progress.front().path, files.Files[0].view());
}

// Only a file the rules take as TIFF is looked into as one: the same Group 4 and JPEG file goes
// page by page as scan.tif, and named photo.jpg it is refused by its first bytes, unread.
TEST_F(EngineFixture, OnlyAFileTakenAsTiffIsSplit) {
    std::ifstream in(PDV_SOURCE_DIR "/samples/sample-mixed.tif", std::ios::binary);
    const std::string tiff{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(tiff.size(), 256u);
    models[0].FileTypes.push_back(Rule("tif", "II*", "TIFF", kTypeTif));
    models[0].FileTypes.push_back(Rule("jpg", "\xFF\xD8", "JPEG", kTypeJpg));
    AddFile("scan.tif", tiff);
    AddFile("photo.jpg", tiff);
    Start();
    ExpectRunEnds();
    EXPECT_EQ(Codes(), (std::vector<uint16_t>{kResultSent, kResultNotSupported}));
    std::vector<int> jobsPerFile(2, 0);
    for (const ReceivedJob& job : printer->State().jobs)
        if (!job.bytes.empty() && job.fileIndex >= 0 && job.fileIndex < 2)
            ++jobsPerFile[static_cast<size_t>(job.fileIndex)];
    EXPECT_EQ(jobsPerFile, (std::vector<int>{2, 0})) << "one job per page, none for the refused";
}

TEST_F(EngineFixture, EmptyFileListEndsAtOnceWithoutResults) {
    Start();
    ExpectRunEnds();
    EXPECT_TRUE(Codes().empty());
    EXPECT_TRUE(printer->State().jobs.empty());
}

}  // namespace
}  // namespace pdv::test
