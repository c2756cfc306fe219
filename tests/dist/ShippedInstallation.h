#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/IniReader.h"

// The sample installation and sample documents as shipped in the source tree, and the small
// readers the checks of them need beyond the program's own accessors.
namespace pdv::test {

inline std::string DistFolder() {
    return std::string(PDV_SOURCE_DIR) + "/dist";
}
inline std::string DistFile(std::string_view name) {
    return DistFolder() + "/" + std::string(name);
}
inline std::string SampleFile(std::string_view name) {
    return std::string(PDV_SOURCE_DIR) + "/samples/" + std::string(name);
}
inline constexpr std::string_view kLanguageFile = "English.ini";

inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The keys of one section, in file order, as the program's reader sees them (blanks trimmed,
// comment lines skipped). The reader itself has no listing, and the checks need to know what
// a section holds beyond the keys they ask for.
inline std::vector<std::string> SectionKeys(const std::string& path, std::string_view section) {
    std::vector<std::string> keys;
    std::istringstream lines(FileBytes(path));
    bool inside = false;
    const auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
            s.remove_suffix(1);
        return s;
    };
    for (std::string line; std::getline(lines, line);) {
        const std::string_view text = trim(line);
        if (text.empty() || text.front() == ';' || text.front() == '#') continue;
        if (text.front() == '[') {
            inside = text.size() > 1 && trim(text.substr(1, text.find(']') - 1)) == section;
            continue;
        }
        const size_t eq = text.find('=');
        if (inside && eq != std::string_view::npos) keys.emplace_back(trim(text.substr(0, eq)));
    }
    return keys;
}

// Whether a text has the given shape: '9' stands for a digit, 'X' for an upper-case hex digit,
// every other character for itself.
inline bool FitsShape(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        if (shape[i] == '9'   ? !digit
            : shape[i] == 'X' ? !(digit || (c >= 'A' && c <= 'F'))
                              : c != shape[i])
            return false;
    }
    return true;
}

// A value as the window-text reads take it: raw (no line-break rule), cut to 255 bytes.
inline std::string RawValue(std::string_view file, std::string_view section, std::string_view key) {
    return IniReadString(DistFile(file), section, key, 256);
}

}  // namespace pdv::test
