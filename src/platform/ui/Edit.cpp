/*
 * A one-line text edit control. It keeps its text and a selection pair, selStart_ and selEnd_,
 * where either end may be the larger. OnInput turns typing, pasting and keys into edits through
 * TypeChar, PressKey and ReplaceSelection. Every text change passes through ApplyText, which
 * collapses the selection to a caret, reports the change and sends a Changed command. Style flags
 * start from the constructor's style bits; each setter except SetWantsAllKeys then reports a style
 * change.
 */
#include "platform/ui/Edit.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/TextChars.h"
#include "platform/ui/UserInput.h"

namespace pdv {

Edit::Edit(Dialog& owner, int id, unsigned style)
    : Control(owner, ControlKind::Edit, id, style),
      digitsOnly_(style & cstyle::kDigitsOnly),
      password_(style & cstyle::kPassword),
      readOnly_(style & cstyle::kReadOnly) {}

// Puts the caret at 0 and still sends Changed. It does not check the limit, the digits-only rule
// or read-only.
void Edit::SetText(std::string_view text) {
    ApplyText(std::string(text), 0);
}

void Edit::SetLimit(std::size_t characters) {
    limit_ = characters;
    Changed(change::kStyle);
}

void Edit::SetDigitsOnly(bool digitsOnly) {
    digitsOnly_ = digitsOnly;
    Changed(change::kStyle);
}

void Edit::SetPassword(bool password) {
    password_ = password;
    Changed(change::kStyle);
}

void Edit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    Changed(change::kStyle);
}

// No change is reported, since this flag only decides whether OnInput keeps Enter, Esc and Tab.
void Edit::SetWantsAllKeys(bool wants) {
    wantsAllKeys_ = wants;
}

std::size_t Edit::Length() const {
    return CountChars(text_);
}

void Edit::SetSelection(int start, int end) {
    const int length = static_cast<int>(Length());
    selStart_ = std::clamp(start, 0, length);
    // A negative end selects to the end of the text. With length 5, SetSelection(2, -1) gives
    // 2..5, and SetSelection(-3, 9) gives 0..5.
    selEnd_ = end < 0 ? length : std::clamp(end, 0, length);
    SelectionChanged();
}

void Edit::SelectionChanged() {
    Changed(change::kState);
}

void Edit::ApplyText(std::string text, int caret) {
    text_ = std::move(text);
    selStart_ = selEnd_ = caret;
    Changed(change::kText | change::kState);
    Command(CommandCode::Changed);
}

void Edit::ReplaceSelection(std::string_view text) {
    std::u32string chars = ToChars(text_);
    // min and max are used because selStart_ may be past selEnd_.
    const auto from = static_cast<std::size_t>(std::min(selStart_, selEnd_));
    const auto to = static_cast<std::size_t>(std::max(selStart_, selEnd_));
    const std::u32string inserted = ToChars(text);
    // For example, text "abcd" with a selection of 3..1 gives from 1 and to 3. Inserting "X"
    // yields "aXd" with the caret at 2.
    chars.replace(from, to - from, inserted);
    ApplyText(FromChars(chars), static_cast<int>(from + inserted.size()));
}

