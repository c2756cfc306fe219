#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pdv {

// Reads INI files in the private-profile dialect (platform/store/IniDocument.h); a missing key
// reads like an empty value. A file of zero bytes counts as missing. Parsed files are kept and
// read again when they change on disk. Safe to call from any thread.

bool IniFileIsPresent(const std::string& path);

// The value cut to bufferSize - 1 bytes (never inside a UTF-8 character); empty when missing.
std::string IniReadString(const std::string& path, std::string_view section, std::string_view key,
                          std::size_t bufferSize);

// The leading decimal digits of the value (an optional sign first); 0 when missing or no digits.
int IniReadInt(const std::string& path, std::string_view section, std::string_view key);

// Conversion used by the integer read and by the number fields of composite values: leading
// blanks, an optional sign, then digits up to the first non-digit; clamped to the int range.
int LeadingInt(std::string_view text);

}  // namespace pdv
