#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "delivery/ByteSource.h"
#include "delivery/tiff/TiffScanner.h"

namespace pdv {

// Type codes of a page sent on its own.
enum PageTypeCode : uint16_t { kPageTiff = 2, kPageJpeg = 4 };

// One file on its way to a printer: sent whole, or, for a TIFF of Group 4 and JPEG pages that
// the printer cannot take whole, page by page, each page a job of its own.
class CSendFile {
  public:
    // Files up to this size are never looked into.
    static constexpr uint64_t kScanThreshold = 256;
    // Printer octet bits that say the printer takes such TIFF files whole.
    static constexpr uint32_t kTakesTiffWhole = 0x40 | 0x80;

    CSendFile();
    ~CSendFile();
    CSendFile(const CSendFile&) = delete;
    CSendFile& operator=(const CSendFile&) = delete;

    // Opens the file read-only and notes its size; nothing is looked into yet.
    // Returns 1 when the file is open, 0 when it cannot be opened (then Size() is 0).
    int Open(const char* path);
    // Scans the open file as a TIFF file and decides whether it is split; only for a file that
    // the file-type rules took as TIFF, so that no other file is ever walked as one.
    // printerOctets: the network printer's vendor octets, 0 for a local printer.
    void InspectTiff(uint32_t printerOctets);
    // Both of the above, for a file known to be TIFF.
    int Open(const char* path, uint32_t printerOctets);
    void Close();

    // The file's size when sent whole; the sum of the page sizes when split.
    uint64_t Size() const;
    // Delivers up to n bytes: the file from its current position (never past the size it had
    // when opened), or the rest of the current page. 0 at the end.
    size_t Read(void* buffer, size_t n);
    // Back to the file's first byte, or to the first byte of the positioned page.
    void Rewind();
    // Positions page (from 1) of a split file and gives its type code (kPageTiff, kPageJpeg).
    // When not split it rewinds and returns 1. Returns 0 for a page that is not there or whose
    // bytes cannot be read any more.
    int SeekPage(uint32_t page, uint16_t* typeCode);
    // Bytes of the page positioned last.
    uint64_t PageSize() const;

    bool IsSplit() const { return split_; }
    uint32_t JobCount() const { return split_ ? PageCount() : 1; }
    uint32_t PageCount() const { return scanner_.Counts().g4Pages + scanner_.Counts().jpegPages; }
    const TiffCounts& Counts() const { return scanner_.Counts(); }

  private:
    class FileSource;

    std::unique_ptr<FileSource> file_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;  // of the unsplit file
    bool split_ = false;
    TiffScanner scanner_;
    // The page positioned last, and how far it has been delivered.
    const TiffPage* page_ = nullptr;
    std::vector<uint8_t> prefix_;
    size_t segment_ = 0;
    uint64_t segmentDone_ = 0;
};

}  // namespace pdv
