/*
 * Restricts what the department code edit accepts. The restriction has three parts: rules read
 * from the language file, a per-character filter while typing, and a filter over the whole text
 * after a paste. Attach wires both filters onto an existing edit, so it must run after the control
 * exists.
 */
#include "ui/CDeptCodeEdit.h"

#include "app/IniFile.h"
#include "app/PrintSettings.h"

namespace pdv {
namespace {

// Length used when LimitText is missing or outside 1 to kMaxDeptCodeLength.
constexpr std::size_t kDefaultLimit = 8;

bool IsAsciiLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}
bool IsAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

}  // namespace

DeptCodeRules ReadDeptCodeRules(const std::string& languageFile) {
    IniFile ini(languageFile, "DeptCode");
    DeptCodeRules rules;
    std::string alphabet;
    // Only the exact text "TRUE" allows letters: "true" or "Yes" leave codes digit-only.
    ini.GetString(alphabet, 16, "Alphabet");
    rules.letters = alphabet == "TRUE";
    const int limit = ini.GetInt("LimitText");
    // A missing key reads here as a value outside the range and so falls back to 8; 0 or 501 do
    // the same.
    rules.limit =
        limit >= 1 && limit <= kMaxDeptCodeLength ? static_cast<std::size_t>(limit) : kDefaultLimit;
    return rules;
}

// Examples: "A-12" gives "12" without letters and "A12" with them; "ä5" gives "5" either way.
std::string FilterDeptCode(std::string_view text, bool letters) {
    std::string kept;
    // Bytes of characters beyond ASCII are never letters or digits here, so such a character
    // goes with all its bytes.
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (IsAsciiDigit(code) || (letters && IsAsciiLetter(code))) kept += c;
    }
    return kept;
}

void CDeptCodeEdit::Attach(Edit& edit, const DeptCodeRules& rules) {
    // The typing filter below lets letters through, so it is this digits-only flag that keeps
    // letters out when the rules forbid them.
    edit.SetDigitsOnly(!rules.letters);
    edit.SetLimit(rules.limit);
    edit.SetCharFilter(
        [](char32_t c) { return (c >= 1 && c <= 31) || IsAsciiDigit(c) || IsAsciiLetter(c); });
    // The paste hook reads its letters rule back from the edit's digits-only flag rather than
    // capturing `rules`, so the two rules stay in step.
    edit.SetPasteHook([](Edit& pasted) {
        const std::string kept = FilterDeptCode(pasted.Text(), !pasted.IsDigitsOnly());
        // An unchanged text is left alone, so the caret stays where the paste put it; only a
        // trimmed text moves the caret to its end.
        if (kept == pasted.Text()) return;
        pasted.SetText(kept);
        pasted.SetSelection(static_cast<int>(kept.size()), static_cast<int>(kept.size()));
    });
}

}  // namespace pdv
