// The names a drop of a URI list gives: local paths for this machine's files, the rest as
// written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UriList.h"

namespace pdv {
namespace {

// Each case gives a dropped list and the names DroppedNames must return, with "desk7" as this
// machine's host name. The cases show that an empty authority, "localhost" or "Desk7" in any
// letter case counts as local. A query, a %00 escape or a cut-off escape keeps the whole line as
// written.
TEST(UriListTest, LocalFilesGiveTheirPathsAndEverythingElseStaysAsWritten) {
    struct Case {
        const char* title;
        std::string list;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a local file", "file:///home/ann/a.pdf\r\n", {"/home/ann/a.pdf"}},
        {"escapes undone", "file:///home/ann/a%20b%23%25.pdf", {"/home/ann/a b#%.pdf"}},
        {"bytes that are no UTF-8 kept", "file:///tmp/%FF.pdf", {"/tmp/\xFF.pdf"}},
        {"localhost and this machine",
         "file://localhost/a.pdf\nFILE://Desk7/b.pdf\n",
         {"/a.pdf", "/b.pdf"}},
        {"no authority", "file:/a.pdf", {"/a.pdf"}},
        {"comments and blank lines", "# dragged\r\n\r\nfile:///a.pdf\r\n", {"/a.pdf"}},
        {"another machine's file", "file://server/share/a.pdf", {"file://server/share/a.pdf"}},
        {"a web address", "https://example.com/a.pdf", {"https://example.com/a.pdf"}},
        {"a zero byte", "file:///a%00.pdf", {"file:///a%00.pdf"}},
        {"a broken escape", "file:///a%2", {"file:///a%2"}},
        {"a query", "file:///a.pdf?x=1", {"file:///a.pdf?x=1"}},
        {"a relative reference", "a.pdf", {"a.pdf"}},
        {"in order",
         "file:///a.pdf\r\nhttp://x/b.pdf\r\nfile:///c.tif",
         {"/a.pdf", "http://x/b.pdf", "/c.tif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The host name is passed in, so the expected paths don't depend on the machine that runs
        // the test.
        EXPECT_EQ(DroppedNames(c.list, "desk7"), c.names);
    }
}

// With an empty host name, "desk7" does not match, so its file URI stays as written instead of
// becoming /a.pdf.
TEST(UriListTest, AnUnknownHostNameTakesNoHostForLocal) {
    EXPECT_EQ(DroppedNames("file://desk7/a.pdf", ""),
              (std::vector<std::string>{"file://desk7/a.pdf"}));
}

}  // namespace
}  // namespace pdv
