/*
 * Checks the free functions that read settings from an INI file named by its path. IniReadString
 * copies a value into a buffer of a given size, IniReadInt and LeadingInt read the leading integer
 * of a value, and IniFileIsPresent says whether the file is worth reading. Each test writes its
 * files into a fresh TempDir.
 */
#include "platform/store/IniReader.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/TempDir.h"

namespace pdv {
namespace {

using test::TempDir;

// Holds every case in one file: a byte-order mark, CR LF and LF ends, blanks around names and
// values, two keys that differ only in case, and a second [main] repeating [Main].
constexpr std::string_view kSample =
    "\xEF\xBB\xBF; a comment line\r\n"
    "[Main]\r\n"
    "  MutexName =  PdvLock  \r\n"
    "Quoted=\"  inner blanks  \"\n"
    "Single='x'\n"
    "Mismatched=\"abc'\n"
    "TwoPairs=\"a\" \"b\"\n"
    "Empty=\n"
    "Number=  42abc\n"
    "Negative=-7\n"
    "NoDigits=abc\n"
    "Huge=99999999999999\n"
    "Dup=first\n"
    "dup=second\n"
    "Utf8=Gr\xC3\xBC\xC3\x9F" "e\n"
    "[ Second Section ]\n"
    "Key=value=with=equals\n"
    "[main]\n"
    "Late=never read, the first section of a name wins\n";

// buffer counts a terminating byte, so at most buffer − 1 bytes come back. MutexName with buffer 4
// gives "Pdv" and with buffer 1 gives "". Utf8 with buffer 5 gives the four bytes "Gr" plus both
// bytes of its first non-ASCII character.
struct StringCase {
    const char* section;
    const char* key;
    size_t buffer;
    const char* expected;
};

// Only a matching pair of quotes at both ends is removed, so Mismatched keeps both quotes and
// TwoPairs loses only the outer pair. The header "[ Second Section ]" is matched without its inner
// blanks and without case. A value is split off at the first '=' only.
TEST(IniReader, ReadsTextsInThePrivateProfileDialect) {
    TempDir dir;
    const std::string file = dir.Write("a.ini", kSample);
    const StringCase cases[] = {
        {"Main", "MutexName", 256, "PdvLock"},
        {"MAIN", "mutexname", 256, "PdvLock"},
        {"Main", "Quoted", 256, "  inner blanks  "},
        {"Main", "Single", 256, "x"},
        {"Main", "Mismatched", 256, "\"abc'"},
        {"Main", "TwoPairs", 256, "a\" \"b"},
        {"Main", "Empty", 256, ""},
        {"Main", "Missing", 256, ""},
        {"Nowhere", "MutexName", 256, ""},
        {"Main", "Dup", 256, "first"},
        {"Main", "MutexName", 4, "Pdv"},
        {"Main", "MutexName", 1, ""},
        {"Main", "Utf8", 4, "Gr"},   // the two-byte character would be cut in two
        {"Main", "Utf8", 5, "Gr\xC3\xBC"},
        {"second section", "key", 256, "value=with=equals"},
        {"Main", "Late", 256, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " buffer " + std::to_string(c.buffer));
        EXPECT_EQ(IniReadString(file, c.section, c.key, c.buffer), c.expected);
    }
}

// A value is read up to its first character that is not a digit, so "  42abc" gives 42 and "
// -12,5" gives -12. No digits give 0, and a number beyond int, such as 99999999999999, gives
// INT_MAX.
TEST(IniReader, ReadsLeadingDigitsAsIntegers) {
    TempDir dir;
    const std::string file = dir.Write("a.ini", kSample);
    EXPECT_EQ(IniReadInt(file, "Main", "Number"), 42);
    EXPECT_EQ(IniReadInt(file, "Main", "Negative"), -7);
    EXPECT_EQ(IniReadInt(file, "Main", "NoDigits"), 0);
    EXPECT_EQ(IniReadInt(file, "Main", "Missing"), 0);
    EXPECT_EQ(IniReadInt(file, "Main", "Huge"), INT_MAX);
    EXPECT_EQ(LeadingInt("  -12,5"), -12);
    EXPECT_EQ(LeadingInt("+3"), 3);
    EXPECT_EQ(LeadingInt(""), 0);
}

// A zero-byte file, a missing path and a folder all count as absent, while a file holding only a
// line end counts as present.
TEST(IniReader, ZeroByteOrMissingFileCountsAsMissing) {
    TempDir dir;
    const std::string empty = dir.Write("empty.ini", "");
    EXPECT_FALSE(IniFileIsPresent(empty));
    EXPECT_FALSE(IniFileIsPresent(dir / "absent.ini"));
    EXPECT_FALSE(IniFileIsPresent(dir.path()));  // a folder is no file
    EXPECT_TRUE(IniFileIsPresent(dir.Write("one.ini", "\n")));
    EXPECT_EQ(IniReadString(empty, "Main", "Key", 256), "");
}

TEST(IniReader, ReadsAFileAgainWhenItChanges) {
    TempDir dir;
    const std::string file = dir.Write("a.ini", "[Main]\nKey=old\n");
    EXPECT_EQ(IniReadString(file, "Main", "Key", 256), "old");
    // Same size, so only the modification time or inode tells the change.
    dir.Write("a.ini.new", "[Main]\nKey=new\n");
    std::filesystem::rename(dir / "a.ini.new", file);
    EXPECT_EQ(IniReadString(file, "Main", "Key", 256), "new");
    // The file is now empty, so it reads like a missing one and gives "".
    dir.Write("a.ini", "");
    EXPECT_EQ(IniReadString(file, "Main", "Key", 256), "");
}

}  // namespace
}  // namespace pdv
