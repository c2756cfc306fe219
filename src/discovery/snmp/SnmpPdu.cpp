/*
 * Reads and writes binding values and allocates PDU arrays whose bindings share one block. Numbers
 * sit in Value as four little-endian bytes with ValueLength 4; the setters zero Value first so no
 * old bytes remain. SnmpAllocPdus gives each PDU its own run of bindingsPerPdu slots.
 */
#include "discovery/snmp/SnmpPdu.h"

#include <cstring>
#include <limits>
#include <new>

namespace pdv {

uint32_t SnmpVarBind::Number() const {
    // At most four bytes: a negative length reads none, and a length of 2 gives a number whose
    // upper bytes are zero.
    const int32_t n = ValueLength < 4 ? (ValueLength > 0 ? ValueLength : 0) : 4;
    uint32_t value = 0;
    for (int32_t i = 0; i < n; ++i) value |= static_cast<uint32_t>(Value[i]) << (8 * i);
    return value;
}

std::string_view SnmpVarBind::Text() const {
    // An out-of-range length gives an empty view instead of reading past Value.
    const int32_t n = ValueLength < 0 ? 0 : (ValueLength > kSnmpMaxValueLength ? 0 : ValueLength);
    return {reinterpret_cast<const char*>(Value), static_cast<std::size_t>(n)};
}

void SnmpVarBind::SetNumber(uint8_t type, uint32_t value) {
    std::memset(Value, 0, sizeof Value);
    for (int i = 0; i < 4; ++i) Value[i] = static_cast<uint8_t>(value >> (8 * i));
    ValueType = type;
    ValueLength = 4;
}

bool SnmpVarBind::SetOctets(uint8_t type, std::span<const uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(kSnmpMaxValueLength)) return false;
    std::memset(Value, 0, sizeof Value);
    if (!bytes.empty()) std::memcpy(Value, bytes.data(), bytes.size());
    ValueType = type;
    ValueLength = static_cast<int32_t>(bytes.size());
    return true;
}

SnmpPduArray SnmpAllocPdus(std::size_t count, std::size_t bindingsPerPdu) {
    SnmpPduArray array;
    constexpr std::size_t kMaxCount = std::numeric_limits<int32_t>::max();
    // Counts and their product stay within INT32_MAX because VarBindCount is int32; anything else
    // returns the default array.
    if (count == 0 || count > kMaxCount || bindingsPerPdu > kMaxCount ||
        (bindingsPerPdu && count > kMaxCount / bindingsPerPdu)) {
        return array;
    }
    std::unique_ptr<SnmpPdu[]> pdus(new (std::nothrow) SnmpPdu[count]());
    std::unique_ptr<SnmpVarBind[]> bindings;
    if (bindingsPerPdu) bindings.reset(new (std::nothrow) SnmpVarBind[count * bindingsPerPdu]());
    // Either allocation failing returns the default array; the unique_ptrs free whatever was made.
    if (!pdus || (bindingsPerPdu && !bindings)) return array;
    for (std::size_t i = 0; i < count; ++i) {
        pdus[i].VarBindCount = static_cast<int32_t>(bindingsPerPdu);
        pdus[i].VarBinds = bindingsPerPdu ? &bindings[i * bindingsPerPdu] : nullptr;
    }
    array.pdus_ = std::move(pdus);
    array.bindings_ = std::move(bindings);
    array.count_ = count;
    return array;
}

}  // namespace pdv
