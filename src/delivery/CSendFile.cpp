/*
 * A file is opened as a positioned ByteSource, and InspectTiff may then scan it as a TIFF file and
 * decide to split it into pages. Unsplit, Read walks the file from position_ up to the size noted
 * at open. Split, SeekPage chooses a page and, for a Group 4 page, builds an in-memory prefix.
 * Read then delivers that page's segments in turn, each one from the prefix or from the file.
 */
#include "delivery/CSendFile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "delivery/tiff/TiffPagePlan.h"
#include "platform/sys/DocumentFiles.h"

namespace pdv {

// The open file as a ByteSource; reads by position, so scanning never disturbs the sending.
class CSendFile::FileSource final : public ByteSource {
  public:
    FileSource(ReadOnlyFile file, uint64_t size) : file_(std::move(file)), size_(size) {}

    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
        return file_.ReadAt(offset, out);
    }

  private:
    ReadOnlyFile file_;
    uint64_t size_;
};

CSendFile::CSendFile() = default;
CSendFile::~CSendFile() = default;

int CSendFile::Open(const char* path, uint32_t printerOctets) {
    // The one-argument Open closes any earlier file first.
    if (!Open(path)) return 0;
    InspectTiff(printerOctets);
    return 1;
}

int CSendFile::Open(const char* path) {
    Close();
    // A document of the command line comes from the descriptor opened at start-up; only
    // regular files are sent.
    ReadOnlyFile file = OpenDocument(path);
    const std::optional<uint64_t> size = file.Size();
    if (!size) return 0;
    file_ = std::make_unique<FileSource>(std::move(file), *size);
    size_ = *size;
    return 1;
}

void CSendFile::InspectTiff(uint32_t printerOctets) {
    if (!file_) return;
    // The scanner is reset on each inspection so that an earlier file's pages cannot carry over;
    // files up to kScanThreshold are not scanned.
    scanner_ = TiffScanner();
    if (size_ > kScanThreshold) scanner_.Scan(*file_);
    // A split needs at least one JPEG page, so a file of only Group 4 pages is sent whole. Either
    // of the two octet bits also keeps the file whole.
    split_ = scanner_.ScanOk() && scanner_.Counts().jpegPages > 0 &&
             (printerOctets & kTakesTiffWhole) == 0 && scanner_.AllPagesDeliverable();
    Rewind();
}

void CSendFile::Close() {
    file_.reset();
    size_ = 0;
    position_ = 0;
    split_ = false;
    scanner_ = TiffScanner();
    page_ = nullptr;
    prefix_.clear();
    segment_ = 0;
    segmentDone_ = 0;
}

uint64_t CSendFile::Size() const {
    return split_ ? scanner_.SplitTotal() : size_;
}

void CSendFile::Rewind() {
    position_ = 0;
    segment_ = 0;  // a positioned page starts again too
    segmentDone_ = 0;
}

uint64_t CSendFile::PageSize() const {
    return page_ ? page_->size : 0;
}

size_t CSendFile::Read(void* buffer, size_t n) {
    if (!file_) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    if (!split_) {
        // The read is clamped to the bytes left, so position_ never passes size_. A short file
        // read returns fewer bytes.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(n, size_ - position_));
        const size_t got = file_->ReadAt(position_, {out, want});
        position_ += got;
        return got;
    }
    size_t done = 0;
    // Until SeekPage has positioned a page, nothing is delivered.
    while (page_ && done < n && segment_ < page_->segments.size()) {
        const PageSegment& s = page_->segments[segment_];
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>(n - done, s.length - segmentDone_));
        size_t got = want;
        // Prefix bytes come from memory and always arrive in full.
        if (s.from == PageSegment::From::Prefix)
            std::memcpy(out + done, prefix_.data() + s.offset + segmentDone_, want);
        else
            got = file_->ReadAt(s.offset + segmentDone_, {out + done, want});
        done += got;
        segmentDone_ += got;
        if (got < want) break;  // the file shrank: the page ends short
        // A finished segment moves delivery on to the start of the next one.
        if (segmentDone_ == s.length) {
            ++segment_;
            segmentDone_ = 0;
        }
    }
    return done;
}

int CSendFile::SeekPage(uint32_t page, uint16_t* typeCode) {
    if (!split_) {
        Rewind();
        return 1;
    }
    const auto& pages = scanner_.Pages();
    // Pages are numbered from 1, so both 0 and a number past the count return 0.
    if (page < 1 || page > pages.size()) return 0;
    const TiffPage& p = pages[page - 1];
    // The page state is cleared before building, so a failure leaves no page positioned and Read
    // returns 0.
    page_ = nullptr;
    prefix_.clear();
    segment_ = 0;
    segmentDone_ = 0;
    // Only Group 4 pages need a built prefix and are typed as TIFF. On failure typeCode is left
    // unwritten.
    if (p.Kind() == PageKind::Group4) {
        if (!BuildGroup4Prefix(*file_, scanner_.Order(), p, prefix_)) return 0;
        *typeCode = kPageTiff;
    } else {
        *typeCode = kPageJpeg;
    }
    page_ = &p;
    return 1;
}

}  // namespace pdv
