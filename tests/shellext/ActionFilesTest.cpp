#include "shellext/ActionFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "shellext/FileMenuSetup.h"
#include "shellext/MenuFixture.h"
#include "support/Watchdog.h"

namespace pdv {
namespace {

using test::MenuInstallation;

// The value of a key of a desktop-entry-like text, escapes of the format undone.
std::string DesktopValue(const std::string& text, const std::string& key) {
    // Searching for "\n" + key + "=" matches only at the start of a line, so a key on the very
    // first line of the text is not found. For "Name" found at 10, begin is 10 + 4 + 2 = 16, just
    // past the '='.
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    const size_t begin = at + key.size() + 2;
    // On the last line there is no newline, so find returns npos and substr takes the rest of the
    // text.
    const std::string raw = text.substr(begin, text.find('\n', begin) - begin);
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
        // A backslash at the very end of the value is kept as it is.
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            value += raw[i];
            continue;
        }
        const char c = raw[++i];
        // Only \s, \n, \t and \r are mapped. Any other escaped character, a backslash included,
        // stands for itself.
        value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return value;
}

// An Exec line split into arguments as the desktop entry format has it, with %F given
// the files (each an argument) and %% made a '%'.
std::vector<std::string> ExpandExec(const std::string& exec,
                                    const std::vector<std::string>& files) {
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false, quoted = false;
    // Inside quotes, a backslash takes the next character literally. An opening quote also marks
    // an argument as begun, so "" gives an empty argument. Runs of spaces give no empty arguments.
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size()) {
                arg += exec[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                arg += c;
            }
        } else if (c == '"') {
            quoted = inArg = true;
        } else if (c == ' ') {
            if (inArg) args.push_back(arg);
            arg.clear();
            inArg = false;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg) args.push_back(arg);
    std::vector<std::string> expanded;
    for (const std::string& a : args) {
        // Only an argument that is exactly %F expands, into one argument per file, even when a
        // file name contains spaces or "%F" itself.
        if (a == "%F") {
            expanded.insert(expanded.end(), files.begin(), files.end());
            continue;
        }
        std::string plain;
        for (size_t i = 0; i < a.size(); ++i) {
            plain += a[i];
            // For "%%", the first '%' is kept and the second is skipped; any other '%' is kept as
            // written.
            if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '%') ++i;
        }
        expanded.push_back(plain);
    }
    return expanded;
}

std::string XmlElement(const std::string& text, const std::string& name) {
    const size_t begin = text.find("<" + name + ">");
    const size_t end = text.find("</" + name + ">");
    if (begin == std::string::npos || end == std::string::npos) return {};
    std::string value = text.substr(begin + name.size() + 2, end - begin - name.size() - 2);
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
    // &amp; is undone last, so "&amp;lt;" becomes "&lt;" and not "<". After each replacement, the
    // search goes on past the inserted text.
    for (const auto& [entity, plain] : entities)
        for (size_t at = value.find(entity); at != std::string::npos; at = value.find(entity, at))
            value.replace(at, std::strlen(entity), plain), at += std::strlen(plain);
    return value;
}

TEST(ActionFilesTest, MapsExtensionsToTheDesktopsMimeTypes) {
    // For this input, the result comes out in alphabetical order with one entry per type, even
    // though TIF/TIFF and JPG/JPEG are both given.
    EXPECT_EQ(MimeTypesOf({"PDF", "TIF", "TIFF", "JPG", "JPEG", "PCL", "PS"}),
              (std::vector<std::string>{"application/pdf", "application/postscript",
                                        "application/vnd.hp-pcl", "image/jpeg", "image/tiff"}));
    // Printer-language files of no registered type are what the desktop calls unknown data.
    EXPECT_EQ(MimeTypesOf({"PRN", "PJL"}), (std::vector<std::string>{"application/octet-stream"}));
    EXPECT_TRUE(MimeTypesOf({}).empty());
}

TEST(ActionFilesTest, QuotesExecArgumentsAsTheDesktopEntryFormatAsks) {
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"/opt/prindova/PDV", "/opt/prindova/PDV"},
        {"/opt/my prindova/PDV", "\"/opt/my prindova/PDV\""},
        {"/opt/$x`y`\\\"/PDV", "\"/opt/\\$x\\`y\\`\\\\\\\"/PDV\""},
        {"/opt/it's/PDV", "\"/opt/it's/PDV\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(QuoteExecArgument(c.argument), c.quoted);
        EXPECT_EQ(ExpandExec(QuoteExecArgument(c.argument), {}),
                  std::vector<std::string>{c.argument});
    }
}

class GeneratedActionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setup = LoadFileMenuSetup(install.Write());
        ASSERT_EQ(setup.Enabled, 1);
    }
    // Runs what an Exec line starts with the files, waits for the stand-in's record.
    std::optional<std::vector<std::string>> Run(const std::string& exec,
                                                const std::vector<std::string>& files) {
        const std::vector<std::string> args = ExpandExec(exec, files);
        EXPECT_EQ(args.at(0), install.Folder() + "/PDV");
        // The old record is removed, so a run that records nothing cannot pass with the record of
        // an earlier run.
        std::filesystem::remove(install.Record());
        EXPECT_EQ(test::RunProgram(args).ExitCode, 0);
        return test::RecordedArguments(install.Record());
    }

    // The desktop's own check of a desktop entry finds nothing to say.
    static void ExpectValidDesktopFile(const std::string& file) {
        const test::ProgramResult validated =
            test::RunProgram({"/usr/bin/desktop-file-validate", file});
        EXPECT_EQ(validated.ExitCode, 0) << validated.Output;
        EXPECT_EQ(validated.Output, "");
    }

    MenuInstallation install;
    FileMenuSetup setup;
    test::Watchdog watchdog{std::chrono::seconds(60)};
    // The names hold a space, quotes, "$" and a literal "%F". Only a whole %F argument may expand,
    // and the quoting must survive the shell-free split.
    const std::vector<std::string> files{"/d/a b.pdf", "/d/\"odd\" $name%F.doc", "/d/c.TIF"};
};

