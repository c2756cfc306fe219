#pragma once

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace pdv::test {

using Bytes = std::vector<uint8_t>;

// "30 82 00 28 ..." (any blanks, '#' starts a comment to the end of the line) into bytes.
inline Bytes FromHex(std::string_view text) {
    Bytes out;
    int high = -1;
    bool comment = false;
    for (char c : text) {
        if (c == '\n') comment = false;
        if (comment || c == '#') {
            comment = true;
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
        const int nibble =
            std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
        if (high < 0) {
            high = nibble;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | nibble));
            high = -1;
        }
    }
    return out;
}

// A BER element written by hand, independent of the program's encoder: minimal definite length.
inline Bytes Tlv(uint8_t tag, const Bytes& content) {
    Bytes out{tag};
    const std::size_t n = content.size();
    if (n < 128) {
        out.push_back(static_cast<uint8_t>(n));
    } else if (n < 256) {
        out.insert(out.end(), {0x81, static_cast<uint8_t>(n)});
    } else {
        out.insert(out.end(), {0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Str(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A GetResponse message around the given bindings (each a complete 0x30 element).
inline Bytes Response(const Bytes& bindings, int requestId = 41, uint8_t errorStatus = 0,
                      uint8_t errorIndex = 0, std::string_view community = "public",
                      uint8_t version = 0) {
    const Bytes id =
        requestId < 128
            ? Tlv(0x02, {static_cast<uint8_t>(requestId)})
            : Tlv(0x02, {static_cast<uint8_t>(requestId >> 8), static_cast<uint8_t>(requestId)});
    return Tlv(0x30, Cat({Tlv(0x02, {version}), Tlv(0x04, Str(community)),
                          Tlv(0xA2, Cat({id, Tlv(0x02, {errorStatus}), Tlv(0x02, {errorIndex}),
                                         Tlv(0x30, bindings)}))}));
}

// One binding: an OID given by its encoded content, and a complete value element.
inline Bytes Binding(const Bytes& oidContent, const Bytes& value) {
    return Tlv(0x30, Cat({Tlv(0x06, oidContent), value}));
}

}  // namespace pdv::test
