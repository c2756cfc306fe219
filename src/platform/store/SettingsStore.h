#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pdv {

// The per-user settings: typed values (number, text, binary) under key paths such as "PDV" or
// "PDV\Printer00", in one text file (format in the README). Key paths and value names match
// without regard to ASCII case. Changes are collected and written by Commit, which merges them
// into the file as it is on disk at that moment and replaces the file atomically (temporary
// file, fsync, rename), mode 0600: a crash or a full disk leaves the old file or the new one.
class SettingsStore {
public:
    using Binary = std::vector<uint8_t>;
    using Value = std::variant<uint32_t, std::string, Binary>;

    explicit SettingsStore(std::string filePath);

    const std::string& FilePath() const { return path_; }

    // Reads the file again; a missing file is an empty store. False when it cannot be read.
    bool Reload();

    // Missing values, and values of another type, read as nothing.
    std::optional<uint32_t> GetNumber(std::string_view keyPath, std::string_view name) const;
    std::optional<std::string> GetText(std::string_view keyPath, std::string_view name) const;
    std::optional<Binary> GetBinary(std::string_view keyPath, std::string_view name) const;

    void SetNumber(std::string_view keyPath, std::string_view name, uint32_t value);
    void SetText(std::string_view keyPath, std::string_view name, std::string_view value);
    void SetBinary(std::string_view keyPath, std::string_view name, Binary value);

    // Writes the pending changes. False when the file could not be replaced; the changes stay
    // visible to reads and pending, so a later Commit may still write them.
    bool Commit();

    // The file's text form, and its parse; exposed for the tools and tests that write profiles.
    struct Entry {
        std::string keyPath;
        std::string name;
        Value value;
    };
    static std::string Format(const std::vector<Entry>& entries);
    static std::vector<Entry> Parse(std::string_view text);

private:
    const Entry* Find(std::string_view keyPath, std::string_view name) const;
    void Set(std::string_view keyPath, std::string_view name, Value value);
    static void Apply(std::vector<Entry>& entries, const Entry& change);

    std::string path_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;  // the file as last read, with pending changes applied
    std::vector<Entry> pending_;
};

}  // namespace pdv
