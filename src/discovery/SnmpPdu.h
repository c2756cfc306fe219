#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/base/FixedString.h"

namespace pdv {

inline constexpr std::size_t kSnmpBufferSize = 1536;  // request and datagram buffers
inline constexpr std::size_t kSnmpMaxSubIds = 128;
inline constexpr std::size_t kSnmpMaxCommunity = 128;  // of a received community
// The community of a request that names none.
inline constexpr std::string_view kPublicCommunity = "public";
inline constexpr int32_t kSnmpMaxValueLength = 1535;
inline constexpr uint16_t kSnmpPort = 161;

enum SnmpType : uint8_t {
    kSnmpInteger = 0x02,
    kSnmpOctetString = 0x04,
    kSnmpNull = 0x05,
    kSnmpObjectId = 0x06,
    kSnmpIpAddress = 0x40,
    kSnmpCounter = 0x41,
    kSnmpGauge = 0x42,
    kSnmpTimeTicks = 0x43,
};

enum SnmpPduType : uint8_t {
    kSnmpGetRequest = 0xA0,
    kSnmpGetNextRequest = 0xA1,
    kSnmpGetResponse = 0xA2,
};

enum SnmpErrorStatus : int32_t { kSnmpNoError = 0, kSnmpNoSuchName = 2 };

// One variable binding. Numbers (INTEGER, Counter, Gauge, TimeTicks) are kept as four
// little-endian bytes, an OBJECT IDENTIFIER value as little-endian 32-bit subidentifiers, strings
// as their bytes; a NUL always follows the value.
struct SnmpVarBind {
    FixedString<256> Oid;  // dotted decimal
    uint8_t ValueType;     // BER tag; 0 in a request sends NULL
    uint8_t Value[kSnmpMaxValueLength + 4];
    int32_t ValueLength;

    // The first four value bytes as a little-endian number (missing bytes count as 0).
    uint32_t Number() const;
    std::string_view Text() const;
    void SetNumber(uint8_t type, uint32_t value);
    // False (and nothing changed) when the bytes exceed the value field.
    bool SetOctets(uint8_t type, std::span<const uint8_t> bytes);
};
static_assert(std::is_trivially_copyable_v<SnmpVarBind>);

// One request or one decoded response. VarBinds points into the SnmpPduArray that holds the record.
struct SnmpPdu {
    uint32_t Address;  // sender of a response, network byte order
    uint8_t PduType;
    FixedString<131> Community;
    int32_t ErrorStatus;
    int32_t ErrorIndex;
    int32_t VarBindCount;
    SnmpVarBind* VarBinds;

    std::span<SnmpVarBind> Bindings() const {
        return {VarBinds, static_cast<std::size_t>(VarBindCount > 0 ? VarBindCount : 0)};
    }
};
static_assert(std::is_trivially_copyable_v<SnmpPdu>);

// Owns an array of zero-filled records and their binding slots; both are freed with the array.
class SnmpPduArray {
  public:
    SnmpPduArray() = default;

    explicit operator bool() const { return pdus_ != nullptr; }
    std::size_t size() const { return count_; }
    SnmpPdu& operator[](std::size_t i) { return pdus_[i]; }
    const SnmpPdu& operator[](std::size_t i) const { return pdus_[i]; }
    std::span<SnmpPdu> all() { return {pdus_.get(), count_}; }

  private:
    friend SnmpPduArray SnmpAllocPdus(std::size_t count, std::size_t bindingsPerPdu);

    std::unique_ptr<SnmpPdu[]> pdus_;
    std::unique_ptr<SnmpVarBind[]> bindings_;
    std::size_t count_ = 0;
};

// count records, each with bindingsPerPdu zeroed slots; an empty array when memory runs out.
SnmpPduArray SnmpAllocPdus(std::size_t count, std::size_t bindingsPerPdu);

}  // namespace pdv
