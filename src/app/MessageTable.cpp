/*
 * Reads one text of the language file's Message section per call, opening a fresh IniFile each
 * time so no section choice carries over between calls.
 */
#include "app/MessageTable.h"

#include "app/IniFile.h"

namespace pdv {

std::string MessageTable::Text(std::string_view key, std::size_t size) const {
    IniFile file(path_, "Message");
    std::string text;
    file.GetString(text, size, key);
    return text;
}

std::string MessageTable::TextOr(std::string_view key, std::string_view builtIn,
                                 std::size_t size) const {
    std::string text = Text(key, size);
    return text.empty() ? std::string(builtIn) : text;
}

bool MessageTable::IsPresent() const {
    return IniFile(path_, "Message").IsPresent() == 1;
}

}  // namespace pdv
