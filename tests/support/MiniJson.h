#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdv::test {

// Just enough JSON for the records the test tools write: objects, arrays, strings (with \uXXXX
// escapes below 0x100 read back as single bytes), integers, true, false, null.
struct JsonValue {
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
    bool boolean = false;
    int64_t number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // Member lookup; a null value when absent or when this is not an object.
    const JsonValue& operator[](const std::string& key) const;
};

std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace pdv::test
