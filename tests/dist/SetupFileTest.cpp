/*
 * Checks the shipped setup and language files as the program reads them. Main values must lie in
 * their accepted ranges. The listed model files must match the folder. Every message key the
 * program uses must be present and shorter than 256 bytes. Format texts must carry exactly the
 * conversions their callers fill. The department-code rules and the help page are checked too.
 * KeysTheProgramReads merges a fixed list with every quoted IDS_ literal found by scanning the
 * program's sources.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "CompositeValue.h"
#include "ShippedInstallation.h"
#include "app/IniFile.h"
#include "app/MessageTable.h"
#include "app/SetupRecord.h"

namespace pdv::test {
namespace {

class SetupFileTest : public ::testing::Test {
  protected:
    // Opens the setup file with Main as the section used when a call names none.
    IniFile SetupIni() { return IniFile(DistFile(kSetupIni), "Main"); }
};

TEST_F(SetupFileTest, MainValuesAreUsableAsShipped) {
    IniFile setup = SetupIni();
    ASSERT_TRUE(setup.IsPresent());
    std::string mutex, company, language;
    ASSERT_TRUE(setup.GetString(mutex, 256, "MutexName", "Main"));
    // The lock name becomes a file name in the runtime folder.
    EXPECT_TRUE(std::all_of(mutex.begin(), mutex.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    })) << mutex;
    ASSERT_TRUE(setup.GetString(company, 256, "Company"));
    EXPECT_EQ(company, "Prindova");
    // Values outside these ranges are replaced at start-up, so a shipped value outside them
    // would never take effect.
    EXPECT_GE(setup.GetInt("RetryTime"), 1);
    EXPECT_LE(setup.GetInt("RetryTime"), 1000);
    EXPECT_GE(setup.GetInt("AutoCloseTime"), 0);
    EXPECT_LE(setup.GetInt("AutoCloseTime"), 100000);
    std::string pause;
    ASSERT_TRUE(setup.GetString(pause, 256, "SendPause"));
    // SendPause is read as text and must parse through PlainInteger to a value of zero or more.
    EXPECT_TRUE(PlainInteger(pause).has_value() && *PlainInteger(pause) >= 0) << pause;
    ASSERT_TRUE(setup.GetString(language, 260, "Language"));
    EXPECT_EQ(language, kLanguageFile);
    EXPECT_TRUE(IniFileIsPresent(DistFile(language)));
    std::string regName, guid;
    EXPECT_TRUE(setup.GetString(regName, 256, "REG_NAME"));
    ASSERT_TRUE(setup.GetString(guid, 128, "GUID"));
    // Braces around upper-case hex groups of 8, 4, 4, 4 and 12 digits.
    EXPECT_TRUE(FitsShape(guid, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}")) << guid;
}

TEST_F(SetupFileTest, EveryListedModelFileIsPresentAndNoneIsLeftOver) {
    IniFile setup = SetupIni();
    // Read from SUPPORT MODEL rather than Main; at least one model must be listed.
    const int count = setup.GetInt("Model Num", "SUPPORT MODEL");
    ASSERT_GE(count, 1);
    std::set<std::string> files;
    for (int m = 1; m <= count; ++m) {
        std::string name;
        ASSERT_TRUE(setup.GetString(name, 260, "Model" + std::to_string(m))) << m;
        EXPECT_TRUE(IniFileIsPresent(DistFile(name))) << name;
        EXPECT_TRUE(files.insert(name).second) << name << " listed twice";
    }
    // A key one past Model Num must be absent, since only Model1 to Model Num are read.
    std::string beyond;
    EXPECT_FALSE(setup.GetString(beyond, 260, "Model" + std::to_string(count + 1)))
        << "a model file listed beyond Model Num is never read: " << beyond;
    // Every model file shipped is one the setup file lists.
    for (const auto& entry : std::filesystem::directory_iterator(DistFolder())) {
        const std::string name = entry.path().filename().string();
        // Apart from the setup and language files, every ini file in the folder must be a listed
        // model file.
        if (name.ends_with(".ini") && name != kSetupIni && name != kLanguageFile) {
            EXPECT_TRUE(files.count(name)) << name << " is not listed in the setup file";
        }
    }
}

// The Message keys the program reads: the window Parts' keys plus every "IDS_..." literal in
// the program's sources, so a key that new code starts reading is checked here too.
std::set<std::string> KeysTheProgramReads() {
    // Keys read by the window parts, which the source scan below would not find as IDS_ literals.
    std::set<std::string> keys = {"IDS_APP_TITLE",       "IDS_DOUBLE",
                                  "IDS_SELECT_ERROR",    "IDS_NOT_SUPPORT",
                                  "IDS_FILE_NAME_LONG",  "IDS_FILE_OVER",
                                  "IDS_SAME_FILE",       "IDS_VERSION",
                                  "IDS_PAPER_A4",        "IDS_PAPER_LETTER",
                                  "IDS_AUTO_SEL",        "IDS_DEFAULT",
                                  "IDS_PRINTER_BUSY",    "IDS_COMMUNICATION_ERROR",
                                  "IDS_NEXT_FILE_PRINT", "IDS_LAB_PRINTER_NAME",
                                  "IDS_LAB_FILENAME",    "IDS_SEND",
                                  "IDS_SEND_ERROR",      "IDS_CANCEL",
                                  "IDS_OPEN_ERR",        "IDS_FILESIZE_ERR",
                                  "IDS_HDD_NOT_INST",    "IDS_WAIT",
                                  "IDS_ADR_WIDE",        "IDS_ADR_TOTAL_KEY",
                                  "IDS_SAME_ADDRESS",    "IDS_TIMEOUT_INAC",
                                  "IDS_READY",           "IDS_WARNING",
                                  "IDS_UNKNOWN",         "IDS_ERROR",
                                  "IDS_POWER_SAVE",      "IDS_POWER_OFF",
                                  "IDS_SAME_PRINTER",    "IDS_PRINTER_OVER",
                                  "IDS_CONTEXTMENU"};
    // A key counts only when one or more upper-case letters, digits or underscores follow "\"IDS_"
    // and a closing quote ends them; "\"IDS_" alone or a lower-case name is skipped.
    const std::string_view opening = "\"IDS_";
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(PDV_SOURCE_DIR) + "/src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string source = FileBytes(entry.path().string());
        for (size_t at = source.find(opening); at != std::string::npos;
             at = source.find(opening, at + 1)) {
            size_t end = at + opening.size();
            while (end < source.size() &&
                   (std::isupper(static_cast<unsigned char>(source[end])) ||
                    std::isdigit(static_cast<unsigned char>(source[end])) || source[end] == '_'))
                ++end;
            if (end > at + opening.size() && end < source.size() && source[end] == '"')
                keys.insert(source.substr(at + 1, end - at - 1));
        }
    }
    // The main window's system-menu items live in its own section.
    keys.erase("IDS_SUPPORT_MODEL");
    keys.erase("IDS_ABOUTBOX");
    return keys;
}

TEST_F(SetupFileTest, EveryMessageTheProgramReadsIsPresentAndWhole) {
    const MessageTable messages(DistFile(kLanguageFile));
    ASSERT_TRUE(messages.IsPresent());
    for (const std::string& key : KeysTheProgramReads()) {
        // Read with a 4096 limit so that a text of 256 bytes or more shows its full size here
        // instead of being cut.
        const std::string text = messages.Text(key, 4096);
        EXPECT_FALSE(text.empty()) << key;
        EXPECT_LT(text.size(), 256u) << key << " would be cut by the program's 256-byte buffers";
    }
    EXPECT_EQ(messages.Text("IDS_APP_TITLE"), "Prindova");
}

TEST_F(SetupFileTest, FormatTextsHoldExactlyTheConversionsTheirCallersFill) {
    // Every other text is shown as it stands and must hold no conversion at all.
    const std::map<std::string, std::string> formats = {
        {"IDS_VERSION", "s"},           {"IDS_LAB_PRINTER_NAME", "s"},
        {"IDS_LAB_FILENAME", "s"},      {"IDS_FILESIZE_ERR", "d"},
        {"IDS_PRINTER_OVER", "d"},      {"IDS_SETTINGS_NO_ACCESS", "s"},
        {"IDS_SETTINGS_FOLDER", "s"},   {"IDS_SETTINGS_NOT_FILE", "s"},
        {"IDS_SETTINGS_NOT_TEXT", "s"}, {"IDS_SETTINGS_READ_ERROR", "s"},
        {"IDS_MODEL_NO_NAME", "s"},     {"IDS_PASSWORD_IN_FILE", "s"},
        {"IDS_INVALID_ADDRESS", "s"}};
    const MessageTable messages(DistFile(kLanguageFile));
    // Keys come from the file itself, so every key in the Message section is checked, even one no
    // code reads.
    const auto keys = SectionKeys(DistFile(kLanguageFile), "Message");
    ASSERT_FALSE(keys.empty());
    std::set<std::string> seen;
    for (const std::string& key : keys) {
        // Only a key's first occurrence counts, so a second one is flagged as a duplicate.
        EXPECT_TRUE(seen.insert(key).second) << key << " appears twice; only the first counts";
        const auto it = formats.find(key);
        EXPECT_EQ(Conversions(messages.Text(key)), it == formats.end() ? "" : it->second) << key;
    }
    // Every expected format key must actually be in the section.
    for (const auto& [key, letters] : formats) EXPECT_TRUE(seen.count(key)) << key;
}

TEST_F(SetupFileTest, DepartmentCodeRulesAreInRange) {
    IniFile language(DistFile(kLanguageFile), "DeptCode");
    // LimitText must lie between 1 and 500.
    const int limit = language.GetInt("LimitText");
    EXPECT_GE(limit, 1);
    EXPECT_LE(limit, 500);
    std::string alphabet;
    language.GetString(alphabet, 256, "Alphabet");
    // Only the exact word counts; anything else quietly means digits only.
    EXPECT_TRUE(alphabet == "TRUE" || alphabet == "FALSE") << alphabet;
    std::string version;
    // Version is read from the language file's Main section, not DeptCode.
    EXPECT_TRUE(language.GetString(version, 256, "Version", "Main"));
}

TEST_F(SetupFileTest, HelpPageSitsBesideTheProgramAndNamesTheSettingsFile) {
    const std::string page = FileBytes(DistFile("PDV.html"));
    ASSERT_FALSE(page.empty());
    // The page must name the settings file's path and end with its closing html tag.
    EXPECT_NE(page.find("~/.config/Prindova/PDV.conf"), std::string::npos);
    EXPECT_NE(page.find("</html>"), std::string::npos);
}

}  // namespace
}  // namespace pdv::test
