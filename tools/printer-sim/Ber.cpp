/*
 * Reads and writes the subset of the Basic Encoding Rules used by the simulator's SNMP messages.
 * BerReader::Next splits a buffer into tag, length and content without copying, so an element's
 * content points into the caller's buffer, which must outlive it. A nested element is read by
 * building a new BerReader over its content. The Decode functions turn primitive contents into
 * numbers and OIDs, and the Encode functions build whole elements as strings, each through
 * EncodeElement and EncodeLength.
 */
#include "Ber.h"

namespace pdv::sim {

// Works on the local pointer p and commits pos_ only once the whole element fits, so every failure
// leaves the cursor where it was. Example: 02 01 05 gives tag 0x02, length 1 and content at 05,
// and the cursor moves 3 bytes.
std::optional<BerElement> BerReader::Next() {
    const uint8_t* p = pos_;
    if (p == end_) return std::nullopt;
    const uint8_t tag = *p++;
    // Low five tag bits all set mark the high-tag-number form.
    if ((tag & 0x1F) == 0x1F) return std::nullopt;
    if (p == end_) return std::nullopt;
    const uint8_t first = *p++;
    std::size_t length = 0;
    // Long form: 82 01 2C gives 300. The first octet 0x80 (zero octets, the indefinite form) is
    // refused, and more than four octets are refused too.
    if (first < 0x80) {
        length = first;
    } else {
        const std::size_t octets = first & 0x7F;
        if (octets == 0 || octets > 4) return std::nullopt;
        if (static_cast<std::size_t>(end_ - p) < octets) return std::nullopt;
        for (std::size_t i = 0; i < octets; ++i) length = (length << 8) | *p++;
    }
    // The declared length is checked against what remains, so content never reaches past end_.
    if (static_cast<std::size_t>(end_ - p) < length) return std::nullopt;
    pos_ = p + length;
    return BerElement{tag, p, length};
}

std::optional<BerElement> BerReader::Next(uint8_t expectedTag) {
    // Reads on a copy and copies back only when the tag matches, so a wrong tag moves nothing.
    BerReader probe = *this;
    auto element = probe.Next();
    if (!element || element->tag != expectedTag) return std::nullopt;
    *this = probe;
    return element;
}

std::optional<int32_t> DecodeInteger(const BerElement& element) {
    if (element.length == 0 || element.length > 4) return std::nullopt;
    // Starting from all ones sign-extends a negative value: FF 38 gives 0xFFFFFF38, which is -200.
    uint32_t value = (element.content[0] & 0x80) ? UINT32_MAX : 0;
    for (std::size_t i = 0; i < element.length; ++i) value = (value << 8) | element.content[i];
    return static_cast<int32_t>(value);
}

std::optional<uint32_t> DecodeUnsigned(const BerElement& element) {
    const uint8_t* p = element.content;
    std::size_t n = element.length;
    // Five octets are accepted only when the first is 0x00, which is skipped: 00 FF FF FF FF gives
    // 4294967295.
    if (n == 5) {
        if (p[0] != 0x00) return std::nullopt;
        ++p;
        --n;
    }
    if (n == 0 || n > 4) return std::nullopt;
    uint32_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value = (value << 8) | p[i];
    return value;
}

std::optional<Oid> DecodeOid(const BerElement& element) {
    if (element.length == 0) return std::nullopt;
    Oid oid;
    uint64_t value = 0;
    bool inSubidentifier = false;
    for (std::size_t i = 0; i < element.length; ++i) {
        const uint8_t byte = element.content[i];
        // A leading 0x80 pads a subidentifier, which BER forbids.
        if (!inSubidentifier && byte == 0x80) return std::nullopt;
        // Each octet adds 7 bits. A set top bit means more octets follow.
        value = (value << 7) | (byte & 0x7F);
        if (value > UINT32_MAX) return std::nullopt;
        inSubidentifier = (byte & 0x80) != 0;
        if (inSubidentifier) continue;
        if (oid.empty()) {
            // The first octets carry two arcs: 40 * X + Y, X at most 2.
            const uint32_t first = value < 80 ? static_cast<uint32_t>(value / 40) : 2;
            oid.push_back(first);
            oid.push_back(static_cast<uint32_t>(value - 40u * first));
        } else {
            oid.push_back(static_cast<uint32_t>(value));
        }
        if (oid.size() > kMaxOidLength) return std::nullopt;
        value = 0;
    }
    // A final octet that still had its continuation bit set means the OID was cut short.
    if (inSubidentifier) return std::nullopt;
    return oid;
}

// 200 gives 81 C8, 300 gives 82 01 2C, and 0 gives a single 00.
std::string EncodeLength(std::size_t length) {
    if (length < 0x80) return std::string(1, static_cast<char>(length));
    std::string octets;
    for (std::size_t rest = length; rest; rest >>= 8)
        octets.insert(octets.begin(), static_cast<char>(rest & 0xFF));
    return static_cast<char>(0x80 | octets.size()) + octets;
}

std::string EncodeElement(uint8_t tag, const std::string& content) {
    return static_cast<char>(tag) + EncodeLength(content.size()) + content;
}

std::string EncodeInteger(int32_t value) {
    std::string content;
    const uint32_t bits = static_cast<uint32_t>(value);
    // Four big-endian octets are written first and then trimmed. For 128: 00 00 00 80 loses two
    // zeros and stays 00 80, because 80 alone would read as negative. The value -1 trims to FF.
    for (int shift = 24; shift >= 0; shift -= 8) content += static_cast<char>(bits >> shift);
    // Drop a leading octet while the next one still carries the sign.
    while (content.size() > 1) {
        const auto a = static_cast<uint8_t>(content[0]);
        const auto b = static_cast<uint8_t>(content[1]);
        if ((a == 0x00 && !(b & 0x80)) || (a == 0xFF && (b & 0x80)))
            content.erase(0, 1);
        else
            break;
    }
    return EncodeElement(0x02, content);
}

std::string EncodeUnsigned(uint8_t tag, uint32_t value) {
    std::string content;
    for (int shift = 24; shift >= 0; shift -= 8) content += static_cast<char>(value >> shift);
    while (content.size() > 1 && content[0] == 0) content.erase(0, 1);
    if (static_cast<uint8_t>(content[0]) & 0x80) content.insert(content.begin(), '\0');
    return EncodeElement(tag, content);
}

std::string EncodeOid(const Oid& oid) {
    std::string content;
    // Base-128 groups are written most significant first, with the continuation bit on every group
    // but the last: 300 gives 82 2C, and 1.3.6 gives 2B 06.
    auto put = [&content](uint64_t value) {
        std::string groups(1, static_cast<char>(value & 0x7F));
        for (value >>= 7; value; value >>= 7)
            groups.insert(groups.begin(), static_cast<char>(0x80 | (value & 0x7F)));
        content += groups;
    };
    if (oid.size() < 2) {
        // An empty OID encodes as a single 00, and a one-arc OID as 40 times that arc.
        put(oid.empty() ? 0 : 40ull * oid[0]);
    } else {
        put(40ull * oid[0] + oid[1]);
        for (std::size_t i = 2; i < oid.size(); ++i) put(oid[i]);
    }
    return EncodeElement(0x06, content);
}

}  // namespace pdv::sim
