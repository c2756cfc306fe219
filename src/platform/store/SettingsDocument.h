#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace pdv {

// The settings file as written, line by line (format in the README). Reading finds the typed
// values; setting a value rewrites only its own line, appends a new value to the end of its
// section and a new section to the end of the file, so comments, the order of lines, lines that
// cannot be read and the line ends stay byte for byte as written. Key paths and value names
// match without regard to ASCII case; of two lines with the same name the later one counts.
// Parsing and every look-up or change take time proportional to their own size, not the file's.
class SettingsDocument {
  public:
    using Binary = std::vector<uint8_t>;
    using Value = std::variant<uint32_t, std::string, Binary>;

    SettingsDocument() = default;
    explicit SettingsDocument(std::string text);

    const Value* Find(std::string_view keyPath, std::string_view name) const;

    // False, with nothing changed, for a name or key path the file could not give back: an empty
    // name, control bytes, '=' '[' ']' in a name, '[' ']' in a key path, blanks around either,
    // or a name beginning with '#' or ';' (a comment).
    bool Set(std::string_view keyPath, std::string_view name, const Value& value);
    static bool IsWritableName(std::string_view keyPath, std::string_view name);

    // True once a Set changed what Text gives.
    bool Modified() const { return modified_; }

    // The whole file; the untouched lines are the bytes it was made from.
    std::string Text() const;

    // The typed part of a line ("number:3", "text:A4", "binary:0a0b"), and its reading; nothing
    // when the text is not one of the three types or its data does not fit the type.
    static std::string FormatValue(const Value& value);
    static std::optional<Value> ParseValue(std::string_view typed);

  private:
    struct Line {
        size_t begin = 0;
        size_t end = 0;   // before the line end
        size_t next = 0;  // after the line end
    };
    // A value: its line in the text (npos when it was added), and whether it was changed.
    struct Slot {
        Value value;
        size_t line = std::string::npos;
        bool changed = false;
        std::string name;  // as first given, for a value the text does not hold yet
    };
    // Where a key path's new values go: after this line of the text, or in a new section.
    struct SectionPlace {
        size_t afterLine = std::string::npos;
        size_t newSection = std::string::npos;
    };
    struct NewSection {
        std::string keyPath;
        std::vector<std::string> keys;
    };

    void AppendLine(std::string& out, std::string_view name, const Value& value) const;

    std::string text_;
    std::vector<Line> lines_;
    std::string eol_ = "\n";
    std::unordered_map<std::string, Slot> values_;            // by lower-cased path '\n' name
    std::unordered_map<std::string, SectionPlace> sections_;  // by lower-cased path
    std::unordered_map<size_t, std::vector<std::string>> addedAfter_;  // line -> keys
    std::vector<NewSection> newSections_;
    bool modified_ = false;
};

}  // namespace pdv
