#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/base/FixedString.h"

namespace pdv {

// Requirement bits of a file type, named in the model files by these exact words.
enum FileTypeOption : uint16_t {
    kOptParallel = 0x01,
    kOptUsb = 0x02,
    kOptNetwork = 0x04,
    kOptMem128 = 0x08,
    kOptMem256 = 0x10,
    kOptFileSize = 0x20,  // "FSIZE": check the file against FileSizeLimit
    kOptHardDisk = 0x80,  // "HDD": the printer needs a hard disk
};

enum FileTypeCode : uint16_t {
    kTypeOther = 0,
    kTypeKrm = 1,
    kTypeTif = 2,
    kTypePdf = 3,
    kTypeJpg = 4,
};

enum ErrorPrintMode : uint16_t { kErrorPrintUnset = 0, kErrorPrintOn = 1, kErrorPrintOff = 2 };

inline constexpr int kMaxExtensions = 16;
inline constexpr int kMaxFilters = 4;

struct OptionEntry {
    FixedString<32> Name;  // display text, a Message text of the language file
    FixedString<16> Command;  // the text the job header carries for this choice
};
static_assert(std::is_trivially_copyable_v<OptionEntry>);

struct FileTypeRule {
    FixedString<32> Name;
    uint8_t ExtCount;
    FixedString<5> Extensions[kMaxExtensions];  // without the dot
    FixedString<8> Lang;  // may be empty
    uint8_t FilterCount;
    uint8_t FilterLength[kMaxFilters];  // 0 = no signature
    uint8_t Filter[kMaxFilters][4];
    uint16_t OptionBits;
    uint16_t FileTypeCode;
    uint16_t ErrorPrint;
};
static_assert(std::is_trivially_copyable_v<FileTypeRule>);

struct ModelProfile {
    FixedString<256> MachineName;
    FixedString<8> Version;
    std::vector<FileTypeRule> FileTypes;
    std::vector<OptionEntry> Papers;
    std::vector<OptionEntry> Media;
    std::vector<OptionEntry> Trays;
    std::vector<OptionEntry> Bindings;
    std::vector<FixedString<16>> Ports;
    uint16_t FileSizeLimit = 1;  // in units of 1,048,576 bytes
};

}  // namespace pdv
