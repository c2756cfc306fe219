/*
 * Checks SettingsDocument, which keeps a settings file's text as it is and reads values typed as
 * number:, text: or binary: under [key path] headers. Find matches a key path and a name without
 * regard to case, and the later of two matching lines counts. Set changes only the value part of
 * that line. Otherwise it adds a line after the last key of the key path's last section, or adds a
 * new section at the end. Text gives back the bytes, Modified says whether any Set changed them,
 * and the static ParseValue and IsWritableName are tested on their own.
 */
#include "platform/store/SettingsDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace pdv {
namespace {

using Value = SettingsDocument::Value;
using Binary = SettingsDocument::Binary;

// An administrator's file with everything a program is tempted to tidy away.
constexpr std::string_view kAdministratorsFile =
    "; Written by hand for the second floor.\n"
    "Loose=number:7\n"
    "\n"
    "[PDV\\Printer00]\n"
    "# the copier by the door\n"
    "Model Name = text:Acme LX500\n"
    "KindPort=number:0\n"
    "IP address=text:192.0.2.15\n"
    "\n"
    "# Options of the program\n"
    "[PDV]\n"
    "BadLine=number:abc\n"
    "Big=number:4294967296\n"
    "  PrinterNum = number: 1\n"
    "no equals sign here\n"
    "Copies=number:1\n"
    "\n";

// Parsing alone must keep every byte. CR LF ends, a missing last line end, a byte-order mark and
// bytes that are not valid UTF-8 all come back unchanged.
TEST(SettingsDocument, GivesBackTheTextItWasMadeFromByteForByte) {
    const std::string texts[] = {
        std::string(kAdministratorsFile),
        "",
        "[PDV]\r\nCopies=number:1\r\n",
        "[PDV]\nCopies=number:1",  // no line end at the end
        "\xEF\xBB\xBF[PDV]\nCopies=number:2\n",
        std::string("[PDV]\nName=text:\xC3\xA9\xFF\n"),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SettingsDocument(text).Text(), text);
    }
}

TEST(SettingsDocument, ASaveChangesOnlyTheValuesItSets) {
    SettingsDocument doc{std::string(kAdministratorsFile)};
    EXPECT_EQ(doc.Find("pdv", "printernum"), doc.Find("PDV", "PrinterNum"));
    ASSERT_NE(doc.Find("PDV", "PrinterNum"), std::nullopt);
    EXPECT_EQ(*doc.Find("PDV", "PrinterNum"), Value(1u));
    EXPECT_EQ(*doc.Find("", "Loose"), Value(7u));  // before any section: the key path ""
    // Lines whose value does not parse read as missing: "abc" is no number, and 4294967296 is one
    // more than 32 bits can hold.
    EXPECT_EQ(doc.Find("PDV", "BadLine"), std::nullopt);
    EXPECT_EQ(doc.Find("PDV", "Big"), std::nullopt);

    // Only "number: 1" is replaced, by "number:2". The blanks before the name and around '=' stay
    // as written.
    ASSERT_TRUE(doc.Set("PDV", "PrinterNum", Value(2u)));
    ASSERT_TRUE(doc.Set("PDV", "Copies", Value(1u)));  // the same value: its line stays
    // The key path matches [PDV\Printer00] without case, so the new line goes after that section's
    // last key and before the blank line that follows it. The newline inside the text is written
    // as a backslash and n, keeping the value on one line.
    ASSERT_TRUE(doc.Set("pdv\\printer00", "location", Value(std::string("Door\n2"))));
    ASSERT_TRUE(doc.Set("PDV", "Paper Size", Value(std::string("A4"))));
    // No section has this key path, so one is added at the end of the text after a blank line.
    ASSERT_TRUE(doc.Set("PDV\\Printer01", "Model Name", Value(std::string("Acme RV230"))));
    // The old Big line never parsed, so it stays and a new line follows it. On reading again, the
    // later line counts and gives 5.
    ASSERT_TRUE(doc.Set("PDV", "Big", Value(5u)));
    // Binary values are written as lower-case hex, two digits per byte, so {0x0a, 0xff} becomes
    // 0aff.
    ASSERT_TRUE(doc.Set("PDV", "EncPassword", Value(Binary{0x0a, 0xff})));
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.Text(),
              "; Written by hand for the second floor.\n"
              "Loose=number:7\n"
              "\n"
              "[PDV\\Printer00]\n"
              "# the copier by the door\n"
              "Model Name = text:Acme LX500\n"
              "KindPort=number:0\n"
              "IP address=text:192.0.2.15\n"
              "location=text:Door\\n2\n"
              "\n"
              "# Options of the program\n"
              "[PDV]\n"
              "BadLine=number:abc\n"
              "Big=number:4294967296\n"
              "  PrinterNum = number:2\n"
              "no equals sign here\n"
              "Copies=number:1\n"
              "Paper Size=text:A4\n"
              "Big=number:5\n"
              "EncPassword=binary:0aff\n"
              "\n"
              "\n"
              "[PDV\\Printer01]\n"
              "Model Name=text:Acme RV230\n");
    // What was written reads back as set.
    const SettingsDocument again(doc.Text());
    EXPECT_EQ(*again.Find("PDV", "PrinterNum"), Value(2u));
    EXPECT_EQ(*again.Find("PDV", "Big"), Value(5u));
    EXPECT_EQ(*again.Find("PDV\\Printer00", "Location"), Value(std::string("Door\n2")));
    EXPECT_EQ(*again.Find("PDV\\Printer01", "Model Name"), Value(std::string("Acme RV230")));
    EXPECT_EQ(*again.Find("PDV", "EncPassword"), Value(Binary{0x0a, 0xff}));
}

