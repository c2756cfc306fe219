/*
 * Turns one input-script line into a UserInput. NextWord peels blank-separated words off the
 * front, the first word picks the action, and every action but drop and menu needs a control id
 * parsed by ToInt before the action's own words. Blank and comment lines return nothing with an
 * empty error, while bad lines return nothing with the error text set, so a caller tells them
 * apart by the error.
 */
#include "platform/ui/InputScript.h"

#include <charconv>
#include <utility>
#include <vector>

#include "platform/ui/WindowMessages.h"

namespace pdv {
namespace {

// Key names match exactly and are case-sensitive, so "Enter" is an unknown key.
constexpr std::pair<std::string_view, int> kKeys[] = {
    {"enter", vk::kReturn}, {"escape", vk::kEscape}, {"tab", vk::kTab},   {"left", vk::kLeft},
    {"right", vk::kRight},  {"up", vk::kUp},         {"down", vk::kDown}, {"home", vk::kHome},
    {"end", vk::kEnd},      {"delete", vk::kDelete}, {"back", vk::kBack}, {"decimal", vk::kDecimal},
};

// A leading '+' is removed here because from_chars does not accept one, so "+1" gives 1 and "-1"
// gives -1. The whole word must be consumed: "1x", "" and a lone "+" all fail, and so does a
// number outside the int range.
bool ToInt(std::string_view word, int& value) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size() && !word.empty();
}

}  // namespace

// Only spaces separate words, not tabs. For "  a  b" this returns "a" and leaves " b", because
// just the one space after the word is consumed.
std::string_view NextWord(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const std::size_t end = rest.find(' ');
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return word;
}

std::optional<UserInput> ParseScriptLine(std::string_view line, std::string& error) {
    error.clear();
    // Drops the carriage return of CRLF script files so it cannot end up in the last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view rest = line;
    const std::string_view verb = NextWord(rest);
    // Only a first word starting with '#' makes a comment. A '#' later in the line is an ordinary
    // word.
    if (verb.empty() || verb.front() == '#') return std::nullopt;
    if (verb == "drop") {
        std::vector<std::string> files;
        for (auto word = NextWord(rest); !word.empty(); word = NextWord(rest))
            files.emplace_back(word);
        // drop takes no control id. Each word is one file, so names with spaces split, and a drop
        // with no files is still accepted.
        return UserInput::Of(InputKind::DropFiles).WithFiles(std::move(files));
    }
    if (verb == "menu") {
        // A command of the window's system menu (the title bar's window menu on the desktop).
        int command = 0;
        // Needs exactly one positive number and nothing after it.
        if (ToInt(NextWord(rest), command) && command > 0 && NextWord(rest).empty())
            return UserInput::Of(InputKind::SysCommand).WithValue(command);
        error = "menu needs a system-menu command number";
        return std::nullopt;
    }
    int id = 0;
    // The id check comes before the verb is matched, so an unknown verb with no id reports the
    // missing id. Zero and negative ids pass.
    if (!ToInt(NextWord(rest), id)) {
        error = "a control id must follow \"" + std::string(verb) + "\"";
        return std::nullopt;
    }
    int number = 0;
    if (verb == "click") return UserInput::Of(InputKind::Click, id);
    if (verb == "focus") return UserInput::Of(InputKind::Focus, id);
    // A missing or unparsable row gives -1 instead of an error.
    if (verb == "dblclick") {
        const std::string_view row = NextWord(rest);
        return UserInput::Of(InputKind::DoubleClick, id)
            .WithItem(row.empty() || !ToInt(row, number) ? -1 : number);
    }
    // The text is everything after the space that follows the id, so "type 5  ab" types " ab" with
    // its leading blank kept.
    if (verb == "type") return UserInput::Of(InputKind::Type, id).WithText(rest);
    if (verb == "paste") return UserInput::Of(InputKind::Paste, id).WithText(rest);
    if (verb == "key") {
        const std::string_view name = NextWord(rest);
        for (const auto& [keyName, key] : kKeys) {
            if (keyName == name) return UserInput::Of(InputKind::Key, id).WithValue(key);
        }
        error = "unknown key \"" + std::string(name) + "\"";
        return std::nullopt;
    }
    if (verb == "check") {
        const bool parsed = ToInt(NextWord(rest), number);
        const std::string_view state = NextWord(rest);
        if (parsed && (state == "on" || state == "off"))
            return UserInput::Of(InputKind::CheckRow, id).WithItem(number).WithOn(state == "on");
        error = "check needs a row and on or off";
        return std::nullopt;
    }
    // "1,3" gives rows 1 and 3, and a trailing comma is ignored. An empty part such as "1,,3" is
    // an error, while no list at all gives an empty row set.
    if (verb == "select") {
        std::vector<int> rows;
        std::string_view list = NextWord(rest);
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            if (!ToInt(list.substr(0, comma), number)) {
                error = "select needs rows separated by commas";
                return std::nullopt;
            }
            rows.push_back(number);
            list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
        }
        return UserInput::Of(InputKind::SelectRows, id).WithItems(std::move(rows));
    }
    // spin carries its number as a value, while choose and column carry it as an item. Words after
    // the number are ignored.
    const std::pair<std::string_view, InputKind> numbered[] = {{"choose", InputKind::SelectItem},
                                                               {"spin", InputKind::Spin},
                                                               {"column", InputKind::ColumnClick}};
    for (const auto& [name, kind] : numbered) {
        if (verb != name) continue;
        if (!ToInt(NextWord(rest), number)) {
            error = std::string(verb) + " needs a number";
            return std::nullopt;
        }
        UserInput input = UserInput::Of(kind, id);
        return kind == InputKind::Spin ? input.WithValue(number) : input.WithItem(number);
    }
    error = "unknown action \"" + std::string(verb) + "\"";
    return std::nullopt;
}

}  // namespace pdv
