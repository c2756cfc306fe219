#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "app/ModelProfile.h"

namespace pdv::test {

// A file-type rule of one extension and at most one signature.
inline FileTypeRule Rule(const char* ext, const std::string& signature, const char* lang,
                         uint16_t code) {
    FileTypeRule r{};
    r.Name = lang;
    r.ExtCount = 1;
    r.Extensions[0] = ext;
    r.Lang = lang;
    r.FilterCount = signature.empty() ? 0 : 1;
    r.FilterLength[0] = static_cast<uint8_t>(signature.size());
    std::memcpy(r.Filter[0], signature.data(), signature.size());
    r.FileTypeCode = code;
    return r;
}

}  // namespace pdv::test
