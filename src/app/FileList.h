#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/base/FixedString.h"

namespace pdv {

inline constexpr int kMaxFiles = 10;
inline constexpr int kMaxPathLength = 259;  // characters of a path; its field holds 260

// The files of one run, in sending order. Shortcuts are stored as their targets.
struct FileList {
    uint16_t Count;
    FixedString<kMaxPathLength + 1> Files[kMaxFiles];
};
static_assert(std::is_trivially_copyable_v<FileList>);

}  // namespace pdv
