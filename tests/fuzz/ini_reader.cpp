// The installation's INI files (setup, language, model files), read in the private-profile
// dialect: any bytes parse, in memory a small multiple of the text, and look-ups of names taken
// from the text itself return parts of the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/store/IniDocument.h"
#include "platform/store/IniReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const pdv::IniDocument doc{std::string(text)};
    if (doc.MemoryUsed() > 8 * size + 64) __builtin_trap();
    const std::string_view half = text.substr(0, size / 2);
    for (const std::string_view key : {half.substr(0, 8), half.substr(half.size() / 2)}) {
        const auto value = doc.Find(half.substr(0, 4), key);
        if (value && value->size() > size) __builtin_trap();
    }
    pdv::LeadingInt(text.substr(0, 64));
    return 0;
}
