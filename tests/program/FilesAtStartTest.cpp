// Start-up with files an administrator left in a state the program cannot use: each is left
// alone and a box says what is wrong with it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/headless/HeadlessBackend.h"
#include "program/CPrintApp.h"
#include "program/StartUpFixture.h"
#include "support/Installation.h"

namespace pdv {
namespace {

using test::Installation;
using test::ReadFile;

using FilesAtStart = test::StartUpFixture;

// A file with two printers that the program could not read came back as defaults without a
// printer. Now it stays byte for byte and a box says why.
TEST_F(FilesAtStart, AFileItCannotReadIsLeftAsItIsAndABoxSaysWhy) {
    const std::string twoPrinters =
        "[PDV]\nPrinterNum=number:2\n[PDV\\Printer00]\nModel Name=text:Model A\n"
        "[PDV\\Printer01]\nModel Name=text:Model B\n";
    std::string utf16 = "\xFF\xFE";
    for (char c : twoPrinters) utf16 += std::string{c, '\0'};
    struct Case {
        const char* title;
        std::string content;  // empty: a folder stands at the file's place
        const char* languageText;
        std::string expected;
    };
    const std::string tail =
        "\r\nIt is left unchanged; this run uses default settings and saves none.";
    const std::string file = install.ProfileFile();
    const Case cases[] = {
        {"a folder", "", nullptr, "The settings file " + file + " is a folder, not a file." + tail},
        {"UTF-16", utf16, nullptr,
         "The settings file " + file +
             " is not a text file in UTF-8: it holds zero bytes (another encoding such as "
             "UTF-16, or binary data)." +
             tail},
        {"binary, in the language file's words",
         std::string("\x7f"
                     "ELF\0\0\0\0",
                     8),
         "IDS_SETTINGS_NOT_TEXT=Kaputt: %s\\nNichts geschrieben.",
         "Kaputt: " + file + "\r\nNichts geschrieben."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        install.files = Installation().files;
        if (c.languageText) {
            std::string& language = install.files["English.ini"];
            language.insert(language.find("[Message]\n") + 10, std::string(c.languageText) + "\n");
        }
        std::filesystem::remove_all(install.folder / "config");
        if (c.content.empty())
            std::filesystem::create_directories(file + "/kept");
        else
            install.WriteProfile(c.content);

        CPrintApp& result = Run();
        EXPECT_EQ(result.Settings.PrinterNum, 0);
        const auto boxes = ui->TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.expected);
        EXPECT_EQ(boxes[0].caption, "Prindova Test");
        EXPECT_EQ(boxes[0].icon, MessageBoxIcon::Warning);
        if (c.content.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(file + "/kept"));
        } else {
            EXPECT_EQ(ReadFile(file), c.content);
        }
        for (const auto& entry :
             std::filesystem::directory_iterator(install.folder / "config/TestCo"))
            EXPECT_EQ(entry.path().filename(), "PDV.conf") << "a save was attempted";
    }
}

// The first start used to rewrite the whole file: comments, the order of lines, lines it could
// not read and a value before any section were gone. Now it only adds the defaults it fills.
TEST_F(FilesAtStart, TheFirstStartKeepsEveryLineAsWritten) {
    const std::string written =
        "# Pre-seeded by the administrator, 2nd floor.\n"
        "Note=text:before any section\n"
        "\n"
        "[PDV\\Printer00]\n"
        "; the copier by the door\n"
        "Model Name=text:Model A\n"
        "KindPort=number:0\n"
        "IP address=text:192.0.2.15\n"
        "OutPut=text:TRUE\n"
        "\n"
        "[PDV]\n"
        "BadLine=number:abc\n"
        "Big=number:4294967296\n"
        "ShowDialog = text:FALSE\n"
        "PrinterNum=number:1\n"
        "Paper Size=text:A4\n";
    install.WriteProfile(written);
    CPrintApp& result = Run();
    ASSERT_EQ(result.Settings.PrinterNum, 1);
    EXPECT_EQ(result.Settings.Printers[0].ModelName, "Model A");
    EXPECT_TRUE(ui->TakeBoxes().empty());
    EXPECT_EQ(ReadFile(install.ProfileFile()),
              written + "Paper Source=text:Auto Select\nMedia Type=text:Printer Default\n");

    // A second start has nothing to add and leaves the file alone.
    Run();
    EXPECT_EQ(ReadFile(install.ProfileFile()),
              written + "Paper Source=text:Auto Select\nMedia Type=text:Printer Default\n");
}

// A model file replaced by binary data (or by another INI file) names no model: its printers
// used to vanish from the list, and the run said only that no printer was configured.
TEST_F(FilesAtStart, AModelFileThatNamesNoModelIsSaidToBeDamaged) {
    struct Case {
        const char* title;
        std::string content;
    };
    const Case cases[] = {
        {"binary data", std::string("\x7f"
                                    "ELF\2\1\1\0\0\0\0\0[Main]\0Machine\0\xff\xfe",
                                    25)},
        {"the language file in its place", Installation().files["English.ini"]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        install.files = Installation().files;
        install.files["ModelB.ini"] = c.content;
        install.WriteProfile(
            "[PDV]\nPrinterNum=number:1\n[PDV\\Printer00]\nModel Name=text:Model B\n");
        CPrintApp& result = Run();
        EXPECT_EQ(result.ExitCode(), 1);
        const auto boxes = ui->TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "The model file " + (install.folder / "install/ModelB.ini") +
                                     " names no printer model (no Machine under [Main]): it is "
                                     "damaged or not a model file.\r\nThe application will now "
                                     "close.\r\nPerform installation again.");
        EXPECT_EQ(boxes[0].caption, "Prindova Test");
        EXPECT_EQ(boxes[0].icon, MessageBoxIcon::Error);
    }
}

}  // namespace
}  // namespace pdv