// Setting the value a line already holds, even with other cases of the key path and name, leaves
// Modified false and the text unchanged to the byte.
TEST(SettingsDocument, SettingWhatTheFileHoldsChangesNothing) {
    SettingsDocument doc{std::string(kAdministratorsFile)};
    ASSERT_TRUE(doc.Set("PDV", "PrinterNum", Value(1u)));
    ASSERT_TRUE(doc.Set("pdv\\PRINTER00", "model name", Value(std::string("Acme LX500"))));
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.Text(), kAdministratorsFile);
}

// [PDV] and [pdv] are the same key path. The later COPIES line is the one Find reads and Set
// rewrites, and the new Collate line also goes into that later section.
TEST(SettingsDocument, TheLaterOfTwoLinesCountsAndIsTheOneRewritten) {
    SettingsDocument doc{
        std::string("[PDV]\nCopies=number:1\n[Other]\nX=number:0\n"
                    "[pdv]\nCOPIES=number:2\n")};
    EXPECT_EQ(*doc.Find("PDV", "Copies"), Value(2u));
    ASSERT_TRUE(doc.Set("PDV", "Copies", Value(3u)));
    ASSERT_TRUE(doc.Set("PDV", "Collate", Value(std::string("TRUE"))));
    EXPECT_EQ(doc.Text(),
              "[PDV]\nCopies=number:1\n[Other]\nX=number:0\n"
              "[pdv]\nCOPIES=number:3\nCollate=text:TRUE\n");
}

// New lines, and the blank line before a new section, take CR LF because the file's lines already
// use it.
TEST(SettingsDocument, NewLinesFollowTheFilesLineEnds) {
    SettingsDocument doc{std::string("[PDV]\r\nCopies=number:1\r\n")};
    EXPECT_EQ(*doc.Find("PDV", "Copies"), Value(1u));
    ASSERT_TRUE(doc.Set("PDV", "Copies", Value(4u)));
    ASSERT_TRUE(doc.Set("PDV", "Duplex", Value(1u)));
    ASSERT_TRUE(doc.Set("PDV\\Settings", "MainLeft", Value(10u)));
    EXPECT_EQ(doc.Text(),
              "[PDV]\r\nCopies=number:4\r\nDuplex=number:1\r\n\r\n[PDV\\Settings]\r\n"
              "MainLeft=number:10\r\n");

    // A last line without an end gets one before the new line is added after it.
    SettingsDocument unended{std::string("[PDV]\nCopies=number:1")};
    ASSERT_TRUE(unended.Set("PDV", "Duplex", Value(2u)));
    EXPECT_EQ(unended.Text(), "[PDV]\nCopies=number:1\nDuplex=number:2\n");
}

