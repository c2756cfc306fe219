// The user's settings file: any bytes read into the line-preserving document. Unchanged, it gives
// back the same bytes; with one value set, it reads that value back and keeps every other line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/store/SettingsDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pdv::SettingsDocument doc(text);
    if (doc.Text() != text) __builtin_trap();
    const pdv::SettingsDocument::Value value(std::string("fuzz\n[x]"));
    if (!doc.Set("PDV\\Printer00", "Model Name", value)) __builtin_trap();
    const pdv::SettingsDocument again(doc.Text());
    if (again.Find("pdv\\printer00", "model name") != value) __builtin_trap();
    return 0;
}
