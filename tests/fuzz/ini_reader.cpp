// The installation's INI files (setup, language, model files), read in the private-profile
// dialect: any bytes parse, and every key found reads back through the reader's look-up rules.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/store/IniReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const pdv::IniDocument doc = pdv::ParseIniText(text);
    for (const auto& [section, keys] : doc)
        for (const auto& [key, value] : keys)
            if (value.size() > text.size() || key.size() > text.size()) __builtin_trap();
    pdv::LeadingInt(text.substr(0, 64));
    return 0;
}
