#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pdv {

// The last `limit` bytes of a text, or the whole text when it is shorter. The cut never splits
// a UTF-8 character: the bytes of a character cut in two are dropped, so fewer may remain.
std::string_view TailCut(std::string_view text, size_t limit);

// A text made safe to stand as a PJL value: it can end neither its line nor, when quoted, its
// quotes. Control bytes (CR, LF, ESC and the rest below 0x20, and DEL) become '_'; so does '"'
// in a quoted value. Every other byte, UTF-8 included, passes unchanged.
std::string PjlValue(std::string_view text, bool quoted);

}  // namespace pdv
