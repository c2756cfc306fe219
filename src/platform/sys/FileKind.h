#pragma once

#include <string>

namespace pdv {

// Whether path names a regular file now (a link counts as its target): not a folder, a device,
// a pipe or nothing.
bool IsRegularFile(const std::string& path);

}  // namespace pdv
