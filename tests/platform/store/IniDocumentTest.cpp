/*
 * Checks IniDocument, which is built from INI text, answers Find(section, key) with the value or
 * std::nullopt, and reports its own size through MemoryUsed. The tests cover lookups that ignore
 * case across a large file. They also cover lines at the edges of the text: a missing last line
 * end, a byte-order mark, broken headers, comments and keys before any section. The last test
 * bounds the memory the parsed document keeps beside its text.
 */
#include "platform/store/IniDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace pdv {
namespace {

// Calls line with 0, 1, 2 and so on, appending each result until the text holds at least bytes.
// The result can therefore run past bytes by less than one line. With bytes 0 it returns an empty
// string without calling line.
std::string Repeat(std::size_t bytes, const std::function<std::string(std::size_t)>& line) {
    std::string text;
    for (std::size_t n = 0; text.size() < bytes; ++n) text += line(n);
    return text;
}

TEST(IniDocument, FindsEveryKeyOfALargeFileByAnyCase) {
    std::string text = "[Message]\n";
    for (int n = 0; n < 20000; ++n)
        text += "IDS_TEXT_" + std::to_string(n) + " = text " + std::to_string(n) + "\n";
    // The text ends without a line end. IDS_TEXT_20000 lies one past the last key the loop wrote,
    // so it must be missing.
    text += "[Other]\nIDS_TEXT_1=other\n[message]\nIDS_TEXT_1=late";
    const IniDocument doc(text);
    // A step of 7 samples 2858 keys, from 0 up to 19999, which is the last one. Both the section
    // and the key are given in a different case than in the text.
    for (int n = 0; n < 20000; n += 7) {
        SCOPED_TRACE(n);
        EXPECT_EQ(doc.Find("MESSAGE", "ids_text_" + std::to_string(n)),
                  "text " + std::to_string(n));
    }
    EXPECT_EQ(doc.Find("other", "IDS_TEXT_1"), "other");
    EXPECT_EQ(doc.Find("Message", "IDS_TEXT_20000"), std::nullopt);
    EXPECT_EQ(doc.Find("Missing", "IDS_TEXT_1"), std::nullopt);
}

TEST(IniDocument, ReadsLinesAtTheTextsEdges) {
    const struct {
        const char* text;
        const char* section;
        const char* key;
        std::optional<std::string_view> expected;
    } cases[] = {
        {"[A]\nKey=last line without end", "a", "key", "last line without end"},
        {"\xEF\xBB\xBF[A]\nK=v", "A", "K", "v"},
        {"[A]\n=no name\n", "A", "", "no name"},
        {"[A]\nK\n", "A", "K", std::nullopt},
        {"[A\nK=v\n", "A", "K", std::nullopt},  // no section without ']'
        {"[A]\n[B\nK=v\n", "A", "K", "v"},      // a broken header is skipped
        {"[A]\n; K=v\n# K=w\n K = 'x' \n", "A", "K", "x"},
        {"K=v\n[A]\n", "A", "K", std::nullopt},       // keys before any section are lost
        {"[A]\n[a]\nK=v\n", "A", "K", std::nullopt},  // the repeated section is never reached
        {"[]\nK=v\n", "", "K", "v"},
        {"", "A", "K", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IniDocument(c.text).Find(c.section, c.key), c.expected);
    }
}

// What the document holds beside its text, for files of about 1 MB of one kind of line each: a
// language file's lines cost little; lines made to cost the most (the shortest of each kind)
// stay within a small multiple.
TEST(IniDocument, HoldsLittleMoreThanItsText) {
    // 1 << 20 is 1048576 bytes. Repeat may go a little past it, so each bound below is taken
    // against the text's real size.
    constexpr std::size_t kBytes = 1 << 20;
    const struct {
        const char* name;
        std::string text;
        double most;  // times the text's size
    } cases[] = {
        {"language texts",
         "[Message]\n" + Repeat(kBytes,
                                [](std::size_t n) {
                                    return "IDS_TEXT_" + std::to_string(n) +
                                           "=The printer did not answer (" + std::to_string(n) +
                                           ").\n";
                                }),
         1.25},
        {"window sections",
         Repeat(kBytes,
                [](std::size_t n) {
                    return "[IDD_" + std::to_string(n) + "]\nID_TITLE=Title,0,0,245,89\n" +
                           "IDC_BTN=Retry,188,7,50,14\nIDC_LAB=13,43,166,26\n";
                }),
         1.6},
        {"shortest keys",
         "[A]\n" + Repeat(kBytes, [](std::size_t n) { return std::to_string(n) + "=\n"; }), 2.5},
        {"one empty key again and again",
         "[A]\n" + Repeat(kBytes, [](std::size_t) { return "=\n"; }), 4.5},
        {"shortest sections",
         Repeat(kBytes, [](std::size_t n) { return "[" + std::to_string(n) + "]\n"; }), 4.5},
        {"one section again and again", Repeat(kBytes, [](std::size_t) { return "[]\n"; }), 4},
        {"comments", Repeat(kBytes, [](std::size_t) { return ";\n\n"; }), 1.1},
    };
    // With a factor of 1.25 and a text of 1048576 bytes, MemoryUsed may be at most 1310720 bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IniDocument doc(c.text);
        EXPECT_LE(static_cast<double>(doc.MemoryUsed()),
                  c.most * static_cast<double>(c.text.size()));
    }
}

}  // namespace
}  // namespace pdv
