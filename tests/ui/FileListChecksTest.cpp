// What the file list takes of a batch of names, and what it tells about the rest.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/FileTypeRules.h"
#include "support/TempDir.h"
#include "ui/FileListChecks.h"

namespace pdv::test {
namespace {

// The profile accepts only PDF and TIFF, and listed starts out holding one real file, so every
// case checks its name against a list of one.
class FileListChecksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        profile.FileTypes = {FullRule("PDF", {"pdf"}, "PDF", {}, 0, kTypePdf),
                             FullRule("TIFF", {"tif", "tiff"}, "TIFF", {}, 0, kTypeTif)};
        listed.Count = 1;
        // This path on disk is what a later name must equal to be reported under sameFile.
        listed.Files[0] = dir.Write("listed.pdf", "x");
    }
    TempDir dir;
    ModelProfile profile;
    FileList listed{};
};

TEST_F(FileListChecksTest, EachNameIsTakenOrNotedOnItsList) {
    const std::string pdf = dir.Write("a.pdf", "x");
    const std::string capitals = dir.Write("B.PDF", "x");
    const std::string tiff = dir.Write("c.tiff", "x");
    const std::string text = dir.Write("notes.txt", "x");
    const std::string noExtension = dir.Write("README", "x");
    // A folder whose name ends in .pdf, so that only its being a folder can cause its refusal.
    std::filesystem::create_directory(dir / "folder.pdf");
    const std::string linkToPdf = dir / "shortcut";
    // The links check that the link's target, not the link, decides the type and is what gets
    // taken.
    std::filesystem::create_symlink(pdf, linkToPdf);
    const std::string linkToText = dir / "looks.pdf";
    std::filesystem::create_symlink(text, linkToText);
    const std::string otherCase = dir.Write("Listed.pdf", "x");
    // The full path comes to exactly 260 characters: the folder path, 1 slash, 260 minus the
    // folder length minus 5 letters, and 4 for ".pdf".
    const std::string longName = dir / (std::string(260 - dir.path().size() - 5, 'n') + ".pdf");
    ASSERT_EQ(longName.size(), 260u);

    struct Case {
        const char* title;
        std::string name;
        // Each expected report starts with \r\n. Refused and duplicate names show as ".../" plus
        // the last part of the path, while a name that is too long is shown whole.
        std::string taken;  // empty: not taken
        std::string notSupported, sameFile, tooLong;
    };
    const Case cases[] = {
        {"a supported file", pdf, pdf, "", "", ""},
        {"capitals in the extension", capitals, capitals, "", "", ""},
        {"one of several extensions", tiff, tiff, "", "", ""},
        {"another type", text, "", "\r\n.../notes.txt", "", ""},
        {"no extension", noExtension, "", "\r\n.../README", "", ""},
        {"a folder with a supported extension", dir / "folder.pdf", "", "\r\n.../folder.pdf", "",
         ""},
        {"a file that is not there", dir / "gone.pdf", "", "\r\n.../gone.pdf", "", ""},
        {"a name that is no local path", "https://example.com/x.pdf", "", "\r\n.../x.pdf", "", ""},
        {"a relative name", "a.pdf", "", "\r\n.../a.pdf", "", ""},
        {"a link to a supported file: its target", linkToPdf, pdf, "", "", ""},
        {"a link to another type: its target refused", linkToText, "", "\r\n.../notes.txt", "", ""},
        {"a file listed already: taken and noted", listed.Files[0].c_str(), listed.Files[0].c_str(),
         "", "\r\n.../listed.pdf", ""},
        {"the same path in other letters is another file", otherCase, otherCase, "", "", ""},
        {"260 characters", longName, "", "", "", "\r\n" + longName},
        {"259 characters are not too long", longName.substr(1), "",
         "\r\n.../" + longName.substr(dir.path().size() + 1), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // true turns the ten-file limit on; with one listed file and one name it never trips, so
        // overLimit stays false in every case.
        const FileBatch batch = CheckNames({c.name}, listed, &profile, true);
        EXPECT_EQ(batch.taken,
                  c.taken.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.taken});
        EXPECT_EQ(batch.notSupported, c.notSupported);
        EXPECT_EQ(batch.sameFile, c.sameFile);
        EXPECT_EQ(batch.tooLong, c.tooLong);
        EXPECT_FALSE(batch.overLimit);
    }
}

// With no profile there are no types to match, so even a real PDF lands in notSupported.
TEST_F(FileListChecksTest, WithoutAProfileNothingIsTaken) {
    const FileBatch batch = CheckNames({dir.Write("a.pdf", "x")}, listed, nullptr, false);
    EXPECT_TRUE(batch.taken.empty());
    EXPECT_EQ(batch.notSupported, "\r\n.../a.pdf");
}

// Both copies of a.pdf and the listed file are all taken, three names in all. Only the name
// already on the list before the batch is reported as the same file.
TEST_F(FileListChecksTest, ABatchIsComparedWithTheListBeforeItNotWithItself) {
    const std::string pdf = dir.Write("a.pdf", "x");
    const FileBatch batch =
        CheckNames({pdf, pdf, listed.Files[0].c_str()}, listed, &profile, false);
    EXPECT_EQ(batch.taken.size(), 3u);
    EXPECT_EQ(batch.sameFile, "\r\n.../listed.pdf");
}

TEST_F(FileListChecksTest, TheLimitVoidsTheBatchWhenASupportedNameFindsTenListed) {
    const std::string pdf = dir.Write("a.pdf", "x");
    const std::string text = dir.Write("a.txt", "x");
    struct Case {
        const char* title;
        int listedBefore;
        std::vector<std::string> names;
        bool limit;
        bool overLimit;
        std::size_t taken;
    };
    // With 9 listed, text and pdf give 1 taken: the text is refused and the pdf is the tenth file.
    // Two pdfs would make 11, which sets overLimit. With 10 listed, a refused name alone does not
    // trip the limit. With the limit off, both pdfs pass.
    const Case cases[] = {
        {"the tenth file fits", 9, {text, pdf}, true, false, 1},
        {"the eleventh does not", 9, {pdf, pdf}, true, true, 1},
        {"a refused name does not count", 10, {text}, true, false, 0},
        {"without the limit every name passes", 9, {pdf, pdf}, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FileList some{};
        // Only the count of these entries matters; none of them matches a name in the batch.
        for (int i = 0; i < c.listedBefore; ++i) some.Files[some.Count++] = "/x.pdf";
        const FileBatch batch = CheckNames(c.names, some, &profile, c.limit);
        EXPECT_EQ(batch.overLimit, c.overLimit);
        EXPECT_EQ(batch.taken.size(), c.taken);
    }
}

}  // namespace
}  // namespace pdv::test
