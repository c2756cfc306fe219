#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/ModelProfile.h"

namespace pdv::test {

// A model file's file-type rule as the model tables hold it.
inline FileTypeRule FullRule(const char* name, const std::vector<const char*>& extensions,
                             const char* lang, const std::vector<std::string>& signatures,
                             uint16_t bits, uint16_t code, uint16_t errorPrint = kErrorPrintUnset) {
    FileTypeRule r{};
    r.Name = name;
    r.ExtCount = static_cast<uint8_t>(extensions.size());
    for (size_t i = 0; i < extensions.size(); ++i) r.Extensions[i] = extensions[i];
    r.Lang = lang;
    r.FilterCount = static_cast<uint8_t>(signatures.size());
    for (size_t i = 0; i < signatures.size(); ++i) {
        r.FilterLength[i] = static_cast<uint8_t>(signatures[i].size());
        std::memcpy(r.Filter[i], signatures[i].data(), signatures[i].size());
    }
    r.OptionBits = bits;
    r.FileTypeCode = code;
    r.ErrorPrint = errorPrint;
    return r;
}

// A rule of one extension and at most one signature (none when empty), named after its
// language.
inline FileTypeRule Rule(const char* ext, const std::string& signature, const char* lang,
                         uint16_t code, uint16_t errorPrint = kErrorPrintUnset) {
    std::vector<std::string> signatures;
    if (!signature.empty()) signatures.push_back(signature);
    return FullRule(lang, {ext}, lang, signatures, 0, code, errorPrint);
}

// A print option of a model's table: its display name and its command.
inline OptionEntry Option(const char* name, const char* command) {
    OptionEntry e{};
    e.Name = name;
    e.Command = command;
    return e;
}

}  // namespace pdv::test
