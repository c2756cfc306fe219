/*
 * Checks the program's composite-value reader and its format-conversion lister against fixed
 * cases. Each ParseCase gives a raw value, whether it should open with a text part, and how many
 * integers must follow. The test then says whether the value must be refused. Accepted values must
 * yield exactly the expected text and numbers. Refused ones are judged only on having no result.
 */
#include "CompositeValue.h"

#include <gtest/gtest.h>

namespace pdv::test {
namespace {

// The checks of the window sections are only as good as this reader: it must refuse what the
// program cannot read and take apart what it can.
struct ParseCase {
    const char* value;
    // Whether the value opens with a text part before the numbers; numbers is how many integers
    // must follow it.
    bool withText;
    size_t numbers;
    // When false, text and expected are never compared, because the test returns as soon as no
    // value comes back.
    bool readable;
    const char* text;
    std::vector<int> expected;
};

class ParseCompositeTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCompositeTest, ReadsOrRefusesTheValue) {
    const ParseCase& c = GetParam();
    const auto parsed = ParseComposite(c.value, c.withText, c.numbers);
    ASSERT_EQ(parsed.has_value(), c.readable) << c.value;
    if (!parsed) return;
    EXPECT_EQ(parsed->text, c.text);
    EXPECT_EQ(parsed->numbers, c.expected);
}

// The accepted cases show that a quoted text may hold commas, and that numbers may carry a minus
// sign or blanks after commas. The refused cases show that too few or too many numbers, a trailing
// comma, an unclosed quote, a quoted text with no numbers, and a letter O in a number each make
// the value unreadable.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseCompositeTest,
    ::testing::Values(ParseCase{"\"Save, then print\",0,0,200,100",
                                true,
                                4,
                                true,
                                "Save, then print",
                                {0, 0, 200, 100}},
                      ParseCase{"Retry,188,7,50,14", true, 4, true, "Retry", {188, 7, 50, 14}},
                      ParseCase{"Retry,10,10,50", true, 4, false, "", {}},
                      ParseCase{"Retry,10,10,50,", true, 4, false, "", {}},
                      ParseCase{"\"Retry,10,10,50,14", true, 4, false, "", {}},
                      ParseCase{"\"Retry\"", true, 4, false, "", {}},
                      ParseCase{"Retry,10,10,50,14,99", true, 4, false, "", {}},
                      ParseCase{"Retry,10,1O,50,14", true, 4, false, "", {}},
                      ParseCase{"13, 43, 166, -26", false, 4, true, "", {13, 43, 166, -26}},
                      ParseCase{"Status,0", true, 1, true, "Status", {0}},
                      ParseCase{"Arial,-12,0,0,0,400,0,0,0,0,0,0,0,0",
                                true,
                                13,
                                true,
                                "Arial",
                                {-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0}},
                      ParseCase{"Arial,-12,0,0,0,400,0,0,0,0,0,0,0", true, 13, false, "", {}}));

// Conversion letters come out in order. A doubled %% yields none, flags, widths and the l modifier
// are passed over (so %-3d and %ld each give d), and a % left at the end yields ?.
TEST(ConversionsTest, ListsTheConversionsOfAFormat) {
    EXPECT_EQ(Conversions("Version %s"), "s");
    EXPECT_EQ(Conversions("File larger than %d MB"), "d");
    EXPECT_EQ(Conversions("100%% sent"), "");
    EXPECT_EQ(Conversions("%-3d of %ld: %s"), "dds");
    EXPECT_EQ(Conversions("dangling %"), "?");
    EXPECT_EQ(Conversions("no format"), "");
}

}  // namespace
}  // namespace pdv::test
