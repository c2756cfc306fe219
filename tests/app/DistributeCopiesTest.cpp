/*
 * Table test of DistributeCopies. Copy mode 0 splits copies over the printer slots, earlier slots
 * taking the remainder: 7 on 3 gives 3, 2, 2, and 2 on 3 gives 1, 1, 0. A slot without output gets
 * 0, so 5 with the middle slot off gives 2, 0, 2. Mode 1 gives every output printer the full
 * count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/DistributeCopies.h"

namespace pdv {
namespace {

TEST(DistributeCopies, DeliveryAndTandem) {
    struct Case {
        const char* title;
        int copyMode;
        uint16_t copies;
        std::vector<bool> output;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"tandem 7 on 3", 0, 7, {true, true, true}, {3, 2, 2}},
        {"tandem 8 on 3", 0, 8, {true, true, true}, {3, 3, 2}},
        {"tandem 2 on 3", 0, 2, {true, true, true}, {1, 1, 0}},
        {"tandem skips printers that do not print", 0, 5, {true, false, true}, {2, 0, 2}},
        {"delivery 4", 1, 4, {true, true, true}, {4, 4, 4}},
        {"delivery only to output printers", 1, 4, {false, true}, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        PrintSettings s;
        s.CopyMode = c.copyMode;
        s.Copies = c.copies;
        s.PrinterNum = static_cast<uint16_t>(c.output.size());
        for (std::size_t i = 0; i < c.output.size(); ++i) {
            s.Printers[i].ModelName = "M";
            s.Printers[i].OutPut = c.output[i] ? 1 : 0;
            // PrnCopies starts at 77, so a slot the function never writes would show 77 rather
            // than the expected count.
            s.Printers[i].PrnCopies = 77;
        }
        DistributeCopies(s);
        std::vector<uint16_t> got;
        for (std::size_t i = 0; i < c.output.size(); ++i) got.push_back(s.Printers[i].PrnCopies);
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
}  // namespace pdv
