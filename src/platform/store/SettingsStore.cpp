#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pdv {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string EscapeText(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02x", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string UnescapeText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'n') out += '\n';
        else if (next == 'r') out += '\r';
        else if (next == 't') out += '\t';
        else if (next == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                 HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += next;  // "\\" and any other escaped byte stand for themselves
        }
    }
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<SettingsStore::Value> ParseValue(std::string_view typed) {
    const size_t colon = typed.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view type = Trim(typed.substr(0, colon));
    std::string_view data = typed.substr(colon + 1);
    if (!data.empty() && data.back() == '\r') data.remove_suffix(1);
    if (type == "text") return SettingsStore::Value(UnescapeText(data));
    if (type == "number") {
        data = Trim(data);
        const bool negative = !data.empty() && data.front() == '-';
        if (negative) data.remove_prefix(1);
        uint64_t n = 0;
        const auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), n);
        if (ec != std::errc() || end != data.data() + data.size()) return std::nullopt;
        if (negative ? n > 0x80000000ull : n > 0xFFFFFFFFull) return std::nullopt;
        return SettingsStore::Value(static_cast<uint32_t>(negative ? 0u - n : n));
    }
    if (type == "binary") {
        SettingsStore::Binary bytes;
        int high = -1;
        for (char c : data) {
            if (c == ' ' || c == '\t') continue;
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            if (high < 0) {
                high = d;
            } else {
                bytes.push_back(static_cast<uint8_t>(high * 16 + d));
                high = -1;
            }
        }
        if (high >= 0) return std::nullopt;
        return SettingsStore::Value(std::move(bytes));
    }
    return std::nullopt;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Creates the folders of path's parent, each private to the user.
void MakeParentFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
}

bool ReplaceFile(const std::string& path, const std::string& text) {
    MakeParentFolders(path);
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // The rename itself must reach the disk before we call the settings saved.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    if (const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace

SettingsStore::SettingsStore(std::string filePath) : path_(std::move(filePath)) { Reload(); }

bool SettingsStore::Reload() {
    std::lock_guard lock(mutex_);
    std::ifstream in(path_, std::ios::binary);
    entries_.clear();
    if (!in) return errno == ENOENT;
    std::ostringstream text;
    text << in.rdbuf();
    entries_ = Parse(text.str());
    for (const Entry& change : pending_) Apply(entries_, change);
    return true;
}

std::vector<SettingsStore::Entry> SettingsStore::Parse(std::string_view text) {
    std::vector<Entry> entries;
    std::string keyPath;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        const std::string_view raw = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            keyPath = std::string(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        const size_t eq = raw.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = Trim(raw.substr(0, eq));
        if (name.empty()) continue;
        if (auto value = ParseValue(raw.substr(eq + 1)))
            Apply(entries, Entry{keyPath, std::string(name), std::move(*value)});
    }
    return entries;
}

std::string SettingsStore::Format(const std::vector<Entry>& entries) {
    // Values are grouped under their key path, in the order the paths first appear.
    std::vector<std::string> paths;
    for (const Entry& e : entries) {
        bool known = false;
        for (const auto& p : paths) known = known || SameName(p, e.keyPath);
        if (!known) paths.push_back(e.keyPath);
    }
    std::string out = "# Prindova settings. Format: [key path], then name=number:N, name=text:T or\n"
                      "# name=binary:HEX. Written by the program; see its README.\n";
    for (const auto& path : paths) {
        out += "\n[" + path + "]\n";
        for (const Entry& e : entries) {
            if (!SameName(e.keyPath, path)) continue;
            out += e.name + "=";
            if (const auto* n = std::get_if<uint32_t>(&e.value)) {
                out += "number:" + std::to_string(*n);
            } else if (const auto* t = std::get_if<std::string>(&e.value)) {
                out += "text:" + EscapeText(*t);
            } else {
                out += "binary:";
                for (uint8_t b : std::get<Binary>(e.value)) {
                    char hex[3];
                    std::snprintf(hex, sizeof hex, "%02x", b);
                    out += hex;
                }
            }
            out += "\n";
        }
    }
    return out;
}

void SettingsStore::Apply(std::vector<Entry>& entries, const Entry& change) {
    for (Entry& e : entries) {
        if (SameName(e.keyPath, change.keyPath) && SameName(e.name, change.name)) {
            e.value = change.value;
            return;
        }
    }
    entries.push_back(change);
}

const SettingsStore::Entry* SettingsStore::Find(std::string_view keyPath,
                                                std::string_view name) const {
    for (const Entry& e : entries_)
        if (SameName(e.keyPath, keyPath) && SameName(e.name, name)) return &e;
    return nullptr;
}

std::optional<uint32_t> SettingsStore::GetNumber(std::string_view keyPath,
                                                 std::string_view name) const {
    std::lock_guard lock(mutex_);
    const Entry* e = Find(keyPath, name);
    if (const auto* n = e ? std::get_if<uint32_t>(&e->value) : nullptr) return *n;
    return std::nullopt;
}

std::optional<std::string> SettingsStore::GetText(std::string_view keyPath,
                                                  std::string_view name) const {
    std::lock_guard lock(mutex_);
    const Entry* e = Find(keyPath, name);
    if (const auto* t = e ? std::get_if<std::string>(&e->value) : nullptr) return *t;
    return std::nullopt;
}

std::optional<SettingsStore::Binary> SettingsStore::GetBinary(std::string_view keyPath,
                                                              std::string_view name) const {
    std::lock_guard lock(mutex_);
    const Entry* e = Find(keyPath, name);
    if (const auto* b = e ? std::get_if<Binary>(&e->value) : nullptr) return *b;
    return std::nullopt;
}

void SettingsStore::Set(std::string_view keyPath, std::string_view name, Value value) {
    // Names become lines of the file: a line break or '=' in a name could not be read back.
    if (name.find_first_of("=\r\n") != std::string_view::npos ||
        keyPath.find_first_of("[]\r\n") != std::string_view::npos)
        return;
    std::lock_guard lock(mutex_);
    Entry change{std::string(keyPath), std::string(name), std::move(value)};
    Apply(entries_, change);
    Apply(pending_, change);
}

void SettingsStore::SetNumber(std::string_view keyPath, std::string_view name, uint32_t value) {
    Set(keyPath, name, Value(value));
}

void SettingsStore::SetText(std::string_view keyPath, std::string_view name,
                            std::string_view value) {
    Set(keyPath, name, Value(std::string(value)));
}

void SettingsStore::SetBinary(std::string_view keyPath, std::string_view name, Binary value) {
    Set(keyPath, name, Value(std::move(value)));
}

bool SettingsStore::Commit() {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return true;
    // Merge into what is on disk now, so values written by someone else since we read survive.
    std::vector<Entry> merged;
    if (std::ifstream in(path_, std::ios::binary); in) {
        std::ostringstream text;
        text << in.rdbuf();
        merged = Parse(text.str());
    }
    for (const Entry& change : pending_) Apply(merged, change);
    if (!ReplaceFile(path_, Format(merged))) return false;
    entries_ = std::move(merged);
    pending_.clear();
    return true;
}

}  // namespace pdv
