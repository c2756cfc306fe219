#pragma once

#include <string>

namespace pdv {

// A name from a configuration file made safe as one component of a path: '/', '%', control bytes
// and a leading '.' are written as %XX, so no name can climb out of its folder or name another.
std::string EscapeFileName(const std::string& name);

}  // namespace pdv
