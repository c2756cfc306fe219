#pragma once

#include <string>
#include <string_view>

namespace pdv {

// UTF-8 text as characters and back, for controls that count characters. A byte that starts no
// valid character reads as U+FFFD.
std::u32string ToChars(std::string_view text);
std::string FromChars(std::u32string_view chars);
std::size_t CountChars(std::string_view text);

// A control's text as a person reads it: a mnemonic mark "&" is dropped and the character after
// it kept, so "&&" reads as one "&".
std::string ShownText(std::string_view text);

}  // namespace pdv