// A document made empty gets a heading of two comment lines and a blank line before its first
// section.
TEST(SettingsDocument, ANewFileStartsWithItsHeading) {
    SettingsDocument doc;
    ASSERT_TRUE(doc.Set("PDV", "Copies", Value(1u)));
    EXPECT_EQ(doc.Text(),
              "# Prindova settings. Format: [key path], then name=number:N, name=text:T or\n"
              "# name=binary:HEX. Written by the program; see its README.\n"
              "\n"
              "[PDV]\n"
              "Copies=number:1\n");
}

// The bounds of each type, as an administrator may write them.
TEST(SettingsDocument, ReadsEachTypeUpToItsBounds) {
    struct Case {
        const char* typed;
        std::optional<Value> expected;
    };
    // A number may be a decimal from 0 to 4294967295. It may also be a negative down to
    // -2147483648, stored as its 32-bit two's complement, so -1 becomes 0xFFFFFFFF. A plus sign,
    // hex, trailing letters and a missing number are refused. Blanks around the number or the
    // type, and a final CR, are allowed, but the type word must be lower case.
    const Case cases[] = {
        {"number:0", Value(0u)},
        {"number:4294967295", Value(4294967295u)},
        {"number:4294967296", std::nullopt},
        {"number:18446744073709551616", std::nullopt},
        {"number:-1", Value(0xFFFFFFFFu)},
        {"number:-2147483648", Value(0x80000000u)},
        {"number:-2147483649", std::nullopt},
        {"number:-0", Value(0u)},
        {"number: 12 \r", Value(12u)},
        {"number:+1", std::nullopt},
        {"number:", std::nullopt},
        {"number:-", std::nullopt},
        {"number:12x", std::nullopt},
        {"number:0x10", std::nullopt},
        {" number :3", Value(3u)},
        {"Number:3", std::nullopt},
        {"binary:", Value(Binary{})},
        {"binary:0A0b ff\t00", Value(Binary{0x0a, 0x0b, 0xff, 0x00})},
        {"binary:0a0b\r", Value(Binary{0x0a, 0x0b})},
        {"binary:abc", std::nullopt},
        {"binary:0a b", std::nullopt},
        {"binary:0g", std::nullopt},
        {"binary:0x0a", std::nullopt},
        {"text:", Value(std::string())},
        {"text:  a b  ", Value(std::string("  a b  "))},
        {"text:A4\r", Value(std::string("A4"))},
        {"text:\\\\ \\n\\r\\t\\x41\\x4g\\q\\", Value(std::string("\\ \n\r\tAx4gq\\"))},
        {"float:1.5", std::nullopt},
        {"no type", std::nullopt},
    };
    // A binary takes pairs of hex digits in either case, with blanks only between pairs, so "abc"
    // with an odd count and "0a b" with a split pair fail. A text keeps its blanks, drops a final
    // CR, and decodes \\, \n, \r, \t and \x with two hex digits. Any other backslash is dropped
    // and the characters after it are kept, so \x4g gives x4g and a lone final backslash stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SettingsDocument::ParseValue(c.typed), c.expected);
        // The same as a line of a file, with either line end.
        if (std::string_view(c.typed).ends_with('\r')) continue;  // a CR LF end of its own
        // Each case is also read as a line V=... under [PDV], once with LF and once with CR LF,
        // and must give the same result as ParseValue.
        for (const char* eol : {"\n", "\r\n"}) {
            const SettingsDocument doc(std::string("[PDV]") + eol + "V=" + c.typed + eol);
            EXPECT_EQ(doc.Find("PDV", "V"), c.expected);
        }
    }
}

