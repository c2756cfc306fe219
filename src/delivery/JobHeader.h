#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "app/ModelProfile.h"
#include "app/PrintSettings.h"
#include "delivery/PrinterCaps.h"
#include "delivery/ResultCode.h"

namespace pdv {

// Type code of a job that carries one page of a split TIFF file.
inline constexpr uint16_t kTypeSplitPage = 5;

// The printer a job goes to, as far as the header cares.
struct JobPrinter {
    const ModelProfile* Profile = nullptr;  // none: every file is refused
    PrinterCaps Caps = 0;
    uint16_t PrnCopies = 1;
};

// The PJL job around every file (or page) sent to a printer: which file-type rule applies,
// the header lines it brings, and the header and trailer bytes. One object per printer: the
// prepared lines stay from one job to the next unless a later job sets them anew.
class JobHeader {
  public:
    static constexpr std::string_view kUniversalExit = "\x1B%-12345X";
    static constexpr size_t kOwnerLimit = 20, kHostLimit = 16, kNameLimit = 80;
    // The largest size the DIRECTFILESIZE line holds: the printer reads a 32-bit signed number.
    static constexpr uint64_t kMaxDirectFileSize = 0x7FFFFFFF;
    // Whether a job of this type carries the DIRECTFILESIZE line.
    static bool CarriesDirectFileSize(uint16_t typeCode) {
        return typeCode != kTypeKrm && typeCode != kTypePdf;
    }

    explicit JobHeader(const PrintSettings& settings) : settings_(settings) {}

    // Chooses the rule for a whole file from its extension and first bytes, from the model's
    // second rule on, and prepares the lines that depend on it. kResultSent when accepted.
    ResultCode MatchFileType(const JobPrinter& printer, std::string_view path, uint64_t fileSize,
                             std::span<const uint8_t> firstBytes);
    // The same for one page of a split TIFF, by the page's type code (2 or 4). Refuses with
    // kResultNotSupported when the model has no rule for that type: the page would otherwise
    // go out under no language or another file's; kResultTooLarge when the page's size does
    // not fit its size line.
    ResultCode PageHeaderLines(const JobPrinter& printer, uint16_t pageTypeCode,
                               uint64_t pageSize = 0);

    // The header bytes of a job. pageNumber is 0 for a whole file, else the page (from 1) of a
    // split TIFF, which names the job. directFileSize: the data bytes of one pass.
    std::string ComposeJobHeader(const JobPrinter& printer, std::string_view path,
                                 uint32_t pageNumber, uint64_t directFileSize, const std::tm& now);
    // The closing bytes; lastByte is the job's last data byte, or -1 when it had none.
    static std::string Trailer(uint16_t typeCode, int lastByte);

    uint16_t TypeCode() const { return typeCode_; }
    // How many times the data goes inside one job, and the factor of the expected progress.
    uint16_t Passes() const { return passes_; }
    uint16_t CopyMultiplier() const { return copyMultiplier_; }

  private:
    void SetOptionLines(const ModelProfile& profile);
    void SetRuleLines(const FileTypeRule& rule);
    std::string CopiesLines(const JobPrinter& printer);

    const PrintSettings& settings_;
    uint16_t typeCode_ = 0;
    uint16_t errorPrint_ = kErrorPrintUnset;
    std::string languageLine_, paperLine_, mediaTypeLine_, mediaSourceLine_, duplexLine_,
        bindingLine_;
    uint16_t passes_ = 1;
    uint16_t copyMultiplier_ = 1;
};

}  // namespace pdv
