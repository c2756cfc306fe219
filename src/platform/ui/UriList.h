#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pdv {

// The names of a dropped text/uri-list: one URI a line (CR LF or LF), lines starting with "#"
// left out. A file URI of this machine (no host, "localhost" or localHost) gives its path with
// its %XX escapes undone; any other item (another machine's file, a web address, a path that
// would hold a zero byte) is given as written, which names no local file, so that it can be
// shown when it is refused.
std::vector<std::string> DroppedNames(std::string_view uriList, std::string_view localHost);

}  // namespace pdv
