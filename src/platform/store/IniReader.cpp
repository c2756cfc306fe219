#include "platform/store/IniReader.h"

#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/base/Utf8.h"

namespace pdv {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view TrimBlanks(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

}  // namespace

IniDocument ParseIniText(std::string_view text) {
    IniDocument doc;
    IniSection* current = nullptr;
    std::string_view rest = text;
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        std::string_view line = TrimBlanks(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            // A repeated section is never reached: the first of a name wins, keys and all.
            const auto [it, fresh] = doc.try_emplace(Lower(TrimBlanks(line.substr(1, close - 1))));
            current = fresh ? &it->second : nullptr;
            continue;
        }
        const size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos) continue;
        current->emplace(Lower(TrimBlanks(line.substr(0, eq))),
                         std::string(Unquote(TrimBlanks(line.substr(eq + 1)))));
    }
    return doc;
}

namespace {

struct CachedFile {
    timespec mtime{};
    off_t size = -1;
    ino_t inode = 0;
    std::shared_ptr<const IniDocument> doc;
};

// Returns the parsed file, or nothing when it is missing or empty.
std::shared_ptr<const IniDocument> Load(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, CachedFile> cache;

    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return nullptr;
    std::lock_guard lock(mutex);
    CachedFile& entry = cache[path];
    if (entry.doc && entry.size == st.st_size && entry.inode == st.st_ino &&
        entry.mtime.tv_sec == st.st_mtim.tv_sec && entry.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return entry.doc;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream text;
    text << in.rdbuf();
    entry = CachedFile{st.st_mtim, st.st_size, st.st_ino,
                       std::make_shared<const IniDocument>(ParseIniText(text.str()))};
    return entry.doc;
}

}  // namespace

bool IniFileIsPresent(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

std::string IniReadString(const std::string& path, std::string_view section, std::string_view key,
                          std::size_t bufferSize) {
    if (bufferSize == 0) return {};
    const auto doc = Load(path);
    if (!doc) return {};
    const auto sec = doc->find(Lower(section));
    if (sec == doc->end()) return {};
    const auto value = sec->second.find(Lower(key));
    if (value == sec->second.end()) return {};
    return std::string(CutUtf8(value->second, bufferSize - 1));
}

int IniReadInt(const std::string& path, std::string_view section, std::string_view key) {
    return LeadingInt(IniReadString(path, section, key, SIZE_MAX));
}

int LeadingInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace pdv
