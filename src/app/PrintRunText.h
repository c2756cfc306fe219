#pragma once

#include <string>
#include <string_view>

namespace pdv {

// Fills a window text of the language file that takes one value: the first `conversion` ("%s"
// or "%d") becomes `value` and "%%" becomes "%". Nothing else is interpreted, so a stray
// conversion in an installed text can never read memory it was not given.
std::string FillText(std::string_view format, std::string_view conversion, std::string_view value);

}  // namespace pdv
