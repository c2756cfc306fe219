#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/base/Utf8.h"

namespace pdv {

// A fixed-width text field of the program's records: N bytes, always NUL-terminated, cut at
// N - 1 bytes (never inside a UTF-8 character). Records holding it stay trivially copyable, so
// they are copied whole.
template <std::size_t N>
class FixedString {
    static_assert(N >= 1);

public:
    constexpr FixedString() = default;
    FixedString(std::string_view text) { Assign(text); }  // NOLINT: implicit by design

    FixedString& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }

    void Assign(std::string_view text) {
        const std::size_t n = CutUtf8(text, N - 1).size();
        if (n) std::memmove(bytes_.data(), text.data(), n);
        std::memset(bytes_.data() + n, 0, N - n);
    }
    void Clear() { bytes_.fill(0); }

    const char* c_str() const { return bytes_.data(); }
    std::size_t size() const { return std::strlen(bytes_.data()); }
    bool empty() const { return bytes_[0] == 0; }
    std::string_view view() const { return std::string_view(bytes_.data(), size()); }
    operator std::string_view() const { return view(); }  // NOLINT: implicit by design

    static constexpr std::size_t capacity() { return N; }
    // Raw access for readers that fill the field in place; the last byte stays NUL.
    char* data() { return bytes_.data(); }
    void Terminate() { bytes_[N - 1] = 0; }

    friend bool operator==(const FixedString& a, const FixedString& b) {
        return a.view() == b.view();
    }
    friend bool operator==(const FixedString& a, std::string_view b) { return a.view() == b; }

private:
    std::array<char, N> bytes_{};
};

}  // namespace pdv
