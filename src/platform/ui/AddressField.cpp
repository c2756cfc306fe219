/*
 * Edits an IPv4 address as four parts of up to three digits, with one current part and a caret
 * inside it. Each edit calls SetPart, which rebuilds the dotted text and sends a text change, then
 * MoveTo, which clamps part and caret and sends a state change. Typed and pasted digits go through
 * InsertDigits, which caps a part at 255 and moves on when it fills.
 */
#include "platform/ui/AddressField.h"

#include <algorithm>

#include "platform/ui/TextChars.h"
#include "platform/ui/UserInput.h"

namespace pdv {
namespace {

constexpr int kLastPart = 3;
constexpr std::size_t kPartDigits = 3;

// Only digits ever reach the parts, so none is checked; an empty part is 0.
int Number(const std::string& part) {
    int number = 0;
    for (char c : part) number = number * 10 + (c - '0');
    return number;
}

}  // namespace

int AddressField::ReadAddress(std::array<std::uint8_t, 4>& numbers) const {
    int filled = 0;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        numbers[i] = static_cast<std::uint8_t>(std::min(Number(parts_[i]), 255));
        filled += !parts_[i].empty();
    }
    return filled;
}

void AddressField::SetAddress(const std::array<std::uint8_t, 4>& numbers) {
    for (int i = 0; i <= kLastPart; ++i)
        SetPart(i, std::to_string(numbers[static_cast<std::size_t>(i)]));
    MoveTo(0, 0);
}

void AddressField::Clear() {
    for (int i = 0; i <= kLastPart; ++i) SetPart(i, {});
    MoveTo(0, 0);
}

Rect AddressField::PartRect(int part) const {
    const Rect& place = Place();
    const int width = place.Width() / 4;
    const int left = place.left + part * width;
    // With a width of 100 each part is 25 wide: part 2 spans left+50 to left+71, leaving a gap of
    // 4.
    return Rect{left, place.top, left + width - 4, place.bottom};
}

void AddressField::SetPart(int part, std::string text) {
    parts_[static_cast<std::size_t>(part)] = std::move(text);
    text_ = parts_[0] + "." + parts_[1] + "." + parts_[2] + "." + parts_[3];
    Changed(change::kText, part);
}

void AddressField::MoveTo(int part, int caret) {
    current_ = std::clamp(part, 0, kLastPart);
    const int length = static_cast<int>(parts_[static_cast<std::size_t>(current_)].size());
    caret_ = std::clamp(caret, 0, length);
    Changed(change::kState, current_);
}

void AddressField::TypeChar(char32_t c) {
    std::string part = parts_[static_cast<std::size_t>(current_)];
    if (c == U'.') {
        // A dot moves on only from a non-empty part that is not the last; otherwise it is dropped.
        if (!part.empty() && current_ < kLastPart) MoveTo(current_ + 1, 0);
        return;
    }
    if (c == U'\b') {
        // Backspace at the start of a part does not reach into the part before.
        if (caret_ == 0) return;
        part.erase(static_cast<std::size_t>(caret_ - 1), 1);
        const int caret = caret_ - 1;
        SetPart(current_, part);
        MoveTo(current_, caret);
        return;
    }
    // A fourth digit in a full part is dropped.
    if (c < U'0' || c > U'9' || part.size() >= kPartDigits) return;
    InsertDigits(std::string(1, static_cast<char>(c)));
}

void AddressField::Paste(std::string_view text) {
    // Only digits stay: a dot or anything else pasted into a part has no number to give.
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    const std::size_t room = kPartDigits - parts_[static_cast<std::size_t>(current_)].size();
    digits.resize(std::min(digits.size(), room));
    if (!digits.empty()) InsertDigits(digits);
}

void AddressField::InsertDigits(const std::string& digits) {
    std::string part = parts_[static_cast<std::size_t>(current_)];
    part.insert(static_cast<std::size_t>(caret_), digits);
    // Example: "25" with the caret at its end plus "6" gives 256, shown as 255 with the caret
    // after it.
    if (Number(part) >= 256) {
        SetPart(current_, "255");
        MoveTo(current_, 3);
    } else {
        SetPart(current_, part);
        // A full part moves to the start of the next one; the last part keeps the caret at its
        // end.
        if (part.size() == kPartDigits && current_ < kLastPart)
            MoveTo(current_ + 1, 0);
        else
            MoveTo(current_, caret_ + static_cast<int>(digits.size()));
    }
}

void AddressField::PressKey(int key) {
    const int length = static_cast<int>(parts_[static_cast<std::size_t>(current_)].size());
    switch (key) {
        case vk::kHome:
            MoveTo(0, 0);
            break;
        case vk::kEnd:
            MoveTo(kLastPart, kPartDigits);
            break;
        case vk::kLeft:
            if (caret_ == 0 && current_ > 0)
                MoveTo(current_ - 1, kPartDigits);
            else
                MoveTo(current_, caret_ - 1);
            break;
        case vk::kRight:
            if (caret_ >= length && current_ < kLastPart)
                MoveTo(current_ + 1, 0);
            else
                MoveTo(current_, caret_ + 1);
            break;
        case vk::kDelete:
            // Removes the digit after the caret and leaves the caret in place; at the end of a
            // part nothing happens.
            if (caret_ < length) {
                std::string part = parts_[static_cast<std::size_t>(current_)];
                part.erase(static_cast<std::size_t>(caret_), 1);
                const int caret = caret_;
                SetPart(current_, part);
                MoveTo(current_, caret);
            }
            break;
        case vk::kBack:
            TypeChar(U'\b');
            break;
        default:
            break;  // the keypad's decimal key among them: swallowed
    }
}

bool AddressField::OnInput(const UserInput& input) {
    switch (input.kind) {
        case InputKind::Type:
            for (char32_t c : ToChars(input.text)) TypeChar(c);
            return true;
        case InputKind::Paste:
            Paste(input.text);
            return true;
        case InputKind::Key:
            // Return, Escape and Tab are left unhandled, returned false for the caller to act on.
            if (input.value == vk::kReturn || input.value == vk::kEscape || input.value == vk::kTab)
                return false;
            PressKey(input.value);
            return true;
        case InputKind::Click:
            // A click's item picks a part and puts the caret at its end; out of range it goes to
            // the start of the first or the end of the last.
            if (input.item < 0)
                MoveTo(0, 0);
            else if (input.item > kLastPart)
                MoveTo(kLastPart, kPartDigits);
            else
                MoveTo(input.item, kPartDigits);
            return true;
        default:
            return false;
    }
}

void AddressField::OnFocus(bool gained) {
    if (gained) MoveTo(0, 0);
}

}  // namespace pdv
