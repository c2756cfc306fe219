#pragma once

#include <string_view>

namespace pdv {

// The program's own version, as the version window shows it; kept equal to the project's
// VERSION in the top CMakeLists.txt (a test compares them).
inline constexpr std::string_view kProgramFileVersion = "1.0.0";

}  // namespace pdv
