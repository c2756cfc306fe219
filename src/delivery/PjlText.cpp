#include "delivery/PjlText.h"

namespace pdv {

std::string_view TailCut(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    std::string_view tail = text.substr(text.size() - limit);
    // UTF-8 continuation bytes are 10xxxxxx: they belong to a character that began before.
    while (!tail.empty() && (static_cast<unsigned char>(tail.front()) & 0xC0) == 0x80)
        tail.remove_prefix(1);
    return tail;
}

std::string PjlValue(std::string_view text, bool quoted) {
    std::string out(text);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || (quoted && c == '"')) c = '_';
    }
    return out;
}

}  // namespace pdv
