#include "platform/store/IniReader.h"

#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/Utf8.h"
#include "platform/store/IniDocument.h"

namespace pdv {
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
    entry = CachedFile{};  // the old document goes before the new one is read
    // A file too large for the document reads as empty; it is not read at all.
    if (static_cast<std::size_t>(st.st_size) > IniDocument::kLargestText) return nullptr;
    // Read straight into the one string the document keeps: no second copy of a large file.
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    in.read(text.data(), st.st_size);
    text.resize(static_cast<std::size_t>(in.gcount()));
    entry = CachedFile{st.st_mtim, st.st_size, st.st_ino,
                       std::make_shared<const IniDocument>(std::move(text))};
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
    const auto value = doc->Find(section, key);
    if (!value) return {};
    return std::string(CutUtf8(*value, bufferSize - 1));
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
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace pdv
