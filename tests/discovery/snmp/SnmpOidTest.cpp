/*
 * Checks the dotted-text OID helpers: SnmpOidWithin as a subtree test on whole subidentifiers,
 * SnmpOidAfter as numeric ordering, and ParseSnmpOid with FormatSnmpOid for parsing, formatting
 * and the 128-number limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/snmp/SnmpOid.h"

namespace pdv {
namespace {

// "70" shares the text prefix "7" but is a different subidentifier, so it lies outside. An empty
// name or an empty subtree gives false here.
TEST(SnmpOid, WithinComparesWholeSubidentifiers) {
    const struct {
        const char* Oid;
        const char* Subtree;
        bool Within;
    } cases[] = {
        {"1.3.6.1.2.1.43.18.1.1.7.1.1", "1.3.6.1.2.1.43.18.1.1.7", true},
        {"1.3.6.1.2.1.43.18.1.1.7", "1.3.6.1.2.1.43.18.1.1.7", true},
        {"1.3.6.1.2.1.43.18.1.1.70.1", "1.3.6.1.2.1.43.18.1.1.7", false},
        {"1.3.6.1.2.1.43.18.1.1.8.1", "1.3.6.1.2.1.43.18.1.1.7", false},
        {"1.3.6.1.4.1.9.1.3.6.1.2.1.43", "1.3.6.1.2.1.43", false},
        {"1.3.6.1.2.1", "1.3.6.1.2.1.43", false},
        {"", "1.3.6.1.2.1.43", false},
        {"1.3.6", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnmpOidWithin(c.Oid, c.Subtree), c.Within) << c.Oid << " in " << c.Subtree;
    }
}

// Compares subidentifier by subidentifier as numbers, so 10 follows 9. A longer name that has the
// other as its prefix comes after it; an equal one does not.
TEST(SnmpOid, AfterFollowsTheAgentsOrder) {
    const struct {
        const char* B;
        const char* A;
        bool After;
    } cases[] = {
        {"1.3.6.1.2.1.43.5", "1.3.6.1.2.1.43", true},
        {"1.3.6.1.2.1.44", "1.3.6.1.2.1.43.99.99", true},
        {"1.3.6.1.2.1.10", "1.3.6.1.2.1.9", true},  // by number, not by text
        {"1.3.6.1.2.1.9", "1.3.6.1.2.1.10", false},
        {"1.3.6.1.2.1.43", "1.3.6.1.2.1.43", false},
        {"1.3.6.1.2.1", "1.3.6.1.2.1.43", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnmpOidAfter(c.B, c.A), c.After) << c.B << " after " << c.A;
}

TEST(SnmpOid, ParsesRunsOfDigitsAndRefusesWhatCannotBeSent) {
    std::vector<uint32_t> ids;
    // Any non-digit, including blanks, dashes and letters, separates numbers, and a leading
    // separator adds nothing.
    ASSERT_TRUE(ParseSnmpOid(".1.3 .6-1x2", ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 3, 6, 1, 2}));
    EXPECT_EQ(FormatSnmpOid(ids), "1.3.6.1.2");
    ASSERT_TRUE(ParseSnmpOid("", ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(ParseSnmpOid("1.99999999999", ids));
    // "1" plus 127 ".1" is 128 numbers, which is accepted; one more is refused.
    std::string numbers = "1";
    for (int i = 1; i < 128; ++i) numbers += ".1";
    EXPECT_TRUE(ParseSnmpOid(numbers, ids));
    EXPECT_EQ(ids.size(), 128u);
    EXPECT_FALSE(ParseSnmpOid(numbers + ".1", ids)) << "129 numbers";
}

}  // namespace
}  // namespace pdv
