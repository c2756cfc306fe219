#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/ModelProfile.h"
#include "app/PrinterEntry.h"
#include "app/SetupRecord.h"
#include "platform/base/FixedString.h"

namespace pdv {

enum DuplexMode : uint16_t { kDuplexNone = 0, kDuplexLongEdge = 1, kDuplexShortEdge = 2 };

inline constexpr int kMaxPasswordLength = 32;
inline constexpr int kMaxDeptCodeLength = 500;

// The settings of one run: identity, printers, job and search options, the model list. Written
// only by the main thread; send threads read it while they run.
struct PrintSettings {
    FixedString<256> UserName;
    FixedString<16> ComputerName;
    FixedString<16> HostAddressText;  // "%03d.%03d.%03d.%03d"
    int32_t HostAddressValid = 0;
    uint16_t PrinterNum = 0;
    uint16_t Copies = 0;
    int32_t Collate = 0;
    int32_t CopyMode = 0;  // 1 = every output printer prints all copies; 0 = copies are split
    FixedString<32> PaperSize;
    FixedString<32> MediaType;
    FixedString<32> PaperSource;
    uint16_t Duplex = 0;
    int32_t PasswordSet = 0;
    FixedString<36> Password;  // plain while the program runs; never logged
    // Search options.
    int32_t UseIpOption = 0;
    uint16_t TimeOut = 0;
    uint16_t AddressTotal = 0;  // single addresses the list covers, derived on loading
    std::vector<AddressRange> Addresses;
    int32_t ShowDialog = 0;
    int32_t SearchSettingsChanged = 0;  // not stored
    int32_t EditCopies = 0;
    PrinterEntry Printers[kMaxPrinters]{};
    // The printers the last search found and nobody chose, kept for the rest of the run so the
    // selection window shows them again without searching; none before the first search (an
    // empty list is a search's answer too). Not stored.
    std::optional<std::vector<DeviceInfo>> FoundPrinters;
    int32_t PrintersChanged = 0;  // not stored
    int32_t ProgressAutoClose = 0;
    std::vector<FileTypeRule> ActiveFileTypes;          // merged types of the configured printers
    const std::vector<ModelProfile>* Models = nullptr;  // the application's model list
    const SetupRecord* Setup = nullptr;  // the application's setup values and installation
    int32_t DeptCodeEnabled = 0;
    FixedString<kMaxDeptCodeLength + 1> DeptCode;
    FixedString<260> LanguageFile;
    uint32_t RetryTime = 0;
    uint32_t AutoCloseTime = 0;

    uint16_t AddressNum() const { return static_cast<uint16_t>(Addresses.size()); }
    uint16_t ModelCount() const { return Models ? static_cast<uint16_t>(Models->size()) : 0; }
};

}  // namespace pdv