void Edit::TypeChar(char32_t c) {
    // The filter runs first, even for backspace, so a filter that rejects '\b' also blocks
    // deleting.
    if (charFilter_ && !charFilter_(c)) return;
    if (readOnly_) return;
    std::u32string chars = ToChars(text_);
    const auto from = static_cast<std::size_t>(std::min(selStart_, selEnd_));
    const auto to = static_cast<std::size_t>(std::max(selStart_, selEnd_));
    // Backspace deletes the selection if there is one, otherwise the character before the caret.
    // At position 0 with nothing selected it changes nothing and sends no command.
    if (c == U'\b') {
        if (from != to) {
            chars.erase(from, to - from);
            ApplyText(FromChars(chars), static_cast<int>(from));
        } else if (from > 0) {
            chars.erase(from - 1, 1);
            ApplyText(FromChars(chars), static_cast<int>(from - 1));
        }
        return;
    }
    // All other control characters and DEL are dropped. This check comes after backspace, so
    // backspace still works in digit-only fields.
    if (c < 0x20 || c == 0x7F) return;
    if (digitsOnly_ && (c < U'0' || c > U'9')) return;
    // The check uses the resulting length. With limit 4 and text "abcd" with "bc" selected,
    // 4-2+1=3 is accepted. With nothing selected, 5 is over the limit and rejected.
    if (limit_ && chars.size() - (to - from) + 1 > limit_) return;
    chars.replace(from, to - from, 1, c);
    ApplyText(FromChars(chars), static_cast<int>(from + 1));
}

void Edit::PressKey(int key) {
    const int length = static_cast<int>(Length());
    const int low = std::min(selStart_, selEnd_);
    const int high = std::max(selStart_, selEnd_);
    auto caretTo = [&](int at) {
        selStart_ = selEnd_ = std::clamp(at, 0, length);
        SelectionChanged();
    };
    switch (key) {
        case vk::kLeft:
            // With a selection, Left collapses to its low end; without one, it moves one left.
            // caretTo stops it at 0.
            caretTo(low == high ? low - 1 : low);
            break;
        case vk::kRight:
            caretTo(low == high ? high + 1 : high);
            break;
        case vk::kHome:
            caretTo(0);
            break;
        case vk::kEnd:
            caretTo(length);
            break;
        case vk::kDelete:
            // Delete does nothing at the end with nothing selected. Otherwise it widens an empty
            // selection by one character and replaces it with nothing.
            if (readOnly_ || (low == high && high == length)) break;
            if (low == high) selEnd_ = high + 1;
            ReplaceSelection("");
            break;
        case vk::kBack:
            TypeChar(U'\b');
            break;
        default:
            break;
    }
}

bool Edit::OnInput(const UserInput& input) {
    switch (input.kind) {
        case InputKind::Type:
            // Each character goes through TypeChar on its own, so the filter and limit apply to
            // each one, and every accepted character sends its own Changed.
            for (char32_t c : ToChars(input.text)) TypeChar(c);
            return true;
        case InputKind::Paste: {
            // A read-only edit still consumes the paste.
            if (readOnly_) return true;
            // A one-line edit takes the first line of what is pasted.
            std::u32string chars = ToChars(input.text.substr(0, input.text.find_first_of("\r\n")));
            if (limit_) {
                // kept counts the characters outside the selection. For example, limit 10 and
                // length 8 with 3 selected gives kept 5, so at most 5 characters are pasted. Paste
                // skips charFilter_ and the digits-only rule.
                const std::size_t kept =
                    Length() - static_cast<std::size_t>(std::abs(selEnd_ - selStart_));
                chars.resize(std::min(chars.size(), limit_ > kept ? limit_ - kept : 0));
            }
            ReplaceSelection(FromChars(chars));
            // The hook runs after the replacement, so it sees the new text.
            if (pasteHook_) pasteHook_(*this);
            return true;
        }
        case InputKind::Key:
            // A key hook that returns true takes the key before anything else.
            if (keyHook_ && keyHook_(input.value)) return true;
            // Returning wantsAllKeys_ (false by default) leaves Enter, Esc and Tab to the caller.
            if (input.value == vk::kReturn || input.value == vk::kEscape || input.value == vk::kTab)
                return wantsAllKeys_;
            // All other keys are reported as handled, even ones PressKey ignores.
            PressKey(input.value);
            return true;
        default:
            return false;
    }
}

void Edit::OnFocus(bool gained) {
    // Focus changes reach the dialog as SetFocus and KillFocus commands.
    Command(gained ? CommandCode::SetFocus : CommandCode::KillFocus);
}

}  // namespace pdv
