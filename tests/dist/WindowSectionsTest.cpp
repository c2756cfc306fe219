/*
 * Checks the shipped language file's window sections against a fixed table of windows, so a
 * changed template or translation shows up as a failing test. Each WindowSection names a section
 * and sorts its expected keys by how their values are parsed. The parameterized tests read values
 * through RawValue and ParseComposite. They first check that the section holds exactly those keys
 * plus ID_TITLE and ID_FONT, then that title and font parse, then that every control fits inside
 * the client size the title gives. FormatTexts supplies the only texts allowed to carry
 * conversions. A separate table pins the controls whose text and place the window templates fix.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "CompositeValue.h"
#include "ShippedInstallation.h"

namespace pdv::test {
namespace {

// ID_TITLE and ID_FONT are not listed here because the tests add them to every section; a size of
// {0, 0} means only that the title's width and height are positive is checked.
struct WindowSection {
    const char* name;
    std::array<int, 2> size;             // client size in dialog units, where the template fixes it
    // Each is parsed as a text followed by four numbers, x, y, width and height, which checkPlace
    // holds inside the window.
    std::vector<const char*> textKeys;   // text + place
    std::vector<const char*> placeKeys;  // place only
    // Each is parsed as a header text and one number, the column width, which must be positive.
    std::vector<const char*> columnKeys;  // header + width
    // These are read raw, not parsed, and need only be non-empty.
    std::vector<const char*> plainKeys;   // plain texts
};

// Lets gtest print a parameter by its section name instead of the struct's bytes.
void PrintTo(const WindowSection& w, std::ostream* os) {
    *os << w.name;
}

// Built once at the first call as a function-local static; the section names become the test-name
// suffixes in INSTANTIATE_TEST_SUITE_P, so each must be unique.
const std::vector<WindowSection>& Windows() {
    static const std::vector<WindowSection> windows = {
        {"IDD_ABOUTBOX",
         {0, 0},
         {"IDOK", "IDC_LAB_APPNAME", "IDC_LAB_COMPANY", "IDC_LAB_VERSION"},
         {},
         {},
         {}},
        {"IDD_PRINDOVA_DIALOG",
         {0, 0},
         {"IDOK",
          "IDCANCEL",
          "IDC_BTN_SETTING",
          "IDC_BTN_APPLY",
          "IDC_BTN_FILE_OPEN",
          "IDC_BTN_SEARCH",
          "IDC_CHBOX_VIEW",
          "IDC_CHBOX_COLLATE",
          "IDC_CHBOX_SAVE_PASSWORD",
          "IDC_GBOX_PRINTER_NAME",
          "IDC_GBOX_COPIES",
          "IDC_LAB_NUMOF_COPIES",
          "IDC_GBOX_FILE_NAME",
          "IDC_GBOX_PASSWORD",
          "IDC_RBTN_TANDEM",
          "IDC_RBTN_DELIVERY",
          "IDC_BTN_FILE_DEL",
          "IDC_BTN_HELP",
          "IDC_LAB_COPIES",
          "IDC_GBOX_DEPCODE",
          "IDC_LAB_DEPID"},
         {"IDC_EBOX_NUM_COPIES", "IDC_EBOX_PASSWORD", "IDC_COPY_IMG", "IDC_LIST_PRN_NAME",
          "IDC_LIST_FILE_NAME", "IDC_BTN_FUP", "IDC_BTN_FDOWN", "IDC_EBOX_DEPID"},
         {"IDC_LIST_PRN_NAME_MO", "IDC_LIST_PRN_NAME_LO", "IDC_LIST_PRN_NAME_PO",
          "IDC_LIST_PRN_NAME_CO", "IDC_LIST_FILE_NAME_PR", "IDC_LIST_FILE_NAME_FN"},
         {"IDS_SUPPORT_MODEL", "IDS_ABOUTBOX"}},
        {"IDD_PRINT_EXE",
         {245, 89},
         {"IDC_BTN_RETRY", "IDC_BTN_CANCEL", "IDC_LAB_PRINTER_NAME"},
         {"IDC_LAB_ERR_STRING"},
         {},
         {}},
        {"IDD_PRINDOVA_OPTION",
         {187, 174},
         {"IDOK", "IDCANCEL", "IDC_BTN_SAVE", "IDC_GBOX_TRAY", "IDC_LAB_MEDIA_TYPE",
          "IDC_GBOX_PAPERSIZE", "IDC_RBTN_NONE", "IDC_RBTN_LONG_EDGE", "IDC_RBTN_SHORT_EDGE",
          "IDC_GBOX_DUPLEX", "IDC_LAB_PAPER_SOURCE"},
         {"IDC_CBOX_PAPER_SIZE", "IDC_CBOX_PAPER_SOURCE", "IDC_CBOX_MEDIA_TYPE"},
         {},
         {}},
        {"IDD_PROGRESS",
         {247, 125},
         {"IDC_BTN_CLOSE", "IDC_BTN_CANCEL", "IDC_CHBOX_VIEW"},
         {"IDC_LAB_FILENAME", "IDC_LAB_PRINTER_NAME", "IDC_PROGRESS", "IDC_STC_FILE_IMG"},
         {},
         {}},
        {"IDD_DLG_RESULT",
         {350, 188},
         {"IDC_BTN_CLOSE", "IDC_CHBOX_VIEW"},
         {"IDC_LIST_RESULT"},
         {"IDC_LIST_RESULT_MO", "IDC_LIST_RESULT_LO", "IDC_LIST_RESULT_PO", "IDC_LIST_RESULT_FN",
          "IDC_LIST_RESULT_ST"},
         {}},
        {"IDD_SEARCHING",
         {187, 81},
         {"IDC_BTN_ABORT", "IDC_STC_DLGSEARCHING"},
         {"IDC_PGS_SEARCH", "IDC_STC_SEARCH_IMG"},
         {},
         {}},
        {"IDD_SELECT_PRINTER",
         {0, 0},
         {"IDOK", "IDCANCEL", "IDC_LAB_RESULT", "IDC_BTN_OPTION", "IDC_BTN_SEARCH", "IDC_BTN_ADD",
          "IDC_BTN_DEL", "IDC_LAB_SELECTED", "IDC_SELECTED", "IDC_SEARCHED"},
         {"IDC_BTN_UP", "IDC_BTN_DOWN", "IDC_LIST_SEARCH", "IDC_LIST_SELECTED"},
         {"IDC_LIST_SELECT_MO", "IDC_LIST_SELECT_LO", "IDC_LIST_SELECT_PO", "IDC_LIST_SELECT_PR",
          "IDC_LIST_SEARCH_MO", "IDC_LIST_SEARCH_LO", "IDC_LIST_SEARCH_PO", "IDC_LIST_SEARCH_ST"},
         {}},
        {"IDD_SEARCHSETTING",
         {251, 185},
         {"IDOK", "IDCANCEL", "IDC_CHK_RANGE", "IDC_RDO_RANGE", "IDC_RDO_DIRECT", "IDC_BTN_IPADD",
          "IDC_BTN_IPDEL", "IDC_LAB_TIME_OUT", "IDC_LAB_SECONDS", "IDC_STC_DLGSERCHSETTING02"},
         {"IDC_IPADDRESS_START", "IDC_IPADDRESS_END", "IDC_EDT_TIMEOUT", "IDC_IPADDRESS_DIRECT",
          "IDC_LST_SEARCHIP", "IDC_STC_DLGSERCHSETTING01"},
         {},
         {}},
        {"IDD_SUPPORT_MODEL",
         {0, 0},
         {"IDOK"},
         {"IDC_LIST_SUPPORT"},
         {"IDC_LIST_SUPPORT_MO", "IDC_LIST_SUPPORT_LO", "IDC_LIST_SUPPORT_PO"},
         {}},
    };
    return windows;
}

// Texts that are formats, by window and key; every other window text holds no conversion.
const std::map<std::pair<std::string, std::string>, std::string>& FormatTexts() {
    // Keyed by (section, key); the value is what Conversions must return for that text, and a pair
    // absent here must give "".
    static const std::map<std::pair<std::string, std::string>, std::string> formats = {
        {{"IDD_PRINT_EXE", "IDC_LAB_PRINTER_NAME"}, "s"},
        {{"IDD_SELECT_PRINTER", "IDC_LAB_SELECTED"}, "d"},
        {{"IDD_SELECT_PRINTER", "IDC_LAB_RESULT"}, "d"}};
    return formats;
}

// Value reads the raw value of a key from the section named by the current parameter.
class WindowSectionTest : public ::testing::TestWithParam<WindowSection> {
  protected:
    std::string Value(const char* key) const {
        return RawValue(kLanguageFile, GetParam().name, key);
    }
};

// A multiset keeps counts, so a key written twice in the file gives a count of two against an
// expected one and fails, as do missing or extra keys.
TEST_P(WindowSectionTest, HoldsExactlyTheKeysOfItsWindow) {
    const WindowSection& w = GetParam();
    std::multiset<std::string> expected = {"ID_TITLE", "ID_FONT"};
    // Iterates over pointers to the four lists so no vector is copied.
    for (const auto* keys : {&w.textKeys, &w.placeKeys, &w.columnKeys, &w.plainKeys})
        expected.insert(keys->begin(), keys->end());
    const auto found = SectionKeys(DistFile(kLanguageFile), w.name);
    // A misspelt key is never read, and of a repeated one only the first counts.
    EXPECT_EQ(std::multiset<std::string>(found.begin(), found.end()), expected);
}

TEST_P(WindowSectionTest, TitleAndFontParse) {
    const WindowSection& w = GetParam();
    // The title carries four numbers, of which index 2 and 3 are the client width and height that
    // the control checks compare against.
    const auto title = ParseComposite(Value("ID_TITLE"), true, 4);
    ASSERT_TRUE(title) << Value("ID_TITLE");
    EXPECT_FALSE(title->text.empty());
    EXPECT_GT(title->numbers[2], 0);
    EXPECT_GT(title->numbers[3], 0);
    // Only windows whose template fixes the size are pinned: IDD_PRINT_EXE must be exactly 245 by
    // 89.
    if (w.size[0] != 0) {
        EXPECT_EQ(title->numbers[2], w.size[0]);
        EXPECT_EQ(title->numbers[3], w.size[1]);
    }
    // The font carries thirteen numbers laid out like the fields of a Windows LOGFONT, so index 0
    // is the height and index 4 the weight, 100 to 900.
    const auto font = ParseComposite(Value("ID_FONT"), true, 13);
    ASSERT_TRUE(font) << Value("ID_FONT");
    EXPECT_FALSE(font->text.empty());
    EXPECT_LE(font->text.size(), 31u);
    EXPECT_LT(font->numbers[0], 0) << "a negative height asks for the character height in pixels";
    EXPECT_GE(font->numbers[4], 100);
    EXPECT_LE(font->numbers[4], 900);
}

TEST_P(WindowSectionTest, EveryControlParsesAndLiesInsideTheWindow) {
    const WindowSection& w = GetParam();
    const auto title = ParseComposite(Value("ID_TITLE"), true, 4);
    ASSERT_TRUE(title);
    // Width and height come from the language file's own title, not from the table, so the check
    // also covers windows with size {0, 0}.
    const int width = title->numbers[2], height = title->numbers[3];
    // For IDD_PRINT_EXE, a control at x 188 with width 50 ends at 238, within the width of 245;
    // one at x 200 would end at 250 and fail.
    auto checkPlace = [&](const char* key, const std::vector<int>& r) {
        EXPECT_GE(r[0], 0) << key;
        EXPECT_GE(r[1], 0) << key;
        EXPECT_GT(r[2], 0) << key;
        EXPECT_GT(r[3], 0) << key;
        EXPECT_LE(r[0] + r[2], width) << key;
        EXPECT_LE(r[1] + r[3], height) << key;
    };
    for (const char* key : w.textKeys) {
        // ASSERT ends this test at the first value that does not parse, since its numbers could
        // not be checked.
        const auto value = ParseComposite(Value(key), true, 4);
        ASSERT_TRUE(value) << key << "=" << Value(key);
        EXPECT_FALSE(value->text.empty()) << key;
        checkPlace(key, value->numbers);
        // For IDC_LAB_SELECTED in IDD_SELECT_PRINTER the text must hold exactly the conversions
        // "d"; any other text key must hold none.
        const auto format = FormatTexts().find({w.name, key});
        EXPECT_EQ(Conversions(value->text), format == FormatTexts().end() ? "" : format->second)
            << key;
    }
    for (const char* key : w.placeKeys) {
        // Passing false parses four numbers with no leading text.
        const auto value = ParseComposite(Value(key), false, 4);
        ASSERT_TRUE(value) << key << "=" << Value(key);
        checkPlace(key, value->numbers);
    }
    for (const char* key : w.columnKeys) {
        // Only one number is read, so no place check applies to columns.
        const auto value = ParseComposite(Value(key), true, 1);
        ASSERT_TRUE(value) << key << "=" << Value(key);
        EXPECT_FALSE(value->text.empty()) << key;
        EXPECT_GT(value->numbers[0], 0) << key;
    }
    for (const char* key : w.plainKeys) EXPECT_FALSE(Value(key).empty()) << key;
}

// The name generator uses the section name, so a failure reads as
// Windows/WindowSectionTest.TitleAndFontParse/IDD_PROGRESS.
INSTANTIATE_TEST_SUITE_P(Windows, WindowSectionTest, ::testing::ValuesIn(Windows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Where a window's template fixes a control's text and place, the language file repeats them,
// so the window looks the same with and without it.
struct TemplateControl {
    const char* window;
    const char* key;
    // False for controls whose value is only a place, matching how placeKeys are parsed.
    bool withText;
    const char* text;  // nullptr: a text of the language file's own (a format, for one)
    // x, y, width and height, which must equal the parsed numbers exactly.
    std::array<int, 4> place;
};

TEST(WindowTemplateTest, ControlsKeepTheirTemplateTextsAndPlaces) {
    // The texts, including the doubled && in "Source && Tray", are compared character for
    // character with the parsed text.
    static const TemplateControl kControls[] = {
        {"IDD_PRINT_EXE", "IDC_BTN_RETRY", true, "Retry", {188, 7, 50, 14}},
        {"IDD_PRINT_EXE", "IDC_BTN_CANCEL", true, "Cancel", {188, 24, 50, 14}},
        {"IDD_PRINT_EXE", "IDC_LAB_PRINTER_NAME", true, nullptr, {13, 13, 166, 26}},
        {"IDD_PRINT_EXE", "IDC_LAB_ERR_STRING", false, nullptr, {13, 43, 166, 26}},
        {"IDD_PROGRESS", "IDC_BTN_CANCEL", true, "Cancel", {182, 100, 50, 14}},
        {"IDD_PROGRESS", "IDC_BTN_CLOSE", true, "Close", {182, 100, 50, 14}},
        {"IDD_PROGRESS", "IDC_LAB_PRINTER_NAME", false, nullptr, {13, 6, 204, 9}},
        {"IDD_PROGRESS", "IDC_LAB_FILENAME", false, nullptr, {13, 17, 225, 12}},
        {"IDD_PROGRESS",
         "IDC_CHBOX_VIEW",
         true,
         "&Close this dialog box when forward print data.",
         {9, 104, 169, 10}},
        {"IDD_PROGRESS", "IDC_PROGRESS", false, nullptr, {15, 69, 225, 17}},
        {"IDD_PROGRESS", "IDC_STC_FILE_IMG", false, nullptr, {13, 31, 69, 32}},
        {"IDD_DLG_RESULT", "IDC_BTN_CLOSE", true, "&Close", {293, 166, 50, 12}},
        {"IDD_DLG_RESULT", "IDC_LIST_RESULT", false, nullptr, {7, 7, 336, 144}},
        {"IDD_DLG_RESULT",
         "IDC_CHBOX_VIEW",
         true,
         "&If Printting Dialog is completed, it will close automatically.",
         {7, 153, 200, 10}},
        {"IDD_PRINDOVA_OPTION", "IDOK", true, "OK", {7, 151, 50, 14}},
        {"IDD_PRINDOVA_OPTION", "IDCANCEL", true, "Cancel", {69, 151, 50, 14}},
        {"IDD_PRINDOVA_OPTION", "IDC_BTN_SAVE", true, "&Apply", {130, 152, 50, 13}},
        {"IDD_PRINDOVA_OPTION", "IDC_GBOX_PAPERSIZE", true, "Paper Si&ze", {7, 2, 102, 30}},
        {"IDD_PRINDOVA_OPTION", "IDC_CBOX_PAPER_SIZE", false, nullptr, {12, 13, 90, 56}},
        {"IDD_PRINDOVA_OPTION", "IDC_GBOX_TRAY", true, "Source && Tray", {7, 33, 147, 52}},
        {"IDD_PRINDOVA_OPTION", "IDC_LAB_PAPER_SOURCE", true, "Paper So&urce:", {13, 48, 50, 10}},
        {"IDD_PRINDOVA_OPTION", "IDC_CBOX_PAPER_SOURCE", false, nullptr, {66, 48, 81, 51}},
        {"IDD_PRINDOVA_OPTION", "IDC_LAB_MEDIA_TYPE", true, "&Media Type:", {13, 65, 50, 10}},
        {"IDD_PRINDOVA_OPTION", "IDC_CBOX_MEDIA_TYPE", false, nullptr, {66, 65, 81, 55}},
        {"IDD_PRINDOVA_OPTION", "IDC_GBOX_DUPLEX", true, "&Duplex", {7, 91, 147, 52}},
        {"IDD_PRINDOVA_OPTION", "IDC_RBTN_NONE", true, "None", {13, 104, 70, 11}},
        {"IDD_PRINDOVA_OPTION", "IDC_RBTN_LONG_EDGE", true, "Flip on long edge", {13, 115, 70, 11}},
        {"IDD_PRINDOVA_OPTION",
         "IDC_RBTN_SHORT_EDGE",
         true,
         "Flip on short edge",
         {13, 126, 70, 11}},
    };
    for (const TemplateControl& c : kControls) {
        // Not a fixture test, so the section comes from each entry rather than from GetParam.
        const std::string raw = RawValue(kLanguageFile, c.window, c.key);
        const auto value = ParseComposite(raw, c.withText, 4);
        ASSERT_TRUE(value) << c.window << " " << c.key << "=" << raw;
        // Entries with a null text check only the place.
        if (c.text) {
            EXPECT_EQ(value->text, c.text) << c.window << " " << c.key;
        }
        // Comparing vectors also fails when the parsed value has a different count of numbers.
        EXPECT_EQ(value->numbers, std::vector<int>(c.place.begin(), c.place.end()))
            << c.window << " " << c.key;
    }
}

}  // namespace
}  // namespace pdv::test
