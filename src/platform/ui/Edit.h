#pragma once

#include <cstddef>
#include <functional>

#include "platform/ui/Control.h"

namespace pdv {

// A one-line edit. Its text is UTF-8; limits, the selection and the caret count characters.
// Every change of the text, typed, pasted or set by the program, tells the dialog Changed;
// losing the focus tells it KillFocus.
//
// A typed character passes, in this order: the key hook is not involved; the character filter
// (false drops it); read-only drops everything; digits-only drops printable non-digits; the limit
// drops what would make the text longer. Backspace ("\b") deletes the selection or the character
// before the caret; other control characters change nothing. A paste inserts what fits the limit
// (digits-only does not apply to pastes, as with the window system), then the paste hook runs.
class Edit : public Control {
  public:
    using CharFilter = std::function<bool(char32_t)>;
    // Sees every key first; true means handled, nothing else happens with it.
    using KeyHook = std::function<bool(int key)>;
    using PasteHook = std::function<void(Edit&)>;

    Edit(Dialog& owner, int id, unsigned style);

    void SetText(std::string_view text) override;  // also puts the caret at the start

    // 0: no limit of our own.
    std::size_t Limit() const { return limit_; }
    void SetLimit(std::size_t characters);
    bool IsDigitsOnly() const { return digitsOnly_; }
    void SetDigitsOnly(bool digitsOnly);
    bool IsPassword() const { return password_; }
    void SetPassword(bool password);
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // Enter, Esc and Tab go to the key hook instead of the dialog.
    bool WantsAllKeys() const { return wantsAllKeys_; }
    void SetWantsAllKeys(bool wants);

    void SetCharFilter(CharFilter filter) { charFilter_ = std::move(filter); }
    void SetKeyHook(KeyHook hook) { keyHook_ = std::move(hook); }
    void SetPasteHook(PasteHook hook) { pasteHook_ = std::move(hook); }

    // Selection from `start` to `end` (characters; the caret at `end`); -1 as end: to the end.
    void SetSelection(int start, int end);
    int SelectionStart() const { return selStart_; }
    int SelectionEnd() const { return selEnd_; }
    std::size_t Length() const;
    // Replaces the selection as typing would, without the filters; tells the dialog Changed.
    void ReplaceSelection(std::string_view text);

    bool OnInput(const UserInput& input) override;
    void OnFocus(bool gained) override;

    // One typed character, through the filters; used by the address field's parts too.
    void TypeChar(char32_t c);
    // A pressed key after the hook: caret movement and deletion.
    void PressKey(int key);

  private:
    void ApplyText(std::string text, int caret);
    void SelectionChanged();

    std::size_t limit_ = 0;
    bool digitsOnly_ = false;
    bool password_ = false;
    bool readOnly_ = false;
    bool wantsAllKeys_ = false;
    int selStart_ = 0;
    int selEnd_ = 0;
    CharFilter charFilter_;
    KeyHook keyHook_;
    PasteHook pasteHook_;
};

}  // namespace pdv
