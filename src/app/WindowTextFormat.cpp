/*
 * Parses the comma-separated composite values of a language file's window sections through
 * FieldCursor, which keeps the unread rest of one value and hands out one text or number field at
 * a time. Rectangles, text with a number, and fonts take its fields in a fixed order; numbers are
 * clamped after reading, and font flag fields keep only their low byte.
 */
#include "app/WindowTextFormat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/store/IniReader.h"

namespace pdv {
namespace {

// ParseFont refuses a longer face name rather than cutting it.
constexpr std::size_t kFaceNameCharacters = 31;

// With limit 32767, 40000 gives 32767 and -40000 gives -32767.
int Held(int value, int limit) {
    return std::clamp(value, -limit, limit);
}

// Reads the fields of one composite value from left to right.
class FieldCursor {
  public:
    explicit FieldCursor(std::string_view value) : rest_(value) {}

    bool Text(std::string& text) {
        if (!rest_) return false;
        std::string_view rest = *rest_;
        const std::size_t open = rest.find('"');
        if (open != std::string_view::npos) {
            const std::size_t close = rest.find('"', open + 1);
            if (close == std::string_view::npos) return false;
            // Anything before the first quote is dropped: for `x "a,b" y, 3` the text is `a,b` and
            // the next field starts at ` 3`.
            text = rest.substr(open + 1, close - open - 1);
            const std::size_t comma = rest.find(',', close + 1);
            if (comma == std::string_view::npos) return false;
            rest_ = rest.substr(comma + 1);
            return true;
        }
        const std::size_t comma = rest.find(',');
        text = rest.substr(0, comma);
        // A text is never the last field: without a comma the next one is missing.
        if (comma == std::string_view::npos) return false;
        rest_ = rest.substr(comma + 1);
        return true;
    }

    bool Number(int& number, bool last) {
        if (!rest_) return false;
        std::string_view rest = *rest_;
        const std::size_t comma = rest.find(',');
        const std::string_view field = rest.substr(0, comma);
        // An empty middle field is not a failure; it reads as 0.
        if (last && field.empty()) return false;
        number = LeadingInt(field);
        if (comma == std::string_view::npos)
            rest_.reset();
        else
            rest_ = rest.substr(comma + 1);
        return true;
    }

    // Reads up to `count` numbers, the last of them the value's last field; gives how many.
    std::size_t Numbers(int* numbers, std::size_t count) {
        std::size_t read = 0;
        while (read < count && Number(numbers[read], read + 1 == count)) ++read;
        return read;
    }

  private:
    std::optional<std::string_view> rest_;  // empty once the value has ended
};

bool RectFields(FieldCursor& cursor, DluRect& rect) {
    const bool read = cursor.Number(rect.x, false) && cursor.Number(rect.y, false) &&
                      cursor.Number(rect.cx, false) && cursor.Number(rect.cy, true);
    // Clamped even after a failed read, so fields left unread keep their earlier value, held to
    // range.
    for (int* n : {&rect.x, &rect.y, &rect.cx, &rect.cy}) *n = Held(*n, kMaxDialogUnits);
    return read;
}

}  // namespace

int ParseRect(std::string_view value, DluRect& rect) {
    FieldCursor cursor(value);
    return RectFields(cursor, rect) ? 1 : 0;
}

int ParseTextRect(std::string_view value, std::string& text, DluRect& rect) {
    FieldCursor cursor(value);
    return cursor.Text(text) && RectFields(cursor, rect) ? 1 : 0;
}

int ParseTextInt(std::string_view value, std::string& text, int& number) {
    FieldCursor cursor(value);
    const bool read = cursor.Text(text) && cursor.Number(number, true);
    number = Held(number, kMaxDialogUnits);
    return read ? 1 : 0;
}

int ParseFont(std::string_view value, LogFont& font) {
    FieldCursor cursor(value);
    std::string face;
    if (!cursor.Text(face) || face.size() > kFaceNameCharacters) return 0;
    font.faceName = face;
    std::array<int, 13> n{};
    const std::size_t read = cursor.Numbers(n.data(), n.size());
    // Stored as far as read; the byte fields keep their low byte, as the font record holds them.
    std::int32_t* words[] = {&font.height, &font.width, &font.escapement, &font.orientation,
                             &font.weight};
    std::uint8_t* bytes[] = {&font.italic,  &font.underline,     &font.strikeOut,
                             &font.charSet, &font.outPrecision,  &font.clipPrecision,
                             &font.quality, &font.pitchAndFamily};
    for (std::size_t i = 0; i < read; ++i) {
        if (i < 5)
            *words[i] = Held(n[i], kMaxFontValue);
        else
            *bytes[i - 5] = static_cast<std::uint8_t>(n[i] & 0xFF);
    }
    // Twelve numbers read are all stored, yet the result is still 0.
    return read == n.size() ? 1 : 0;
}

}  // namespace pdv
