/*
 * Checks that FillText puts a value into the first place the asked conversion appears, while an
 * escaped %% before it becomes one sign. Any other conversion, such as %n, stays as literal text,
 * and a format without the asked conversion comes back unchanged.
 */
#include <gtest/gtest.h>

#include "app/PrintRunText.h"

namespace pdv {
namespace {

TEST(FillText, FillsTheFirstConversionOnly) {
    struct Case {
        const char* format;
        const char* conversion;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"File Name : %s", "%s", "a.pdf", "File Name : a.pdf"},
        {"larger than %d MB", "%d", "64", "larger than 64 MB"},
        {"%s and %s", "%s", "x", "x and %s"},
        {"100%% of %s", "%s", "x", "100% of x"},
        {"%%s is %s", "%s", "x", "%s is x"},  // an escaped sign starts no conversion
        {"%n%d%x", "%s", "x", "%n%d%x"},      // nothing but the asked conversion is read
        {"no conversion", "%s", "x", "no conversion"},
        {"", "%s", "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FillText(c.format, c.conversion, c.value), c.expected);
    }
}

}  // namespace
}  // namespace pdv
