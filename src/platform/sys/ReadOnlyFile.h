#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pdv {

// A file open for reading by position: a read never moves a shared offset, so readers of one
// file (a scan and the sending) do not disturb one another. The descriptor is closed on exec,
// so no program started meanwhile inherits it, and closed with the object.
class ReadOnlyFile {
  public:
    enum class Links { kFollow, kRefuse };

    ReadOnlyFile() = default;
    ~ReadOnlyFile() { Close(); }
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Opens path read-only; a named pipe or a terminal never blocks the open. With
    // Links::kRefuse a symbolic link at path is not followed and the open fails. Not open
    // (IsOpen false) when the file cannot be opened.
    static ReadOnlyFile Open(const std::string& path, Links links = Links::kFollow);
    // Another descriptor onto the same open file; not open when the system has none to give.
    ReadOnlyFile Duplicate() const;

    bool IsOpen() const { return fd_ >= 0; }
    // The size in bytes of a regular file as it is now; none for anything else (a folder, a
    // pipe, a device), for a closed file, or when the system cannot tell.
    std::optional<uint64_t> Size() const;
    // Copies up to out.size() bytes from offset; returns how many it could, short at the end of
    // the file or on a read error. A read interrupted by a signal goes on.
    std::size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const;
    void Close();

  private:
    explicit ReadOnlyFile(int fd) : fd_(fd) {}

    int fd_ = -1;
};

}  // namespace pdv
