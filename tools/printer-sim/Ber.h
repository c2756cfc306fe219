#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Oid.h"

namespace pdv::sim {

// One element read from a bounded buffer: its tag and where its content lies.
struct BerElement {
    uint8_t tag = 0;
    const uint8_t* content = nullptr;
    std::size_t length = 0;
};

// A cursor over untrusted bytes. Every read checks what remains; a declared length never reaches
// past the enclosing element; lengths of more than four octets, the indefinite form and
// high-tag-number tags are refused.
class BerReader {
  public:
    BerReader(const uint8_t* data, std::size_t size) : pos_(data), end_(data + size) {}
    explicit BerReader(const BerElement& element) : BerReader(element.content, element.length) {}

    bool AtEnd() const { return pos_ == end_; }
    std::size_t Remaining() const { return static_cast<std::size_t>(end_ - pos_); }

    // The next element whole, or nullopt (the cursor is then left where it was).
    std::optional<BerElement> Next();
    // The next element only when its tag is the one expected.
    std::optional<BerElement> Next(uint8_t expectedTag);

  private:
    const uint8_t* pos_;
    const uint8_t* end_;
};

// Contents of primitive values. INTEGER: 1 to 4 octets, two's complement. Unsigned (Counter,
// Gauge, TimeTicks): up to 4 octets, or 5 when the first is a 0x00 in front of a set top bit.
std::optional<int32_t> DecodeInteger(const BerElement& element);
std::optional<uint32_t> DecodeUnsigned(const BerElement& element);
std::optional<Oid> DecodeOid(const BerElement& element);

// Encoders write whole elements in the shortest definite length form.
std::string EncodeLength(std::size_t length);
std::string EncodeElement(uint8_t tag, const std::string& content);
std::string EncodeInteger(int32_t value);
std::string EncodeUnsigned(uint8_t tag, uint32_t value);
std::string EncodeOid(const Oid& oid);

}  // namespace pdv::sim
