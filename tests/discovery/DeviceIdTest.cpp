/*
 * Tests the parser for a device ID section: two big-endian length bytes, then semicolon-ended
 * "KEY:value" pairs, then a "VSTATUS:" key followed by a fixed 170-byte status block. Build lays
 * out each section from a Layout, and a parameterised table checks the manufacturer, the model,
 * the language flags and whether parsing succeeds. Two extra tests cover sections too short to
 * hold the length bytes and the byte order of the status code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/LocalPrinterStatus.h"

namespace pdv {
namespace {

// A section laid out by hand: `text` after the length bytes, then, when `status` is set, the
// key and a 170-byte block whose bytes are their own offsets (so every field shows where it was
// read from), then `tail`. `length` replaces the true length when not negative; `cut` drops
// bytes from the end of the section.
struct Layout {
    std::string text;
    bool status = true;
    std::string tail = ";";
    int length = -1;
    std::size_t cut = 0;
};

// The two length bytes count themselves too and are written before `cut` trims the end, so a cut
// section can state more bytes than it holds. For example, kHead with the status block and ";"
// gives 2 + 42 + 8 + 170 + 1 = 223 bytes, stored as 0x00, 0xDF.
std::vector<uint8_t> Build(const Layout& l) {
    std::vector<uint8_t> s = {0, 0};
    s.insert(s.end(), l.text.begin(), l.text.end());
    if (l.status) {
        const std::string key = "VSTATUS:";
        s.insert(s.end(), key.begin(), key.end());
        for (int i = 0; i < 170; ++i) s.push_back(static_cast<uint8_t>(i));
    }
    s.insert(s.end(), l.tail.begin(), l.tail.end());
    const std::size_t length = l.length < 0 ? s.size() : static_cast<std::size_t>(l.length);
    s[0] = static_cast<uint8_t>(length >> 8);
    s[1] = static_cast<uint8_t>(length & 0xFF);
    s.resize(s.size() - l.cut);
    return s;
}

struct Case {
    const char* title;
    Layout layout;
    bool ok;
    std::string manufacturer;
    std::string model;
    int32_t languages;
};

const std::string kHead = "MFG:Acme;CMD:PJL,PCL,POSTSCRIPT;MDL:RV230;";
// Offset of "VSTATUS:" from the section's start with kHead before it.
const int kKeyAt = 2 + static_cast<int>(kHead.size());

// Failing cases still expect the keys before the block to be read. "No status key", a stated
// length of 221 (one byte short of the block's end at 222) and a stated 400 over a 212-byte
// section (222 cut by 10) all return false but keep "Acme" and "RV230". Only a length of zero
// leaves every key empty. In the 0x0190 case, 98 filler bytes after the length bytes put the key
// at 100, so the block ends at 278, within the stated 400.
const Case kCases[] = {
    {"whole device ID", {kHead}, true, "Acme", "RV230", kLangPcl | kLangPostScript},
    {"PCL only", {"MFG:Acme;CMD:PJL,PCL;MDL:RV230;"}, true, "Acme", "RV230", kLangPcl},
    {"PostScript only", {"CMD:POSTSCRIPT;MFG:A;MDL:B;"}, true, "A", "B", kLangPostScript},
    {"languages in small letters do not count", {"CMD:pcl,postscript;"}, true, "", "", 0},
    {"language named outside CMD", {"MFG:PCL;MDL:POSTSCRIPT;"}, true, "PCL", "POSTSCRIPT", 0},
    {"no keys but the status", {""}, true, "", "", 0},
    {"manufacturer cut at 32 bytes",
     {"MFG:ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789;MDL:M;"},
     true,
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
     "M",
     0},
    {"value ends at the semicolon", {"MDL:RV230;MFG:Acme Corp;"}, true, "Acme Corp", "RV230", 0},
    {"no status key", {kHead, false}, false, "Acme", "RV230", kLangPcl | kLangPostScript},
    {"length just covers the block",
     {kHead, true, "", kKeyAt + 178},
     true,
     "Acme",
     "RV230",
     kLangPcl | kLangPostScript},
    {"length one short of the block",
     {kHead, true, ";;;;", kKeyAt + 177},
     false,
     "Acme",
     "RV230",
     kLangPcl | kLangPostScript},
    {"length 0x0190 with the key at 100",
     {std::string(98, 'x'), true, std::string(300, ';'), 0x190},
     true,
     "",
     "",
     0},
    {"length claims more than the section holds",
     {kHead, true, "", 0x190, 10},
     false,
     "Acme",
     "RV230",
     kLangPcl | kLangPostScript},
    {"length zero", {kHead, true, ";", 0}, false, "", "", 0},
};

class DeviceIdParse : public testing::TestWithParam<Case> {};

TEST_P(DeviceIdParse, ReadsKeysAndStatusBlock) {
    const Case& c = GetParam();
    const std::vector<uint8_t> section = Build(c.layout);
    DeviceIdFields f;
    // A stale value checks that the parser clears Manufacturer itself: the length-zero case
    // expects it to be empty.
    f.Manufacturer = "stale";
    EXPECT_EQ(ParseDeviceId(section, f), c.ok);
    EXPECT_EQ(f.Manufacturer.view(), c.manufacturer);
    EXPECT_EQ(f.Model.view(), c.model);
    EXPECT_EQ(f.Languages, c.languages);
    // The offsets 0, 1, 43, 44, 167 and 168 into a block whose bytes equal their offsets show
    // which byte feeds each field. The expected status code is 43 * 256 + 44 = 11052.
    if (c.ok) {
        // Block bytes hold their own offsets: 0, 1, 43-44, 167, 168.
        EXPECT_EQ(f.OptionByte, 0);
        EXPECT_EQ(f.HardwareByte, 1);
        EXPECT_EQ(f.StatusCode, (43 << 8) | 44);
        EXPECT_EQ(f.DeviceState, 167);
        EXPECT_EQ(f.PrinterState, 168);
    } else {
        // On failure the status fields are expected to stay zero, even when the block is present
        // in full.
        EXPECT_EQ(f.StatusCode, 0);
        EXPECT_EQ(f.DeviceState, 0);
    }
}

// gtest allows only letters, digits and underscores in parameter names, so every other character
// of the title becomes '_'.
INSTANTIATE_TEST_SUITE_P(Table, DeviceIdParse, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.title; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST(DeviceIdParse, TooShortForLengthBytes) {
    DeviceIdFields f;
    // Neither size can hold the two length bytes; the 0xFF filler would state a length of 65535 if
    // it were read.
    for (std::size_t size : {0u, 1u}) {
        const std::vector<uint8_t> section(size, 0xFF);
        EXPECT_FALSE(ParseDeviceId(section, f)) << size;
    }
}

TEST(DeviceIdParse, StatusCodeIsBigEndian) {
    std::vector<uint8_t> section = Build({"MFG:Acme;"});
    // The block starts after the 2 length bytes, the 9 bytes of "MFG:Acme;" and the 8 bytes of
    // "VSTATUS:".
    const std::size_t block = 2 + 9 + 8;
    section[block + 43] = 0x9C;
    section[block + 44] = 0x40;
    DeviceIdFields f;
    ASSERT_TRUE(ParseDeviceId(section, f));
    // 0x9C * 256 + 0x40 = 39936 + 64 = 40000, which is the result only when the byte at offset 43
    // is the high byte.
    EXPECT_EQ(f.StatusCode, 40000);
}

}  // namespace
}  // namespace pdv
