/*
 * Builds the PJL header and trailer around each file or split page sent to a printer.
 * MatchFileType or PageHeaderLines runs first: it picks the file-type rule, stores its type code,
 * error-print choice and language line, and fills the paper, tray, media, duplex and binding lines
 * from the model's tables. ComposeJobHeader then joins those stored lines with the job's owner,
 * host, name, time and copies lines. CopiesLines, called from there, also sets how many passes of
 * the data the job needs. Trailer closes the job with the universal exit.
 */
#include "delivery/JobHeader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "delivery/PjlText.h"

namespace pdv {
namespace {

std::string_view FileName(std::string_view path) {
    // Only '/' separates folders: a path without one is its own file name.
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A file name split at its last dot.
struct NameParts {
    std::string_view stem, extension;
    bool hasExtension = false;
};

NameParts SplitName(std::string_view path) {
    const std::string_view name = FileName(path);
    // Split at the last dot, so "a.tar.gz" gives stem "a.tar" and extension "gz"; "name." has an
    // empty extension but still counts as having one.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}, false};
    return {name.substr(0, dot), name.substr(dot + 1), true};
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool HasExtension(const FileTypeRule& rule, std::string_view extension) {
    // Counts are clamped to the array sizes, so a larger stored count reads no further.
    const int count = std::min<int>(rule.ExtCount, kMaxExtensions);
    for (int i = 0; i < count; ++i)
        if (EqualsIgnoringCase(rule.Extensions[i].view(), extension)) return true;
    return false;
}

bool SignatureMatches(const FileTypeRule& rule, std::span<const uint8_t> firstBytes) {
    const int count = std::min<int>(rule.FilterCount, kMaxFilters);
    for (int i = 0; i < count; ++i) {
        // At most four bytes of a filter are compared. A filter of length 0 matches every file, a
        // file shorter than the filter never matches it, and a rule with no filters never matches.
        const size_t m = std::min<size_t>(rule.FilterLength[i], 4);
        if (firstBytes.size() >= m && std::memcmp(firstBytes.data(), rule.Filter[i], m) == 0)
            return true;
    }
    return false;
}

const OptionEntry* FindOption(const std::vector<OptionEntry>& table, std::string_view name) {
    for (const OptionEntry& e : table)
        if (e.Name.view() == name) return &e;
    return nullptr;
}

// A line is set only by an entry with a command; otherwise it keeps what it had.
void SetFromTable(std::string& line, const char* format, const std::vector<OptionEntry>& table,
                  std::string_view name) {
    const OptionEntry* e = FindOption(table, name);
    if (e && !e->Command.empty()) line = std::string(format) + e->Command.c_str() + "\n";
}

std::string Decimal(uint64_t n) {
    return std::to_string(n);
}

}  // namespace

void JobHeader::SetRuleLines(const FileTypeRule& rule) {
    errorPrint_ = rule.ErrorPrint;
    languageLine_ = std::string("@PJL ENTER LANGUAGE=") + rule.Lang.c_str() + "\n";
}

void JobHeader::SetOptionLines(const ModelProfile& profile) {
    SetFromTable(paperLine_, "@PJL SET PAPER=", profile.Papers, settings_.PaperSize.view());
    SetFromTable(mediaTypeLine_, "@PJL SET MEDIATYPE=", profile.Media, settings_.MediaType.view());
    SetFromTable(mediaSourceLine_, "@PJL SET MEDIASOURCE=", profile.Trays,
                 settings_.PaperSource.view());
}

ResultCode JobHeader::MatchFileType(const JobPrinter& printer, std::string_view path,
                                    uint64_t fileSize, std::span<const uint8_t> firstBytes) {
    const ModelProfile* profile = printer.Profile;
    if (!profile) return kResultNotSupported;
    const NameParts name = SplitName(path);
    if (!name.hasExtension) return kResultNotSupported;

    // FileSizeLimit is in MiB: a limit of 30 gives 31457280 bytes.
    const uint64_t limit = uint64_t{profile->FileSizeLimit} << 20;
    const bool hardDisk = (printer.Caps & CapHardDisk) != 0;
    const FileTypeRule* accepted = nullptr;
    // The first rule names the model's types for the file dialogs; it never decides a job.
    for (size_t i = 1; i < profile->FileTypes.size() && !accepted; ++i) {
        const FileTypeRule& rule = profile->FileTypes[i];
        // Each rule whose extension and signature both fit decides at once, either refusing the
        // file or accepting the rule, so the first such rule wins; its type code is kept even when
        // it refuses.
        if (!HasExtension(rule, name.extension) || !SignatureMatches(rule, firstBytes)) continue;
        typeCode_ = rule.FileTypeCode;
        const bool needsDisk = rule.OptionBits & kOptHardDisk;
        const bool sizeCheck = rule.OptionBits & kOptFileSize;
        // A printer with a hard disk skips both checks. Without one, a rule that needs the disk
        // refuses unless it asks for the size check instead, which refuses only files above the
        // limit.
        if (!hardDisk && needsDisk && !sizeCheck) return kResultNeedsHardDisk;
        if (!hardDisk && sizeCheck && fileSize > limit) return kResultTooLarge;
        if (CarriesDirectFileSize(typeCode_) && fileSize > kMaxDirectFileSize)
            return kResultTooLarge;
        accepted = &rule;
    }
    if (!accepted) return kResultNotSupported;
    SetRuleLines(*accepted);

    SetOptionLines(*profile);
    const std::vector<OptionEntry>& bindings = profile->Bindings;
    if (settings_.Duplex != kDuplexNone && !bindings.empty()) {
        duplexLine_ = "@PJL SET DUPLEX=AUTO\n";
        // Long-edge duplex takes the first binding entry; any other duplex value takes the second,
        // or none when the table has one entry.
        const OptionEntry* binding = settings_.Duplex == kDuplexLongEdge ? &bindings[0]
                                     : bindings.size() >= 2              ? &bindings[1]
                                                                         : nullptr;
        if (binding && !binding->Command.empty())
            bindingLine_ = std::string("@PJL SET BINDING=") + binding->Command.c_str() + "\n";
    }
    return kResultSent;
}

ResultCode JobHeader::PageHeaderLines(const JobPrinter& printer, uint16_t pageTypeCode,
                                      uint64_t pageSize) {
    if (!printer.Profile) return kResultNotSupported;
    if (pageSize > kMaxDirectFileSize) return kResultTooLarge;
    const auto& rules = printer.Profile->FileTypes;
    // Unlike MatchFileType, the search starts at the first rule and goes by type code alone.
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const FileTypeRule& r) {
        return r.FileTypeCode == pageTypeCode;
    });
    if (rule == rules.end()) return kResultNotSupported;
    SetRuleLines(*rule);
    SetOptionLines(*printer.Profile);
    // Pages of a split file are never sent with duplex or binding.
    duplexLine_.clear();
    bindingLine_.clear();
    typeCode_ = kTypeSplitPage;
    return kResultSent;
}

std::string JobHeader::CopiesLines(const JobPrinter& printer) {
    const std::string n = Decimal(printer.PrnCopies);
    // Each call resets passes and multiplier, so only the krm case below raises them.
    passes_ = 1;
    copyMultiplier_ = 1;
    if (!settings_.Collate) return "@PJL SET COPIES=" + n + "\n";
    // With PrnCopies 3: no collation gives COPIES=3; a hard disk gives COPIES=1 and QTY=3; krm
    // sends the data 3 times under COPIES=1; TIFF and PDF use EMUQTY=3; other types fall back to
    // COPIES=3.
    if (printer.Caps & CapHardDisk) return "@PJL SET COPIES=1\n@PJL SET QTY=" + n + "\n";
    switch (typeCode_) {
        case kTypeKrm:
            // The printer cannot store the job: the data itself goes n times.
            passes_ = copyMultiplier_ = printer.PrnCopies;
            return "@PJL SET COPIES=1\n";
        case kTypeTif:
        case kTypePdf:
            return "@PJL SET COPIES=1\n@PJL SET EMUQTY=" + n + "\n";
        default:
            return "@PJL SET COPIES=" + n + "\n";
    }
}

std::string JobHeader::ComposeJobHeader(const JobPrinter& printer, std::string_view path,
                                        uint32_t pageNumber, uint64_t directFileSize,
                                        const std::tm& now) {
    std::string jobName(FileName(path));
    if (pageNumber > 0) {
        const NameParts name = SplitName(path);
        char number[16];
        // Pages name the job after the file with a three-digit page number before the extension:
        // page 7 of "scan.tif" gives "scan007.tif"; page 1234 keeps all four digits.
        std::snprintf(number, sizeof number, "%03u", pageNumber);
        jobName = std::string(name.stem) + number;
        if (name.hasExtension) jobName += "." + std::string(name.extension);
    }
    auto quoted = [](std::string_view text, size_t limit) {
        // Quoted values keep their last limit bytes and have control bytes and quotes replaced by
        // '_'.
        return "\"" + PjlValue(TailCut(text, limit), true) + "\"\n";
    };
    char time[64];
    std::snprintf(time, sizeof time, "\"%04d:%02d:%02d %02d:%02d:%02d\"\n", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);

    // The universal exit comes first so the printer leaves whatever language it was in before
    // reading the PJL lines.
    std::string h(kUniversalExit);
    h += "@PJL COMMENT TREATASCHARACTER\n";
    h += "@PJL JOB OWNER=" + quoted(settings_.UserName.view(), kOwnerLimit);
    h += "@PJL JOB HOST=" + quoted(settings_.ComputerName.view(), kHostLimit);
    h += "@PJL JOB NAME=" + quoted(jobName, kNameLimit);
    h += std::string("@PJL JOB TIME=") + time;
    if (settings_.HostAddressValid == 1)
        h += "@PJL JOB PCIP=" + quoted(settings_.HostAddressText.view(), SIZE_MAX);
    h += CopiesLines(printer);
    if (CarriesDirectFileSize(typeCode_))
        h += "@PJL SET DIRECTFILESIZE=" + Decimal(directFileSize) + "\n";
    if ((printer.Caps & CapPdfPassword) && !settings_.Password.empty())
        h += "@PJL SET PDFPASSWORD=" + PjlValue(settings_.Password.view(), false) + "\n";
    h += duplexLine_ + bindingLine_ + paperLine_ + mediaSourceLine_ + mediaTypeLine_;
    if (settings_.DeptCodeEnabled == 1)
        h += "@PJL SET DEPTCODE =" + quoted(settings_.DeptCode.view(), SIZE_MAX);
    if (errorPrint_ == kErrorPrintOn) h += "@PJL SET ERRORPRINT = ON\n";
    if (errorPrint_ == kErrorPrintOff) h += "@PJL SET ERRORPRINT = OFF\n";
    // The language line comes last, since the data follows right after the header.
    h += languageLine_;
    return h;
}

std::string JobHeader::Trailer(uint16_t typeCode, int lastByte) {
    // A PDF must end in a line end for the interpreter to see its last line.
    const bool needsLineEnd = typeCode == kTypePdf && lastByte != '\r' && lastByte != '\n';
    return (needsLineEnd ? "\r" : "") + std::string(kUniversalExit);
}

}  // namespace pdv
