// The file printed is the file the user chose: a command-line file is opened once at start-up,
// and every printer's copy comes from that descriptor, whatever is renamed or linked in its
// place afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/CommandLineFiles.h"
#include "delivery/CSendFile.h"
#include "platform/sys/DocumentFiles.h"
#include "support/TempDir.h"
#include "support/TiffImages.h"

namespace pdv {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

struct SwapCase {
    const char* title;
    bool viaLink;  // the command line names a link to the chosen file
    // Changes the folder after start-up; chosen is the path the file list holds.
    std::function<void(const test::TempDir&, const std::string& chosen)> swap;
};

TEST(CommandLineFiles, EveryPrinterGetsTheFileChosenAtStartUp) {
    const SwapCase cases[] = {
        {"another file renamed over it", false,
         [](const test::TempDir& dir, const std::string& chosen) {
             test::WriteWholeFile(dir / "other.pdf", Bytes("%PDF other"));
             fs::rename(dir / "other.pdf", chosen);
         }},
        {"a link to another file put in its place", false,
         [](const test::TempDir& dir, const std::string& chosen) {
             test::WriteWholeFile(dir / "secret.pdf", Bytes("%PDF secret"));
             fs::remove(chosen);
             fs::create_symlink(dir / "secret.pdf", chosen);
         }},
        {"the link's target replaced by a link", true,
         [](const test::TempDir& dir, const std::string& chosen) {
             test::WriteWholeFile(dir / "secret.pdf", Bytes("%PDF secret"));
             fs::remove(chosen);
             fs::create_symlink(dir / "secret.pdf", chosen);
         }},
        {"the link pointed elsewhere", true,
         [](const test::TempDir& dir, const std::string&) {
             test::WriteWholeFile(dir / "secret.pdf", Bytes("%PDF secret"));
             fs::remove(dir / "link.pdf");
             fs::create_symlink(dir / "secret.pdf", dir / "link.pdf");
         }},
        {"the file removed", false,
         [](const test::TempDir&, const std::string& chosen) { fs::remove(chosen); }},
    };
    FileTypeRule pdf{};
    pdf.ExtCount = 1;
    pdf.Extensions[0] = "pdf";
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.title);
        UnpinDocuments();
        const test::TempDir dir;
        const std::string chosen = fs::canonical(dir.path()) / "chosen.pdf";
        test::WriteWholeFile(chosen, Bytes("%PDF chosen"));
        if (c.viaLink) fs::create_symlink(chosen, dir / "link.pdf");
        FileList files{};
        ReadCommandLineFiles({c.viaLink ? dir / "link.pdf" : chosen}, {pdf}, FileCheckTexts{},
                             "Test", files);
        ASSERT_EQ(files.Count, 1);
        EXPECT_EQ(files.Files[0].view(), chosen);
        c.swap(dir, chosen);
        for (int printer = 0; printer < 2; ++printer) {
            CSendFile file;
            ASSERT_EQ(file.Open(files.Files[0].c_str()), 1) << "printer " << printer;
            EXPECT_EQ(test::ReadAll(file), Bytes("%PDF chosen")) << "printer " << printer;
        }
    }
    UnpinDocuments();
}

// A file that is not there when chosen stays refused, even when one appears later.
TEST(CommandLineFiles, AFileMissingAtStartUpStaysUnopened) {
    UnpinDocuments();
    const test::TempDir dir;
    const std::string path = dir / "late.pdf";
    FileTypeRule pdf{};
    pdf.ExtCount = 1;
    pdf.Extensions[0] = "pdf";
    FileList files{};
    ReadCommandLineFiles({path}, {pdf}, FileCheckTexts{}, "Test", files);
    ASSERT_EQ(files.Count, 1);
    test::WriteWholeFile(path, Bytes("%PDF late"));
    CSendFile file;
    EXPECT_EQ(file.Open(path.c_str()), 0);
    UnpinDocuments();
}

}  // namespace
}  // namespace pdv
