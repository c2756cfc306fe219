// The GNOME file manager's library, loaded through its own entry points by a stand-in for the
// file manager (probe/nautilus-probe.cpp), one process per case as the file manager loads it
// once: what it offers for a selection, what it starts, and that a broken installation leaves
// it without any entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "shellext/MenuFixture.h"
#include "support/Watchdog.h"

namespace pdv {
namespace {

using test::MenuInstallation;
namespace fs = std::filesystem;

// The line the probe prints for the library's single entry, in its item<TAB>name<TAB>label<TAB>tip
// form. Every case that expects an entry expects exactly this text, with the label and tip read
// from the installation.
constexpr const char* kItem =
    "item\tTestMenu\tPrindova Test\tPrints the selected files directly.\n";

std::string Uri(const std::string& path) {
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            // Four bytes hold '%', two hex digits and the terminator. A space, byte 0x20, gives
            // "%20".
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri;
}

// Each test gets a fresh installation and a 120-second watchdog, so no test sees files another
// test wrote.
class NautilusModuleTest : public ::testing::Test {
  protected:
    // The library as the installation holds it, beside its setup file.
    std::string Install() {
        const std::string folder = install.Write();
        // The library is copied into the folder Write returns, so it sits in the same folder as
        // the installation's files.
        const std::string library = folder + "/PdvCMenu.so";
        fs::copy_file(PDV_MENU_LIBRARY, library, fs::copy_options::overwrite_existing);
        return library;
    }
    test::ProgramResult Probe(const std::string& library, const std::vector<std::string>& uris,
                              bool activate = false) {
        // The probe looks for --activate only straight after the library, so the flag must come
        // before the URIs.
        std::vector<std::string> args{PDV_NAUTILUS_PROBE, library};
        if (activate) args.push_back("--activate");
        args.insert(args.end(), uris.begin(), uris.end());
        return test::RunProgram(args);
    }

    // Record() later returns what the started program was given, which the start test compares
    // with the selection.
    MenuInstallation install;
    test::Watchdog watchdog{std::chrono::seconds(120)};
};

TEST_F(NautilusModuleTest, OffersOneEntryWithItsTextsOnlyForSupportedSelections) {
    const std::string library = Install();
    // Nine unsupported .doc files plus one upper-case .TIF make ten. Adding one more .doc makes
    // eleven and loses the entry, so the selection size matters and not only whether a supported
    // file is present.
    std::vector<std::string> ten(9, Uri("/d/x.doc"));
    ten.push_back(Uri("/d/scan.TIF"));
    std::vector<std::string> eleven = ten;
    eleven.push_back(Uri("/d/y.doc"));
    const struct {
        const char* title;
        std::vector<std::string> uris;
        std::string expected;
    } cases[] = {
        {"mixed selection",
         {Uri("/d/a b.pdf"), Uri("/d/b.doc")},
         std::string("types 1\nitems 1\n") + kItem},
        {"upper case", {Uri("/d/REPORT.PDF")}, std::string("types 1\nitems 1\n") + kItem},
        {"unsupported only", {Uri("/d/b.doc"), Uri("/d/c")}, "types 1\nitems 0\n"},
        {"ten with one supported", ten, std::string("types 1\nitems 1\n") + kItem},
        {"eleven with one supported", eleven, "types 1\nitems 0\n"},
        {"a supported file elsewhere than here", {"sftp://host/d/a.pdf"}, "types 1\nitems 0\n"},
        {"nothing selected", {}, "types 1\nitems 0\n"},
    };
    // Each case is its own probe process, because the library is loaded once per process as the
    // file manager loads it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const test::ProgramResult ran = Probe(library, c.uris);
        EXPECT_EQ(ran.ExitCode, 0);
        EXPECT_EQ(ran.Output, c.expected);
    }
}

TEST_F(NautilusModuleTest, StartsTheProgramWithExactlyTheSelectedLocalFilesInOrder) {
    const std::string library = Install();
    // The names hold a space, double and single quotes, $ and %, which must reach the program
    // unchanged, with no shell expansion in between.
    const std::vector<std::string> files{"/d/a b.pdf", "/d/\"odd\" $x%y 'z'.doc", "/d/c.jpg"};
    std::vector<std::string> uris;
    for (const std::string& f : files) uris.push_back(Uri(f));
    // Only local files count and go.
    uris.insert(uris.begin() + 1, "sftp://host/d/remote.pdf");
    const test::ProgramResult ran = Probe(library, uris, true);
    // The expected text has no "SIGCHLD ignored" line and ends in "reaped". So the library reaps
    // what it started within the probe's ten seconds without making the process ignore its
    // children.
    EXPECT_EQ(ran.Output, std::string("types 1\nitems 1\n") + kItem + "reaped\n");
    EXPECT_EQ(test::RecordedArguments(install.Record()), files);
}

// The link sits in a separate extensions folder. The expected entry shows that the library finds
// its installation from the link's target, not from the folder holding the link.
TEST_F(NautilusModuleTest, FindsItsInstallationThroughALinkAsTheFileManagerLoadsIt) {
    const std::string library = Install();
    const std::string link = install.root / "extensions/TestMenu.so";
    fs::create_directories(install.root / "extensions");
    fs::create_symlink(library, link);
    EXPECT_EQ(Probe(link, {Uri("/d/a.pdf")}).Output, std::string("types 1\nitems 1\n") + kItem);
}

TEST_F(NautilusModuleTest, ABrokenInstallationLeavesItWithoutAnyEntry) {
    const struct {
        const char* title;
        const char* file;
        const char* content;  // nullptr: removed
    } cases[] = {
        {"no setup file", "PDV.ini", nullptr},
        {"no language file", "English.ini", nullptr},
        {"no IDS_APP_TITLE", "English.ini", "[Message]\nIDS_CONTEXTMENU=Prints.\n"},
        {"no IDS_CONTEXTMENU", "English.ini", "[Message]\nIDS_APP_TITLE=Prindova\n"},
        {"setup file of binary data", "PDV.ini", "\x7f\x45LF\x02\x01\x01\0\0\0\xff\xfe[\n=\n"},
        {"no program", "PDV", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh installation per case breaks exactly one thing. The "PDV" case drops the program
        // itself rather than a file.
        MenuInstallation broken;
        if (std::string(c.file) == "PDV")
            broken.withProgram = false;
        else if (c.content)
            broken.files[c.file] = c.content;
        else
            broken.files.erase(c.file);
        const std::string library = broken.Write() + "/PdvCMenu.so";
        // No overwrite option is needed, since each case writes a new folder.
        fs::copy_file(PDV_MENU_LIBRARY, library);
        const test::ProgramResult ran = Probe(library, {Uri("/d/a.pdf")});
        EXPECT_EQ(ran.ExitCode, 0);
        // With zero types the probe's provider loop never runs, so no "items" line follows. The
        // probe still exits with 0.
        EXPECT_EQ(ran.Output, "types 0\n");
    }
}

}  // namespace
}  // namespace pdv
