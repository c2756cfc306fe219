/*
 * Keeps a settings file's text untouched and records edits beside it, so Text() reproduces every
 * unedited line byte for byte. The constructor splits the text into lines_ and maps each key path
 * and name to the line of its value in values_. It also maps each key path to its last meaningful
 * line in sections_. Set writes into changes_: a value already in the text is rewritten on its own
 * line, a new name under a known path is queued in addedAfter_ behind that path's last line, and a
 * new path collects its values in newSections_, which are written at the end. Find prefers a
 * change over the line, and names match without regard to ASCII case through NameHash and
 * NameEqual.
 */
#include "platform/store/SettingsDocument.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <type_traits>
#include <utility>

namespace pdv {
namespace {

// Written at the top of a file the program creates, for the administrator who opens it.
constexpr std::string_view kNewFileHeading =
    "# Prindova settings. Format: [key path], then name=number:N, name=text:T or\n"
    "# name=binary:HEX. Written by the program; see its README.\n";

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-blind for ASCII letters only; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A trailing '\r' goes with the blanks so CR LF lines parse like LF lines; a leading one stays.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// -1 marks a byte that is not a hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Output never holds a line break or control byte, so a text value stays on its one line. For
// example, "a", TAB, "b" and byte 0x01 become "a\tb\x01". Bytes from 0x80 up pass unchanged, so
// UTF-8 survives.
std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    // Four characters plus the NUL that snprintf writes fill hex[5].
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

std::string UnescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash as the last byte is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        // The branches below undo EscapeText. "\x" counts only with two hex digits after it, so
        // "\x4g" reads as "x4g".
        if (next == 'n')
            out += '\n';
        else if (next == 'r')
            out += '\r';
        else if (next == 't')
            out += '\t';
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

// Whether the typed part of a line holds a value, without building it: every text does.
bool HoldsValue(std::string_view typed) {
    // Only the part before the first ':' decides. "number:abc" holds no value, so its line reads
    // as unreadable.
    const size_t colon = typed.find(':');
    if (colon != std::string_view::npos && Trim(typed.substr(0, colon)) == "text") return true;
    return SettingsDocument::ParseValue(typed).has_value();
}

// What one line of the file is; a header gives its key path, a value line its name.
struct ParsedLine {
    // Blank covers comment lines too; Unreadable is any other line that lacks a name or a value.
    enum class Kind { Blank, Header, Value, Unreadable } kind = Kind::Blank;
    std::string_view keyPath;
    std::string_view name;
};

ParsedLine ParseLine(std::string_view raw) {
    ParsedLine parsed;
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') return parsed;  // comment
    // The ']' must end the trimmed line: "[a] x" is no header.
    if (line.front() == '[' && line.back() == ']') {
        parsed.kind = ParsedLine::Kind::Header;
        parsed.keyPath = Trim(line.substr(1, line.size() - 2));
        return parsed;
    }
    parsed.kind = ParsedLine::Kind::Unreadable;
    // The first '=' splits the line, so a name can never hold '=' while a value can.
    const size_t eq = raw.find('=');
    if (eq == std::string_view::npos) return parsed;
    parsed.name = Trim(raw.substr(0, eq));
    // A line with an empty name or a value that does not parse stays Unreadable. It is kept in the
    // text and still marks its path's last line, but it is never found.
    if (!parsed.name.empty() && HoldsValue(raw.substr(eq + 1)))
        parsed.kind = ParsedLine::Kind::Value;
    return parsed;
}

// A parsed value built where it is returned: moving a finished variant into the optional makes
// some compilers warn of an uninitialised string under the sanitizers.
template <class T>
std::optional<SettingsDocument::Value> Parsed(T&& value) {
    return std::optional<SettingsDocument::Value>(
        std::in_place, std::in_place_type<std::decay_t<T>>, std::forward<T>(value));
}

}  // namespace

std::optional<SettingsDocument::Value> SettingsDocument::ParseValue(std::string_view typed) {
    const size_t colon = typed.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view type = Trim(typed.substr(0, colon));
    std::string_view data = typed.substr(colon + 1);
    // Dropping a '\r' here keeps it out of text values in CR LF files.
    if (!data.empty() && data.back() == '\r') data.remove_suffix(1);
    // Text keeps the blanks after the colon: "text: a" holds " a".
    if (type == "text") return Parsed(UnescapeText(data));
    if (type == "number") {
        data = Trim(data);
        const bool negative = !data.empty() && data.front() == '-';
        if (negative) data.remove_prefix(1);
        uint64_t n = 0;
        // from_chars takes no sign, so "+5", "--1" and an empty number are refused.
        const auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), n);
        if (ec != std::errc() || end != data.data() + data.size()) return std::nullopt;
        // Negatives wrap into the unsigned value: "-1" gives 0xFFFFFFFF and "-2147483648" gives
        // 0x80000000. "-2147483649" and "4294967296" are refused.
        if (negative ? n > 0x80000000ull : n > 0xFFFFFFFFull) return std::nullopt;
        return Parsed(static_cast<uint32_t>(negative ? 0u - n : n));
    }
    if (type == "binary") {
        Binary bytes;
        bytes.reserve(data.size() / 2);
        int high = -1;
        for (char c : data) {
            // Blanks may fall anywhere, even between a byte's two digits: "a b" gives 0xAB.
            if (IsBlank(c)) continue;
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            if (high < 0) {
                high = d;
            } else {
                bytes.push_back(static_cast<uint8_t>(high * 16 + d));
                high = -1;
            }
        }
        // An odd count of digits is refused; "binary:" alone is an empty value.
        if (high >= 0) return std::nullopt;
        return Parsed(std::move(bytes));
    }
    return std::nullopt;
}

