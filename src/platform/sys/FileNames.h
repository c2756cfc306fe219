#pragma once

#include <cstddef>
#include <string>

namespace pdv {

// A name from a configuration file made safe as one component of a path: '/', '%', control bytes
// and a leading '.' are written as %XX, so no name can climb out of its folder or name another.
std::string EscapeFileName(const std::string& name);

// The name (without its ending) of a file that stands for one installation's running program in
// the user's runtime folder: "pdv-<uid>-" and the installation's lock name, escaped. When that is
// longer than maxLength it is cut and ended by a hash of the whole lock name, so that names stay
// apart. Empty when maxLength leaves no room for the user and the hash.
std::string InstanceFileStem(const std::string& lockName, size_t maxLength);

}  // namespace pdv
