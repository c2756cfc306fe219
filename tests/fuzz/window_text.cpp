// The composite values of the language file's window sections, read by every window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/WindowTextFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    pdv::DluRect rect{};
    std::string text;
    int number = 0;
    pdv::LogFont font{};
    pdv::ParseRect(value, rect);
    pdv::ParseTextRect(value, text, rect);
    pdv::ParseTextInt(value, text, number);
    pdv::ParseFont(value, font);
    return 0;
}