std::string SettingsDocument::FormatValue(const Value& value) {
    // Numbers are written unsigned, so a value read from "number:-1" is written back as
    // "number:4294967295".
    if (const auto* n = std::get_if<uint32_t>(&value)) return "number:" + std::to_string(*n);
    if (const auto* t = std::get_if<std::string>(&value)) return "text:" + EscapeText(*t);
    std::string out = "binary:";
    for (uint8_t b : std::get<Binary>(value)) {
        // Lower-case digits; ParseValue reads either case.
        static constexpr char kHex[] = "0123456789abcdef";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

size_t SettingsDocument::NameHash::operator()(const Name& n) const {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a over the lower-cased bytes
    const auto add = [&](std::string_view s) {
        for (char c : s)
            hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
    };
    add(n.keyPath);
    // 0x100 cannot be a byte, so moving bytes between path and name changes what is hashed: "ab"
    // with "c" and "a" with "bc" differ.
    hash = (hash ^ 0x100) * 1099511628211ull;  // apart from every byte
    add(n.name);
    return static_cast<size_t>(hash);
}

bool SettingsDocument::NameEqual::operator()(const Name& a, const Name& b) const {
    return SameName(a.keyPath, b.keyPath) && SameName(a.name, b.name);
}

SettingsDocument::SettingsDocument(std::string text)
    : text_(std::make_unique<const std::string>(std::move(text))) {
    const std::string_view all = *text_;
    const size_t firstEnd = all.find('\n');
    // New lines copy the first line's end: CR LF when it has one, else eol_ keeps its initial
    // value.
    if (firstEnd != std::string::npos && firstEnd > 0 && all[firstEnd - 1] == '\r') eol_ = "\r\n";
    // A byte-order mark stays part of the first line's bytes but is no part of its meaning.
    const size_t bom = all.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // One value a line at most: sized once, the tables are never rebuilt while the file is read.
    const size_t lineCount = static_cast<size_t>(std::count(all.begin(), all.end(), '\n')) + 1;
    lines_.reserve(lineCount);
    values_.reserve(lineCount);
    std::string_view currentPath;  // lines before the first header belong to the key path ""
    SectionPlace* current = nullptr;
    for (size_t begin = 0; begin < all.size();) {
        const size_t eol = all.find('\n', begin);
        const size_t end = eol == std::string::npos ? all.size() : eol;
        const size_t index = lines_.size();
        // end stops before '\n' and next after it; a last line without '\n' has next equal to end.
        lines_.push_back(Line{begin, end, eol == std::string::npos ? end : eol + 1});
        // The mark is skipped only for parsing. lines_ keeps it, so Text() writes it back.
        const size_t from = index == 0 ? bom : begin;
        const ParsedLine parsed = ParseLine(all.substr(from, end - from));
        begin = lines_.back().next;
        // Blank and comment lines neither hold values nor move a path's last line.
        if (parsed.kind == ParsedLine::Kind::Blank) continue;
        if (parsed.kind == ParsedLine::Kind::Header) {
            currentPath = parsed.keyPath;
            current = nullptr;
        }
        // New values of a path go after its last line that is neither blank nor a comment, so
        // a comment that introduces the next section stays with that section.
        if (!current) current = &sections_[Name{currentPath, {}}];
        // Headers, values and unreadable lines all move it, so a path whose header repeats
        // collects new values after its last block. In "[a]\nx=1\n[b]\n[a]\ny=2", a's afterLine is
        // 4.
        current->afterLine = index;
        // A name repeated under a path records its later line, so the last occurrence is the one
        // read and rewritten.
        if (parsed.kind == ParsedLine::Kind::Value)
            values_[Name{currentPath, parsed.name}].line = index;
    }
}

std::optional<SettingsDocument::Value> SettingsDocument::ValueOfLine(size_t line) const {
    const std::string_view raw =
        std::string_view(*text_).substr(lines_[line].begin, lines_[line].end - lines_[line].begin);
    // Only value lines are recorded, so the '=' is present.
    return ParseValue(raw.substr(raw.find('=') + 1));
}

std::optional<SettingsDocument::Value> SettingsDocument::Find(std::string_view keyPath,
                                                              std::string_view name) const {
    const auto it = values_.find(Name{keyPath, name});
    if (it == values_.end()) return std::nullopt;
    // A change, whether an edit or an added value, wins over what the line says.
    if (it->second.change != std::string::npos) return changes_[it->second.change].value;
    return ValueOfLine(it->second.line);
}

// These rules make a written line read back as the same name. Control bytes would split the line,
// edge blanks would be trimmed away, '=' would end the name early, brackets could read as a
// header, and a leading '#' or ';' as a comment.
bool SettingsDocument::IsWritableName(std::string_view keyPath, std::string_view name) {
    const auto hasControl = [](std::string_view s) {
        for (unsigned char c : s)
            if (c < 0x20 || c == 0x7F) return true;
        return false;
    };
    const auto padded = [](std::string_view s) {
        return !s.empty() && (IsBlank(s.front()) || IsBlank(s.back()));
    };
    if (name.empty() || hasControl(name) || hasControl(keyPath) || padded(name) || padded(keyPath))
        return false;
    if (name.find_first_of("=[]") != std::string_view::npos || name.front() == '#' ||
        name.front() == ';')
        return false;
    // The key path may be empty, which names the lines before the first header.
    return keyPath.find_first_of("[]") == std::string_view::npos;
}

bool SettingsDocument::Set(std::string_view keyPath, std::string_view name, const Value& value) {
    if (!IsWritableName(keyPath, name)) return false;
    if (const auto it = values_.find(Name{keyPath, name}); it != values_.end()) {
        Slot& slot = it->second;
        if (slot.change != std::string::npos) {
            // A second edit replaces the pending change, which still rewrites the same line.
            changes_[slot.change].value = value;
        } else {
            // An equal value leaves the text as it was: "number: 05" stays, although it would be
            // written "number:5".
            if (ValueOfLine(slot.line) == value) return true;  // the line stays as written
            slot.change = changes_.size();
            changes_.push_back(Change{std::string(keyPath), std::string(name), value});
        }
        modified_ = true;
        return true;
    }
    // A value the text does not hold yet: its names live in the change, and the tables view them.
    const size_t change = changes_.size();
    const Change& added =
        changes_.emplace_back(Change{std::string(keyPath), std::string(name), value});
    // This slot only gets a change; Text() tells added values from rewritten ones by whether a
    // slot also has a line.
    values_[Name{added.keyPath, added.name}].change = change;
    modified_ = true;
    // A path that is neither in the text nor in an earlier Set starts a new section, written at
    // the end of the file.
    const auto [place, newPath] = sections_.try_emplace(Name{added.keyPath, {}});
    if (newPath) {
        place->second.newSection = newSections_.size();
        newSections_.push_back(NewSection{added.keyPath, {}});
    }
    // A path from the text takes new values behind its last meaningful line, in the order Set
    // received them.
    if (place->second.newSection != std::string::npos)
        newSections_[place->second.newSection].changes.push_back(change);
    else
        addedAfter_[place->second.afterLine].push_back(change);
    return true;
}

void SettingsDocument::AppendLine(std::string& out, const Change& change) const {
    // Written as name=type:value, with no blanks around '='.
    out += change.name;
    out += '=';
    out += FormatValue(change.value);
    out += eol_;
}

std::string SettingsDocument::Text() const {
    const std::string& text = *text_;
    std::unordered_map<size_t, const Change*> rewritten;
    // Only slots with both a line and a change are edits of existing lines.
    for (const auto& [name, slot] : values_)
        if (slot.change != std::string::npos && slot.line != std::string::npos)
            rewritten[slot.line] = &changes_[slot.change];
    const auto appendAdded = [&](std::string& out, const std::vector<size_t>& changes) {
        for (size_t change : changes) AppendLine(out, changes_[change]);
    };

    std::string out;
    out.reserve(text.size() + 256);
    // The heading goes only into a file that had no text and gets new sections.
    if (text.empty() && !newSections_.empty()) out += kNewFileHeading;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (const auto it = rewritten.find(i); it != rewritten.end()) {
            // The name stays as written, blanks and case included; only the typed value changes.
            size_t typeAt = text.find('=', line.begin) + 1;
            while (IsBlank(text[typeAt])) ++typeAt;
            // The line holds '=', so it is not empty and end - 1 lies inside it.
            const bool cr = text[line.end - 1] == '\r';  // a CR LF line end
            // Everything up to the type is copied: name, '=' and the blanks after it. The old
            // typed value is dropped, so "Name = text:a\r\n" set to 7 becomes "Name =
            // number:7\r\n".
            out.append(text, line.begin, typeAt - line.begin);
            out += FormatValue(it->second->value);
            out.append(text, line.end - (cr ? 1 : 0), line.next - line.end + (cr ? 1 : 0));
        } else {
            // Untouched lines, a byte-order mark included, are copied with their own line ends.
            out.append(text, line.begin, line.next - line.begin);
        }
        const auto added = addedAfter_.find(i);
        if (added == addedAfter_.end()) continue;
        if (line.next == line.end) out += eol_;  // the last line had no line end
        appendAdded(out, added->second);
    }
    for (const NewSection& section : newSections_) {
        // Each new section follows a blank line: output ending "x=1" becomes "x=1\n\n[path]\n",
        // followed by its values.
        if (!out.empty() && out.back() != '\n') out += eol_;
        out += eol_;
        out += '[';
        out += section.keyPath;
        out += ']';
        out += eol_;
        appendAdded(out, section.changes);
    }
    return out;
}

}  // namespace pdv