// Each value must come back equal after Set, Text and a new parse. The text cases hold blanks at
// both ends, control bytes, '=', brackets, comment signs, bytes that are not valid UTF-8 and a
// NUL.
TEST(SettingsDocument, EveryValueItWritesReadsBack) {
    const Value values[] = {
        Value(0u),
        Value(4294967295u),
        Value(0x80000000u),
        Value(std::string()),
        Value(std::string(" \\lead\ttrail\n\r\x01\x7f=[x]#; \xC3\xA9\xFF ")),
        Value(std::string("zero\0byte", 9)),
        Value(Binary{}),
        Value(Binary{0x00, 0xff, 0x10}),
    };
    for (const Value& value : values) {
        SettingsDocument doc;
        ASSERT_TRUE(doc.Set("PDV", "V", value));
        const SettingsDocument again(doc.Text());
        ASSERT_NE(again.Find("PDV", "V"), std::nullopt);
        EXPECT_EQ(*again.Find("PDV", "V"), value);
        // The written text must hold no NUL byte, even for a value that contains one.
        EXPECT_EQ(doc.Text().find('\0'), std::string::npos);
    }
}

// A name the file could not give back is refused, never written half.
TEST(SettingsDocument, RefusesNamesTheFileCouldNotGiveBack) {
    struct Case {
        const char* title;
        std::string keyPath;
        std::string name;
    };
    // A name is refused for '=', CR, LF, a bracket, NUL or a tab, for being empty, for starting
    // with '#' or ';', or for a blank at either end. A key path is refused for a bracket, CR, LF
    // or a trailing blank. Set then returns false and leaves Find, Modified and the text as they
    // were.
    const Case refused[] = {
        {"'=' in a name", "PDV", "a=b"},
        {"CR in a name", "PDV", "a\rb"},
        {"LF in a name", "PDV", "a\nb"},
        {"'[' in a name", "PDV", "[a"},
        {"']' in a name", "PDV", "a]"},
        {"a name that is a header", "PDV", "[x]"},
        {"NUL in a name", "PDV", std::string("a\0b", 3)},
        {"tab inside a name", "PDV", "a\tb"},
        {"empty name", "PDV", ""},
        {"comment name '#'", "PDV", "#a"},
        {"comment name ';'", "PDV", ";a"},
        {"blank before a name", "PDV", " a"},
        {"blank after a name", "PDV", "a "},
        {"'[' in a key path", "PDV[1", "a"},
        {"']' in a key path", "PDV]", "a"},
        {"CR in a key path", "PDV\r", "a"},
        {"LF in a key path", "PD\nV", "a"},
        {"blank after a key path", "PDV ", "a"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.title);
        SettingsDocument doc{std::string("[PDV]\nCopies=number:1\n")};
        EXPECT_FALSE(SettingsDocument::IsWritableName(c.keyPath, c.name));
        EXPECT_FALSE(doc.Set(c.keyPath, c.name, Value(5u)));
        EXPECT_EQ(doc.Find(c.keyPath, c.name), std::nullopt);
        EXPECT_FALSE(doc.Modified());
        EXPECT_EQ(doc.Text(), "[PDV]\nCopies=number:1\n");
    }
    // Their neighbours are fine.
    const std::pair<std::string, std::string> accepted[] = {
        {"PDV", "Paper Size"}, {"PDV\\Settings\\ResultDlg", "ColumnWidth0"},
        {"", "Root"},          {"PDV", "a#b;c"},
        {"#PDV", "x"},
    };
    // Blanks inside a name, backslashes in a key path, the empty key path, '#' and ';' after a
    // name's first character, and '#' at the start of a key path all round trip.
    for (const auto& [keyPath, name] : accepted) {
        SCOPED_TRACE(keyPath + "/" + name);
        SettingsDocument doc;
        ASSERT_TRUE(doc.Set(keyPath, name, Value(5u)));
        const SettingsDocument again(doc.Text());
        ASSERT_NE(again.Find(keyPath, name), std::nullopt);
        EXPECT_EQ(*again.Find(keyPath, name), Value(5u));
    }
}

}  // namespace
}  // namespace pdv
