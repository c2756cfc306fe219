#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/store/SettingsDocument.h"

namespace pdv {

// The per-user settings: typed values (number, text, binary) under key paths such as "PDV" or
// "PDV\Printer00", in one text file (format in the README). Key paths and value names match
// without regard to ASCII case. Changes are collected and written by Commit, which merges them
// into the file as it is on disk at that moment, changing only the lines of the values set, and
// replaces the file atomically (temporary file, fsync, rename, folder fsync), mode 0600 in a
// folder of mode 0700: a crash or a full disk leaves the old file or the new one.
// A file that exists but cannot be read is never written: its owner's settings stay as they are.
class SettingsStore {
  public:
    using Binary = SettingsDocument::Binary;
    using Value = SettingsDocument::Value;

    // Why the file could not be read; the store then holds no values and writes nothing.
    enum class Problem {
        None,
        NoAccess,   // permission denied
        Folder,     // a folder stands at the file's place
        NotAFile,   // a device, a pipe or another object that is not a regular file
        NotText,    // zero bytes or a UTF-16/UTF-32 byte-order mark: another encoding, or binary
        ReadError,  // the system failed to read it (errno in ProblemError)
    };

    explicit SettingsStore(std::string filePath);

    const std::string& FilePath() const { return path_; }

    // Reads the file again; a missing file is an empty store. False when it cannot be read.
    bool Reload();
    Problem LoadProblem() const;
    int ProblemError() const;  // the errno behind the problem, 0 when none applies

    // Missing values, and values of another type, read as nothing.
    std::optional<uint32_t> GetNumber(std::string_view keyPath, std::string_view name) const;
    std::optional<std::string> GetText(std::string_view keyPath, std::string_view name) const;
    std::optional<Binary> GetBinary(std::string_view keyPath, std::string_view name) const;

    // False, with nothing changed, for a name the file could not give back (see
    // SettingsDocument::IsWritableName).
    bool SetNumber(std::string_view keyPath, std::string_view name, uint32_t value);
    bool SetText(std::string_view keyPath, std::string_view name, std::string_view value);
    bool SetBinary(std::string_view keyPath, std::string_view name, Binary value);

    // Writes the pending changes. False when the file could not be replaced, or could not be
    // read at load or now; the changes stay visible to reads and pending, so a later Commit may
    // still write them. Removes the temporaries that an interrupted save of this file left.
    bool Commit();

  private:
    struct Change {
        std::string keyPath;
        std::string name;
        Value value;
    };

    bool Set(std::string_view keyPath, std::string_view name, Value value);

    std::string path_;
    mutable std::mutex mutex_;
    SettingsDocument document_;  // the file as last read, with the pending changes applied
    std::vector<Change> pending_;
    Problem problem_ = Problem::None;
    int problemError_ = 0;
};

}  // namespace pdv