TEST_F(GeneratedActionTest, DolphinServiceMenuIsAValidDesktopFileStartingTheProgram) {
    const std::string text = DolphinServiceMenu(setup);
    const std::string file = install.root.Write("TestMenu.desktop", text);
    if (!std::filesystem::exists("/usr/bin/desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    ExpectValidDesktopFile(file);
    // The service menu also offers octet-stream, the unknown type, which the launcher below leaves
    // out.
    EXPECT_EQ(DesktopValue(text, "MimeType"),
              "application/octet-stream;application/pdf;image/jpeg;image/tiff;");
    EXPECT_EQ(DesktopValue(text, "Name"), "Prindova Test");
    EXPECT_EQ(Run(DesktopValue(text, "Exec"), files), files);
    // The action the file manager shows starts the same.
    const std::string action = text.substr(text.find("[Desktop Action TestMenu]"));
    EXPECT_EQ(DesktopValue(action, "Name"), "Prindova Test");
    EXPECT_EQ(Run(DesktopValue(action, "Exec"), files), files);
}

TEST_F(GeneratedActionTest, LauncherIsAValidDesktopFileForTheKnownTypesOnly) {
    const std::string program = install.Folder() + "/PDV";
    const std::string text = LauncherEntry(setup, program);
    const std::string file = install.root.Write("prindova.desktop", text);
    if (!std::filesystem::exists("/usr/bin/desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    ExpectValidDesktopFile(file);
    // Files of unknown type are not offered to it.
    EXPECT_EQ(DesktopValue(text, "MimeType"), "application/pdf;image/jpeg;image/tiff;");
    EXPECT_EQ(DesktopValue(text, "Name"), "Prindova Test");
    EXPECT_EQ(DesktopValue(text, "Icon"), "prindova");
    EXPECT_EQ(Run(DesktopValue(text, "Exec"), files), files);
}

TEST_F(GeneratedActionTest, NemoActionOffersTheExtensionsAndStartsTheProgram) {
    const std::string text = NemoAction(setup);
    EXPECT_EQ(text.rfind("[Nemo Action]\n", 0), 0u);
    // Nemo gets the extensions in lower case only, while the Thunar patterns below list both
    // cases.
    EXPECT_EQ(DesktopValue(text, "Extensions"), "dmy;jpg;pdf;prn;tif;tiff;");
    EXPECT_EQ(DesktopValue(text, "Name"), "Prindova Test");
    EXPECT_EQ(DesktopValue(text, "Comment"), "Prints the selected files directly.");
    EXPECT_EQ(DesktopValue(text, "Selection"), "notnone");
    EXPECT_EQ(Run(DesktopValue(text, "Exec"), files), files);
}

TEST_F(GeneratedActionTest, ThunarActionIsOneActionElementStartingTheProgram) {
    const std::string text = ThunarAction(setup);
    EXPECT_EQ(XmlElement(text, "unique-id"), "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
    EXPECT_EQ(XmlElement(text, "name"), "Prindova Test");
    EXPECT_EQ(XmlElement(text, "patterns"),
              "*.dmy;*.DMY;*.jpg;*.JPG;*.pdf;*.PDF;*.prn;*.PRN;*.tif;*.TIF;*.tiff;*.TIFF");
    EXPECT_EQ(Run(XmlElement(text, "command"), files), files);
    // Well-formed as the file it goes into.
    if (!std::filesystem::exists("/usr/bin/xmllint"))
        GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";
    const std::string file =
        install.root.Write("uca.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" +
                                          text + "</actions>\n");
    EXPECT_EQ(test::RunProgram({"/usr/bin/xmllint", "--noout", file}).ExitCode, 0);
}

TEST_F(GeneratedActionTest, TextsOfTheLanguageFileStayOneLineAndEscaped) {
    // The title holds <, &, backslashes, quotes and a \n escape. The expected names show the \n
    // coming out as spaces, so each value stays on one line, while the XML form undoes its
    // entities back to the same text.
    install.files["English.ini"] =
        "[Message]\nIDS_APP_TITLE=Print <&> \\\\ \"now\"\\nplease\nIDS_CONTEXTMENU=Help\n";
    setup = LoadFileMenuSetup(install.Write());
    ASSERT_EQ(setup.Enabled, 1);
    for (const std::string& text : {DolphinServiceMenu(setup), NemoAction(setup)})
        EXPECT_EQ(DesktopValue(text, "Name"), "Print <&> \\\\ \"now\"  please");
    EXPECT_EQ(XmlElement(ThunarAction(setup), "name"), "Print <&> \\\\ \"now\"  please");
}

}  // namespace
}  // namespace pdv
