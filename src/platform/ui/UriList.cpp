/*
 * Turns a dropped text/uri-list into names. Each line that is not a comment is tried as a file URI
 * of this machine and becomes its unescaped path, or else is kept as written. LocalPath checks the
 * scheme, host and path shape, and Unescaped undoes %XX escapes. Both answer nothing on failure,
 * so DroppedNames falls back to the raw line.
 */
#include "platform/ui/UriList.h"

#include <optional>

namespace pdv {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two more characters, so "%4" at the end refuses the whole text.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const char byte = static_cast<char>(high * 16 + low);
        // A %00 escape is refused, which leaves the line as written.
        if (byte == '\0') return std::nullopt;
        out += byte;
        i += 2;
    }
    return out;
}

// The local path of a file URI; nothing for anything else.
std::optional<std::string> LocalPath(std::string_view uri, std::string_view localHost) {
    constexpr std::string_view kScheme = "file:";
    // The scheme is compared without case, so "FILE:" passes too.
    if (uri.size() < kScheme.size() || !SameNoCase(uri.substr(0, kScheme.size()), kScheme))
        return std::nullopt;
    std::string_view rest = uri.substr(kScheme.size());
    // A query or fragment means the URI is not a plain path.
    if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !SameNoCase(host, "localhost") &&
            (localHost.empty() || !SameNoCase(host, localHost)))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    // The path must be absolute, so "file:tmp/x" is refused.
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    return Unescaped(rest);
}

}  // namespace

std::vector<std::string> DroppedNames(std::string_view uriList, std::string_view localHost) {
    std::vector<std::string> names;
    while (!uriList.empty()) {
        const std::size_t end = uriList.find('\n');
        std::string_view line = uriList.substr(0, end);
        // Without a newline, the last line takes the rest of the list.
        uriList.remove_prefix(end == std::string_view::npos ? uriList.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (auto path = LocalPath(line, localHost))
            names.push_back(std::move(*path));
        else
            names.emplace_back(line);
    }
    return names;
}

}  // namespace pdv
