#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdv::sim {

// Subidentifiers in order; std::vector's operator< is the lexicographic order SNMP walks use
// (a prefix sorts before everything it starts).
using Oid = std::vector<uint32_t>;

inline constexpr std::size_t kMaxOidLength = 128;

// Dotted decimal, an optional leading dot; nullopt for anything else, a number above 2^32-1
// or more than kMaxOidLength subidentifiers.
std::optional<Oid> ParseOid(std::string_view text);
std::string OidText(const Oid& oid);

// Whether oid lies inside the subtree rooted at prefix (or equals it).
bool OidStartsWith(const Oid& oid, const Oid& prefix);

}  // namespace pdv::sim
