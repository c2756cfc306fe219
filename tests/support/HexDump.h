#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace pdv::test {

// Bytes as hex, 16 a line, each line led by its offset: for failure messages.
inline std::string HexDump(std::span<const uint8_t> bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0) {
            char offset[24];
            std::snprintf(offset, sizeof offset, "%04zX ", i);
            out += offset;
        }
        out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        if (i % 16 == 15 || i + 1 == bytes.size()) out += '\n';
    }
    return out.empty() ? "(no bytes)\n" : out;
}

// For EXPECT_PRED_FORMAT2(test::SameBytes, got, wanted): on a difference, says where the two
// first part and dumps both whole.
inline testing::AssertionResult SameBytes(const char* gotText, const char* wantedText,
                                          std::span<const uint8_t> got,
                                          std::span<const uint8_t> wanted) {
    if (std::ranges::equal(got, wanted)) return testing::AssertionSuccess();
    const auto at = std::ranges::mismatch(got, wanted).in1 - got.begin();
    return testing::AssertionFailure()
           << gotText << " (" << got.size() << " bytes) and " << wantedText << " (" << wanted.size()
           << " bytes) differ from byte " << at << " on\n"
           << gotText << ":\n"
           << HexDump(got) << wantedText << ":\n"
           << HexDump(wanted);
}

}  // namespace pdv::test
