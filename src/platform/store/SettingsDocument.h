#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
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

    explicit SettingsDocument(std::string text = {});

    std::optional<Value> Find(std::string_view keyPath, std::string_view name) const;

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
    // A key path and a value name (empty for a section), viewing the text or a change; they
    // match without regard to ASCII case. Views keep a large file from costing an allocation
    // for every value.
    struct Name {
        std::string_view keyPath;
        std::string_view name;
    };
    struct NameHash {
        size_t operator()(const Name& n) const;
    };
    struct NameEqual {
        bool operator()(const Name& a, const Name& b) const;
    };
    // A value: the line of the text that counts for it (npos when it was added), and its entry
    // in changes_ once it was set (npos until then). Lines are read again when asked for.
    struct Slot {
        size_t line = std::string::npos;
        size_t change = std::string::npos;
    };
    struct Change {
        std::string keyPath;  // as first given: what a new line or section is written with
        std::string name;
        Value value;
    };
    // Where a key path's new values go: after this line of the text, or in a new section.
    struct SectionPlace {
        size_t afterLine = std::string::npos;
        size_t newSection = std::string::npos;
    };
    struct NewSection {
        std::string_view keyPath;     // views the first change of the section
        std::vector<size_t> changes;  // its values, in the order they were set
    };

    void AppendLine(std::string& out, const Change& change) const;
    std::optional<Value> ValueOfLine(size_t line) const;

    std::unique_ptr<const std::string> text_;  // on the heap: the views stay valid on a move
    std::vector<Line> lines_;
    std::string eol_ = "\n";
    std::deque<Change> changes_;  // a deque, so the views of its names never move
    std::unordered_map<Name, Slot, NameHash, NameEqual> values_;
    std::unordered_map<Name, SectionPlace, NameHash, NameEqual> sections_;
    std::unordered_map<size_t, std::vector<size_t>> addedAfter_;  // line -> changes
    std::vector<NewSection> newSections_;
    bool modified_ = false;
};

}  // namespace pdv
