#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace pdv {

// Random access to the bytes of a document, so that the TIFF reading works the same on an open
// file and on bytes in memory (the fuzzer and the tests feed it those).
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to out.size() bytes from offset; returns how many it could, short at the end.
    virtual size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const = 0;

    // True only when every byte of out was read.
    bool ReadExact(uint64_t offset, std::span<uint8_t> out) const {
        return ReadAt(offset, out) == out.size();
    }
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
        if (offset >= bytes_.size()) return 0;
        const size_t n = std::min<uint64_t>(out.size(), bytes_.size() - offset);
        if (n) std::memcpy(out.data(), bytes_.data() + offset, n);
        return n;
    }

  private:
    std::span<const uint8_t> bytes_;
};

}  // namespace pdv
