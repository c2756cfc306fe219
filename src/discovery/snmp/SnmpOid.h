#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdv {

// Reads an OID text: every run of decimal digits is one subidentifier, anything else separates
// runs. False when there are more than 128 numbers or a number does not fit 32 bits.
bool ParseSnmpOid(std::string_view text, std::vector<uint32_t>& subIds);

// "1.3.6.1": unsigned decimals joined by dots; empty for no subidentifiers.
std::string FormatSnmpOid(std::span<const uint32_t> subIds);

// True when oid is subtree itself or lies below it, compared whole subidentifier by whole
// subidentifier, so that column 7 does not take in column 70.
bool SnmpOidWithin(std::string_view oid, std::string_view subtree);

// True when the OID text b comes after a in the agent's lexicographic order.
bool SnmpOidAfter(std::string_view b, std::string_view a);

}  // namespace pdv
