/*
 * Tests how composite values from a language file's dialog section are read and then applied to a
 * live dialog. The free parsers split a value into text with a rectangle, a rectangle, text with a
 * number, or a fourteen-field font. Each returns 1 only when every field is present and keeps
 * whatever it read before a failure. LoaderTest installs a headless backend, writes a section
 * under IDD_TEST to a temporary English.ini and builds a dialog from a fixed template, so each
 * DialogTextLoader call can be checked against what the dialog shows in pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/DialogTextLoader.h"
#include "app/WindowTextFormat.h"
#include "platform/looper/Looper.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "support/TempDir.h"

namespace pdv {
namespace {

// One parse case: the value, the expected result, and the text and rectangle expected afterwards.
struct TextRectCase {
    const char* value;
    int ok;
    const char* text;
    DluRect rect;
};

TEST(WindowTextFormat, TextAndRectangle) {
    // Fields are read loosely: a number stops at its first non-digit, so 7x reads 7, an empty or
    // non-numeric field reads 0, signs are accepted and fields past the fourth are ignored. Quotes
    // let the text hold commas, text before the opening quote is dropped, and backslash sequences
    // stay as typed.
    const TextRectCase cases[] = {
        {"\"Hello, world\",0,0,200,100", 1, "Hello, world", {0, 0, 200, 100}},
        {"Retry,10,10,50,14", 1, "Retry", {10, 10, 50, 14}},
        {"Retry,10,10,50,14,junk,9", 1, "Retry", {10, 10, 50, 14}},
        {"Retry, 7x,-3,+4,  5", 1, "Retry", {7, -3, 4, 5}},
        {"Retry,,abc,1,2", 1, "Retry", {0, 0, 1, 2}},
        {"Pre\"Quoted\"post,1,2,3,4", 1, "Quoted", {1, 2, 3, 4}},
        {"Line\\nTwo,1,2,3,4", 1, "Line\\nTwo", {1, 2, 3, 4}},
        // Failures keep what was read before the missing field.
        {"Retry,10,10,50", 0, "Retry", {10, 10, 50, -1}},
        {"Retry,10,10,50,", 0, "Retry", {10, 10, 50, -1}},
        {"\"Retry,10,10,50,14", 0, "", {-1, -1, -1, -1}},
        {"\"Retry\"", 0, "Retry", {-1, -1, -1, -1}},
        {"Retry", 0, "Retry", {-1, -1, -1, -1}},
        {"", 0, "", {-1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string text;
        // Filled with -1 so each case shows which fields the parse reached.
        DluRect rect{-1, -1, -1, -1};
        EXPECT_EQ(ParseTextRect(c.value, text, rect), c.ok);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(rect, c.rect);
    }
}

TEST(WindowTextFormat, RectangleAndTextWithNumber) {
    DluRect rect;
    EXPECT_EQ(ParseRect("13,43,166,26", rect), 1);
    EXPECT_EQ(rect, (DluRect{13, 43, 166, 26}));
    // Three numbers are one short of a rectangle.
    EXPECT_EQ(ParseRect("13,43,166", rect), 0);

    struct Case {
        const char* value;
        int ok;
        const char* text;
        int number;
    };
    // A quoted text may hold a comma, and anything after the number is ignored.
    for (const Case& c :
         {Case{"Status,0", 1, "Status", 0}, Case{"\"Model, Name\",140", 1, "Model, Name", 140},
          Case{"Port,110,extra", 1, "Port", 110}, Case{"Status,", 0, "Status", -1},
          Case{"Status", 0, "Status", -1}}) {
        SCOPED_TRACE(c.value);
        std::string text;
        int number = -1;
        EXPECT_EQ(ParseTextInt(c.value, text, number), c.ok);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(number, c.number);
    }
}

TEST(WindowTextFormat, FontNeedsAllFourteenFields) {
    LogFont font;
    ASSERT_EQ(ParseFont("Arial,-12,0,0,0,400,0,0,0,0,0,0,0,0", font), 1);
    EXPECT_EQ(font.faceName, "Arial");
    EXPECT_EQ(font.height, -12);
    EXPECT_EQ(font.weight, 400);

    LogFont partial;
    EXPECT_EQ(ParseFont("Arial,-12,0,0,0,700,1,0,0,0,0,0,0", partial), 0);
    EXPECT_EQ(partial.weight, 700);  // read before the missing field
    EXPECT_EQ(partial.italic, 1);

    // Byte fields keep their low byte, as the font record stores them.
    LogFont bytes;
    ASSERT_EQ(ParseFont("\"Sans, Bold\",-9,0,0,0,700,300,0,0,0,0,0,0,34", bytes), 1);
    EXPECT_EQ(bytes.faceName, "Sans, Bold");
    EXPECT_EQ(bytes.italic, 300 & 0xFF);
    EXPECT_EQ(bytes.pitchAndFamily, 34);

    LogFont longName;
    // A face name of 31 characters is taken; one of 32 fails the whole font.
    EXPECT_EQ(ParseFont(std::string(31, 'F') + ",-12,0,0,0,400,0,0,0,0,0,0,0,0", longName), 1);
    EXPECT_EQ(ParseFont(std::string(32, 'F') + ",-12,0,0,0,400,0,0,0,0,0,0,0,0", longName), 0);
}

// A language section on disk, a headless backend and a loop for the window under test.
class LoaderTest : public ::testing::Test {
  protected:
    void SetUp() override { previous_ = InstallBackend(std::make_unique<HeadlessBackend>()); }
    void TearDown() override { InstallBackend(std::move(previous_)); }

    DialogTextLoader Loader(const std::string& section) {
        // The loader reads only the IDD_TEST section written here, from a file in the test's
        // temporary folder.
        return DialogTextLoader(dir_.Write("English.ini", "[IDD_TEST]\n" + section), "IDD_TEST");
    }

    // The control ids, Retry 1081, Cancel 2, a label 1015 and a list 1082, are the ones the key
    // tables below refer to.
    static DialogTemplate Template() {
        DialogTemplate t;
        t.name = "IDD_TEST";
        t.caption = "Built-in";
        t.cx = 245;
        t.cy = 89;
        t.controls = {
            {1081, ControlKind::Button, "Retry", {188, 7, 50, 14}},
            {2, ControlKind::Button, "Cancel", {188, 24, 50, 14}},
            {1015, ControlKind::Label, "What is wrong", {13, 43, 166, 26}},
            {1082, ControlKind::ListView, "", {7, 7, 100, 60}},
        };
        return t;
    }

    test::TempDir dir_;
    Looper looper_;
    std::unique_ptr<Backend> previous_;
};

TEST_F(LoaderTest, TitleWithACommaAndItsClientSize) {
    auto loader = Loader("ID_TITLE=\"Prindova, Retry\",0,0,200,100\n");
    Dialog dialog(Template());
    ASSERT_TRUE(dialog.Create());
    // Kept to show that sizing the client area for the title leaves the window's top-left corner
    // in place.
    const Rect before = dialog.WindowRect();
    ASSERT_EQ(loader.ApplyTitle(dialog), 1);
    EXPECT_EQ(dialog.Title(), "Prindova, Retry");
    // The four numbers after the title set the client area in dialog units, mapped to pixels
    // through the dialog's font.
    EXPECT_EQ(dialog.ClientRect(), dialog.MapDialogRect({0, 0, 200, 100}));
    EXPECT_EQ(dialog.WindowRect().left, before.left);
    EXPECT_EQ(dialog.WindowRect().top, before.top);
}

TEST_F(LoaderTest, AMissingTitleKeepsTheTemplate) {
    auto loader = Loader("OTHER=x\n");
    Dialog dialog(Template());
    ASSERT_TRUE(dialog.Create());
    const Rect before = dialog.WindowRect();
    // Without an ID_TITLE key the call returns 0 and leaves both the caption and the window's
    // rectangle as built.
    EXPECT_EQ(loader.ApplyTitle(dialog), 0);
    EXPECT_EQ(dialog.Title(), "Built-in");
    EXPECT_EQ(dialog.WindowRect(), before);
}

TEST_F(LoaderTest, ControlsChangeOnlyWhenTheirWholeValueReads) {
    // Retry's value lacks its fourth number, the label's value is a rectangle alone, and IDC_GONE
    // names an id absent from the template.
    auto loader = Loader(
        "IDC_BTN_RETRY=Retry,10,10,50\n"
        "IDC_BTN_CANCEL=\"Stop, now\",100,20,60,16\n"
        "IDC_LAB_ERR_STRING=20,40,100,30\n"
        "IDC_GONE=Nothing,1,1,1,1\n");
    Dialog dialog(Template());
    ASSERT_TRUE(dialog.Create());
    const Rect retryPlace = dialog.GetControl(1081)->Place();
    LogFont font;
    font.faceName = "Serif";
    font.height = -20;
    const ControlKey texts[] = {{1081, "IDC_BTN_RETRY"}, {2, "IDC_BTN_CANCEL"}, {4242, "IDC_GONE"}};
    // The font reaches Cancel, whose whole value applied, but not Retry.
    loader.ApplyControls(dialog, &font, texts);
    const ControlKey places[] = {{1015, "IDC_LAB_ERR_STRING"}};
    // Positions move the label but keep its template text.
    loader.ApplyPositions(dialog, nullptr, places);

    const Control& retry = *dialog.GetControl(1081);
    EXPECT_EQ(retry.Text(), "Retry");
    // A failed value leaves both the text and the place as built, and sets no font either.
    EXPECT_EQ(retry.Place(), retryPlace);
    EXPECT_FALSE(retry.HasOwnFont());
    const Control& cancel = *dialog.GetControl(2);
    EXPECT_EQ(cancel.Text(), "Stop, now");
    EXPECT_EQ(cancel.Place(), dialog.MapDialogRect({100, 20, 60, 16}));
    EXPECT_EQ(cancel.Font(), font);
    const Control& label = *dialog.GetControl(1015);
    EXPECT_EQ(label.Text(), "What is wrong");
    EXPECT_EQ(label.Place(), dialog.MapDialogRect({20, 40, 100, 30}));
}

TEST_F(LoaderTest, ColumnsFromKeysOrDefaults) {
    auto loader = Loader(
        "IDC_LIST_RESULT_ST=Status,0\nIDC_LIST_RESULT_MO=\"Model, Name\",90\n"
        "IDC_LIST_RESULT_PO=Port\n");
    Dialog dialog(Template());
    ASSERT_TRUE(dialog.Create());
    // Each column takes its text and width from its key when the value reads whole, and otherwise
    // from the defaults here. Alignment always comes from this table, and an entry with an empty
    // key adds no column.
    const ColumnKey columns[] = {
        {"IDC_LIST_RESULT_MO", "Model Name", ColumnAlign::Left, 140},
        {"IDC_LIST_RESULT_LO", "Location", ColumnAlign::Left, 80},
        {"IDC_LIST_RESULT_PO", "Port", ColumnAlign::Right, 110},
        {"", "Skipped", ColumnAlign::Left, 1},
        {"IDC_LIST_RESULT_ST", "Status", ColumnAlign::Left, 150},
    };
    auto& list = *dialog.Get<ListView>(1082);
    loader.ApplyColumns(list, columns);
    struct Expected {
        const char* text;
        int width;
        ColumnAlign align;
    };
    // Port's value has no number and fails, so the defaults Port and 110 apply; Status keeps its
    // stored width of 0.
    const Expected expected[] = {{"Model, Name", 90, ColumnAlign::Left},
                                 {"Location", 80, ColumnAlign::Left},
                                 {"Port", 110, ColumnAlign::Right},
                                 {"Status", 0, ColumnAlign::Left}};
    ASSERT_EQ(list.ColumnCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.ColumnAt(i)->text, expected[i].text) << i;
        EXPECT_EQ(list.ColumnWidth(i), expected[i].width) << i;
        EXPECT_EQ(list.ColumnAt(i)->align, expected[i].align) << i;
    }
}

TEST_F(LoaderTest, FontAppliesOnlyWhenCompleteAndMakeable) {
    struct Case {
        const char* value;
        int applied;
    };
    // A thirteen-field value and an empty face name both leave the template's font.
    for (const Case& c : {Case{"Arial,-12,0,0,0,400,0,0,0,0,0,0,0,0", 1},
                          Case{"Arial,-12,0,0,0,400,0,0,0,0,0,0,0", 0},
                          Case{"\"\",-12,0,0,0,400,0,0,0,0,0,0,0,0", 0}}) {
        SCOPED_TRACE(c.value);
        // A title is added so the client size can be checked under whichever font is in effect.
        auto loader = Loader(std::string("ID_FONT=") + c.value + "\nID_TITLE=T,0,0,100,40\n");
        DialogTemplate t = Template();
        const LogFont builtIn = t.font;
        EXPECT_EQ(loader.ApplyFont(t), c.applied);
        Dialog dialog(t);
        ASSERT_TRUE(dialog.Create());
        // A horizontal unit is a quarter of the font's width and a vertical unit an eighth of its
        // height: 100 * 6 / 4 = 150 and 40 * 12 / 8 = 60.
        if (c.applied) {
            EXPECT_EQ(dialog.Font().faceName, "Arial");
            EXPECT_EQ(dialog.Font().height, -12);
            EXPECT_EQ(dialog.Font().weight, 400);
            // Dialog units follow the new font: 12 pixels high, 6 wide on the headless screen.
            EXPECT_EQ(dialog.MapDialogRect({0, 0, 100, 40}), (Rect{0, 0, 150, 60}));
        } else {
            EXPECT_EQ(dialog.Font(), builtIn);
        }
        ASSERT_EQ(loader.ApplyTitle(dialog), 1);
        EXPECT_EQ(dialog.ClientRect().Width(), dialog.MapDialogRect({0, 0, 100, 40}).Width());
    }
}

TEST_F(LoaderTest, CompositeValuesAreReadRawAndCut) {
    // "\n" stays two characters; the value is cut at 255 bytes, which here loses the last field.
    const std::string longText(250, 'x');
    // IDC_LONG's value is 250 x characters plus ,1,2,3,4, 258 bytes in all, so the cut drops its
    // last numbers.
    auto loader = Loader("IDC_A=Two\\nLines,1,2,3,4\nIDC_LONG=" + longText + ",1,2,3,4\n");
    std::string text;
    DluRect rect;
    ASSERT_EQ(loader.GetTextRect(text, rect, "IDC_A"), 1);
    EXPECT_EQ(text, "Two\\nLines");
    EXPECT_EQ(loader.GetTextRect(text, rect, "IDC_LONG"), 0);
    // A missing key returns 0, just like an incomplete value.
    EXPECT_EQ(loader.GetTextRect(text, rect, "IDC_MISSING"), 0);
}

// Numbers at the ends of the int range are held to the dialog-unit and font ranges, so that the
// corner of a rectangle and its pixels stay exact sums (UBSan saw them overflow).
TEST(WindowTextFormat, HugeNumbersAreHeldToSaneRanges) {
    DluRect rect;
    // Numbers beyond the range read as plus or minus kMaxDialogUnits, so even -99999999999 becomes
    // -kMaxDialogUnits, while -1 stays as it is.
    EXPECT_EQ(ParseRect("2147483647,0,2147483647,1", rect), 1);
    EXPECT_EQ(rect, (DluRect{kMaxDialogUnits, 0, kMaxDialogUnits, 1}));
    EXPECT_EQ(ParseRect("-2147483648,-99999999999,2147483647,-1", rect), 1);
    EXPECT_EQ(rect, (DluRect{-kMaxDialogUnits, -kMaxDialogUnits, kMaxDialogUnits, -1}));
    std::string text;
    int number = 0;
    EXPECT_EQ(ParseTextInt("Width,2147483647", text, number), 1);
    EXPECT_EQ(number, kMaxDialogUnits);
    LogFont font;
    // Font fields are held to plus or minus kMaxFontValue in the same way, and 99999 for the
    // escapement lies above that limit.
    ASSERT_EQ(ParseFont("Sans,-2147483648,2147483647,99999,-5,2147483647,0,0,0,0,0,0,0,0", font),
              1);
    EXPECT_EQ(font.height, -kMaxFontValue);
    EXPECT_EQ(font.width, kMaxFontValue);
    EXPECT_EQ(font.escapement, kMaxFontValue);
    EXPECT_EQ(font.orientation, -5);
    EXPECT_EQ(font.weight, kMaxFontValue);

    // Whatever reaches the conversion, a corner never wraps round to the other side.
    const FontMetrics metrics{8, 16};
    // Even with every field at INT32_MAX, the right and bottom edges stay above zero after scaling
    // by the metrics.
    const Rect far = DluToPixels(DluRect{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, metrics);
    EXPECT_GT(far.right, 0);
    EXPECT_GT(far.bottom, 0);
}

}  // namespace
}  // namespace pdv
