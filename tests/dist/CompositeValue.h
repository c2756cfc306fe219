#pragma once

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads the composite values of window sections (text + place, place, text + width, font)
// by the rules the program's window-text reads follow, and lists the conversions of a format
// text. The program's own reader comes with the windows; until then the shipped file is checked
// against these rules.
namespace pdv::test {

struct CompositeValue {
    std::string text;
    std::vector<int> numbers;
};

// A number field written as a plain integer: optional blanks and sign, then digits only.
inline std::optional<int> PlainInteger(std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    std::string_view digits = field;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoi(std::string(field));
}

// Splits a value into an optional leading text field and numberCount number fields. Nothing
// when the program could not read it (a missing field, an empty last field, a lone or unclosed
// quote), and, stricter than the program, when a number is not a plain integer or further
// fields follow: a shipped file has no use for either.
inline std::optional<CompositeValue> ParseComposite(std::string_view value, bool withText,
                                                    size_t numberCount) {
    CompositeValue out;
    std::string_view rest = value;
    if (withText) {
        const size_t open = rest.find('"');
        if (open != std::string_view::npos) {
            const size_t close = rest.find('"', open + 1);
            if (close == std::string_view::npos) return std::nullopt;
            out.text = std::string(rest.substr(open + 1, close - open - 1));
            const size_t comma = rest.find(',', close + 1);
            if (comma == std::string_view::npos) return std::nullopt;
            rest.remove_prefix(comma + 1);
        } else {
            const size_t comma = rest.find(',');
            if (comma == std::string_view::npos) return std::nullopt;
            out.text = std::string(rest.substr(0, comma));
            rest.remove_prefix(comma + 1);
        }
    }
    for (size_t n = 0; n < numberCount; ++n) {
        const size_t comma = rest.find(',');
        const bool last = n + 1 == numberCount;
        if (!last && comma == std::string_view::npos) return std::nullopt;
        if (last && comma != std::string_view::npos) return std::nullopt;
        const auto number = PlainInteger(rest.substr(0, comma));
        if (!number) return std::nullopt;
        out.numbers.push_back(*number);
        if (!last) rest.remove_prefix(comma + 1);
    }
    return out;
}

// The conversion letters of a printf format, in order ("%%" is no conversion): "sd" for
// "%s of %d". A text shown as a format must hold exactly the conversions its caller fills.
inline std::string Conversions(std::string_view format) {
    std::string letters;
    for (size_t at = format.find('%'); at != std::string_view::npos; at = format.find('%', at)) {
        ++at;
        if (at < format.size() && format[at] == '%') {
            ++at;
            continue;
        }
        while (at < format.size() &&
               std::string_view("-+ #0123456789.lhz").find(format[at]) != std::string_view::npos)
            ++at;
        letters += at < format.size() ? format[at] : '?';
    }
    return letters;
}

}  // namespace pdv::test
