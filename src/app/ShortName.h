#pragma once

#include <string>
#include <string_view>

namespace pdv {

// The short display form of a path: ".../" and the final name, as lists of refused files and the
// progress window show it ("/home/ann/report.doc" gives ".../report.doc").
std::string ShortDisplayName(std::string_view path);

}  // namespace pdv
