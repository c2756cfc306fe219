#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pdv {

// The user-visible texts: the section "Message" of the language file, read by IDS_* key.
// "\n" written in a text is a line break.
class MessageTable {
public:
    explicit MessageTable(std::string languageFilePath) : path_(std::move(languageFilePath)) {}

    // The text, cut to size - 1 bytes; empty when the key is missing.
    std::string Text(std::string_view key, std::size_t size = 256) const;
    // The same, or `builtIn` when the key is missing or empty (a damaged or older language file).
    std::string TextOr(std::string_view key, std::string_view builtIn,
                       std::size_t size = 256) const;
    bool IsPresent() const;

private:
    std::string path_;
};

}  // namespace pdv
