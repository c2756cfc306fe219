/*
 * A recursive-descent parser over a string_view: ParseJson builds a Parser, whose Document reads
 * one Value and then demands that only blanks remain. Value looks at the first non-blank character
 * to pick a kind, and recurses for object members and array items with a depth count. The string
 * and number readers move the shared cursor pos_. Any failure anywhere returns nullopt up the
 * whole chain, so a partial tree is never handed out. JsonValue::operator[] then reads the result,
 * giving a shared null value for absent keys.
 */
#include "support/MiniJson.h"

#include <cctype>

namespace pdv::test {
namespace {

// Containers may nest at most this deep below the top value; one level more fails, so deeply
// nested input cannot exhaust the stack.
constexpr int kMaxDepth = 32;

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Trailing text after a complete value fails the whole parse; for example "1 x" reads 1 but
    // leaves pos_ on x.
    std::optional<JsonValue> Document() {
        auto value = Value(0);
        Blank();
        if (!value || pos_ != text_.size()) return std::nullopt;
        return value;
    }

  private:
    void Blank() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // Skips blanks first, so callers can expect a delimiter after any amount of whitespace.
    bool Take(char c) {
        Blank();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Matches at the cursor with no blank skipping; Value has already called Blank before trying a
    // word.
    bool Word(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // Reads from an opening quote to the next unescaped quote; running out of text before the
    // closing quote yields nullopt.
    std::optional<std::string> String() {
        if (!Take('"')) return std::nullopt;
        std::string out;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) return std::nullopt;
            const char e = text_[pos_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    if (pos_ + 4 > text_.size()) return std::nullopt;
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const char h = text_[pos_++];
                        if (!std::isxdigit(static_cast<unsigned char>(h))) return std::nullopt;
                        code = code * 16 + static_cast<unsigned>(std::isdigit(h)
                                                                     ? h - '0'
                                                                     : std::tolower(h) - 'a' + 10);
                    }
                    if (code > 0xFF) return std::nullopt;  // the tools write bytes only
                    out += static_cast<char>(code);
                    break;
                }
                default:
                    out += e;
                    break;
            }
        }
        return std::nullopt;
    }

    std::optional<JsonValue> Value(int depth) {
        if (depth > kMaxDepth) return std::nullopt;
        Blank();
        if (pos_ >= text_.size()) return std::nullopt;
        JsonValue value;
        const char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            value.kind = JsonValue::Kind::kObject;
            if (Take('}')) return value;
            do {
                auto key = String();
                if (!key || !Take(':')) return std::nullopt;
                auto member = Value(depth + 1);
                if (!member) return std::nullopt;
                // A repeated key keeps the value of its last occurrence.
                value.members[*key] = std::move(*member);
            } while (Take(','));
            if (!Take('}')) return std::nullopt;
        } else if (c == '[') {
            ++pos_;
            value.kind = JsonValue::Kind::kArray;
            if (Take(']')) return value;
            do {
                auto item = Value(depth + 1);
                if (!item) return std::nullopt;
                value.items.push_back(std::move(*item));
            } while (Take(','));
            if (!Take(']')) return std::nullopt;
        } else if (c == '"') {
            auto text = String();
            if (!text) return std::nullopt;
            value.kind = JsonValue::Kind::kString;
            value.text = std::move(*text);
        } else if (Word("true")) {
            value.kind = JsonValue::Kind::kBool;
            value.boolean = true;
        } else if (Word("false")) {
            value.kind = JsonValue::Kind::kBool;
        } else if (Word("null")) {
            value.kind = JsonValue::Kind::kNull;
        } else {
            // Anything that is not a container, string or word is read as an optional minus and
            // decimal digits; a bare "-" or a letter leaves pos_ at start and fails.
            const bool negative = text_[pos_] == '-';
            if (negative) ++pos_;
            const std::size_t start = pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
                // Allows at most 18 digits, so the value stays inside int64_t; for example "-42"
                // accumulates 4, then 42, and is negated to -42.
                if (pos_ - start >= 18) return std::nullopt;  // beyond any count we write
                value.number = value.number * 10 + (text_[pos_] - '0');
                ++pos_;
            }
            if (pos_ == start) return std::nullopt;
            if (negative) value.number = -value.number;
            value.kind = JsonValue::Kind::kNumber;
        }
        return value;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// The static null is shared by every lookup, so the result stays valid after this value is gone; a
// non-object has no members and always lands here.
const JsonValue& JsonValue::operator[](const std::string& key) const {
    static const JsonValue kNull;
    auto it = members.find(key);
    return it == members.end() ? kNull : it->second;
}

std::optional<JsonValue> ParseJson(std::string_view text) {
    return Parser(text).Document();
}

}  // namespace pdv::test
