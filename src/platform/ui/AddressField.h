#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/Control.h"

namespace pdv {

// A four-part IPv4 address field: four small parts of up to three digits, separated by dots.
//
// Typing goes to the current part: digits and control characters are accepted; "." moves on to
// the next part when the current one is not empty and is dropped otherwise; anything else is
// dropped. A paste puts the digits of its text (as many as fit) in at the caret. A part whose
// number reaches 256 or more becomes "255"; a part that now holds three characters moves the
// focus on. Keys: Home / End go to the start of the first / end of the last part; Left at the
// start of a part and Right at its end move to the neighbour part; the keypad's decimal key is
// swallowed. A click lands on the part under it (-1: the first part, caret at its start; 4: the
// last part, caret at its end).
class AddressField : public Control {
  public:
    AddressField(Dialog& owner, int id, unsigned style)
        : Control(owner, ControlKind::AddressField, id, style) {}

    const std::string& PartText(int part) const { return parts_.at(part); }
    int CurrentPart() const { return current_; }
    int Caret() const { return caret_; }
    // The four numbers (an empty part gives 0); returns the number of parts that are not empty.
    int ReadAddress(std::array<std::uint8_t, 4>& numbers) const;
    // Fills the four parts; all empty clears the field.
    void SetAddress(const std::array<std::uint8_t, 4>& numbers);
    void Clear();
    // A part's rectangle in client pixels: a quarter of the control's width less 4 pixels for
    // the separator that follows it.
    Rect PartRect(int part) const;

    bool OnInput(const UserInput& input) override;
    void OnFocus(bool gained) override;

  private:
    void TypeChar(char32_t c);
    void Paste(std::string_view text);
    // Puts digits in at the caret of the current part, then applies the part's rules.
    void InsertDigits(const std::string& digits);
    void PressKey(int key);
    void MoveTo(int part, int caret);
    void SetPart(int part, std::string text);

    std::array<std::string, 4> parts_;
    int current_ = 0;
    int caret_ = 0;
};

}  // namespace pdv
