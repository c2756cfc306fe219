/*
 * Keeps what follows the last slash; a path without one is used whole.
 */
#include "app/ShortName.h"

namespace pdv {

std::string ShortDisplayName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return ".../" + std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace pdv
