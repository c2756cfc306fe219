#include "platform/store/SettingsStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pdv {
namespace {

// The temporary file of a save is the settings file's name followed by this suffix, in which
// mkostemp replaces the X's by letters and digits. Only names of exactly this form are ever
// taken for a temporary left behind.
constexpr std::string_view kTempSuffix = ".XXXXXX";

struct FileText {
    SettingsStore::Problem problem = SettingsStore::Problem::None;
    int error = 0;
    std::string text;
};

FileText Failed(SettingsStore::Problem problem, int error) {
    return {problem, error, {}};
}

// Reads the whole file; a missing file reads as empty. Never blocks on a pipe or a device.
FileText ReadSettingsFile(const std::string& path) {
    using Problem = SettingsStore::Problem;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return Failed(errno == EACCES || errno == EPERM ? Problem::NoAccess : Problem::ReadError,
                      errno);
    }
    FileText result;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        result = Failed(Problem::ReadError, errno);
    } else if (S_ISDIR(st.st_mode)) {
        result = Failed(Problem::Folder, EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        result = Failed(Problem::NotAFile, 0);
    } else {
        result.text.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        for (;;) {
            if (done == result.text.size()) result.text.resize(done + 65536);
            const ssize_t n = read(fd, result.text.data() + done, result.text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = Failed(Problem::ReadError, errno);
                break;
            }
            if (n == 0) {
                result.text.resize(done);
                break;
            }
            done += static_cast<size_t>(n);
        }
    }
    close(fd);
    // The program writes no zero byte (text escapes it); one in the file means another encoding
    // (UTF-16 or UTF-32) or no text at all. Lines appended in UTF-8 would corrupt either.
    const std::string_view text = result.text;
    if (result.problem == Problem::None &&
        (text.find('\0') != std::string_view::npos || text.starts_with("\xFF\xFE") ||
         text.starts_with("\xFE\xFF")))
        return Failed(Problem::NotText, 0);
    return result;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Creates the folders of path's parent, each private to the user.
void MakeParentFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

bool IsTemporaryName(std::string_view entry, std::string_view base) {
    if (entry.size() != base.size() + kTempSuffix.size() || !entry.starts_with(base) ||
        entry[base.size()] != '.')
        return false;
    for (char c : entry.substr(base.size() + 1))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Removes the temporaries of saves that were killed before their rename. A save holds a lock on
// its temporary until it is renamed or removed, so a temporary whose lock can be taken belongs
// to no running save; only our own regular files are touched.
void RemoveLeftTemporaries(const std::string& path) {
    const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    DIR* listing = fdopendir(dir);
    if (!listing) {
        close(dir);
        return;
    }
    const std::string base = BaseNameOf(path);
    while (const dirent* entry = readdir(listing)) {
        if (!IsTemporaryName(entry->d_name, base)) continue;
        const int fd = openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {
        }, named{};
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dir, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            unlinkat(dir, entry->d_name, 0);
        close(fd);
    }
    closedir(listing);
}

// Creates and locks a fresh temporary beside path; -1 when none can be made.
int OpenLockedTemporary(const std::string& path, std::string& temp) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        temp = path + std::string(kTempSuffix);
        const int fd = mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
        if (fd < 0) return -1;
        struct stat st {};
        // A clean-up by another process may have taken it between its creation and the lock.
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        close(fd);
    }
    return -1;
}

bool ReplaceFile(const std::string& path, const std::string& text) {
    MakeParentFolders(path);
    std::string temp;
    const int fd = OpenLockedTemporary(path, temp);
    if (fd < 0) return false;
    // The lock is held until the rename is done, so no clean-up takes the temporary meanwhile.
    const bool ok = WriteAll(fd, text) && fsync(fd) == 0 && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    close(fd);
    if (!ok) return false;
    // The rename itself must reach the disk before we call the settings saved.
    if (const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace

SettingsStore::SettingsStore(std::string filePath) : path_(std::move(filePath)) {
    Reload();
}

bool SettingsStore::Reload() {
    std::lock_guard lock(mutex_);
    FileText file = ReadSettingsFile(path_);
    problem_ = file.problem;
    problemError_ = file.error;
    document_ = SettingsDocument(std::move(file.text));
    for (const Change& change : pending_) document_.Set(change.keyPath, change.name, change.value);
    return problem_ == Problem::None;
}

SettingsStore::Problem SettingsStore::LoadProblem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

int SettingsStore::ProblemError() const {
    std::lock_guard lock(mutex_);
    return problemError_;
}

std::optional<uint32_t> SettingsStore::GetNumber(std::string_view keyPath,
                                                 std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto v = document_.Find(keyPath, name);
    if (const auto* n = v ? std::get_if<uint32_t>(&*v) : nullptr) return *n;
    return std::nullopt;
}

std::optional<std::string> SettingsStore::GetText(std::string_view keyPath,
                                                  std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto v = document_.Find(keyPath, name);
    if (auto* t = v ? std::get_if<std::string>(&*v) : nullptr) return std::move(*t);
    return std::nullopt;
}

std::optional<SettingsStore::Binary> SettingsStore::GetBinary(std::string_view keyPath,
                                                              std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto v = document_.Find(keyPath, name);
    if (auto* b = v ? std::get_if<Binary>(&*v) : nullptr) return std::move(*b);
    return std::nullopt;
}

bool SettingsStore::Set(std::string_view keyPath, std::string_view name, Value value) {
    std::lock_guard lock(mutex_);
    if (!document_.Set(keyPath, name, value)) return false;
    pending_.push_back(Change{std::string(keyPath), std::string(name), std::move(value)});
    return true;
}

bool SettingsStore::SetNumber(std::string_view keyPath, std::string_view name, uint32_t value) {
    return Set(keyPath, name, Value(value));
}

bool SettingsStore::SetText(std::string_view keyPath, std::string_view name,
                            std::string_view value) {
    return Set(keyPath, name, Value(std::string(value)));
}

bool SettingsStore::SetBinary(std::string_view keyPath, std::string_view name, Binary value) {
    return Set(keyPath, name, Value(std::move(value)));
}

bool SettingsStore::Commit() {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return true;
    // A file we could not read is someone's settings all the same: it is never replaced.
    if (problem_ != Problem::None) return false;
    // Merge into what is on disk now, so values written by someone else since we read survive.
    FileText now = ReadSettingsFile(path_);
    if (now.problem != Problem::None) return false;
    SettingsDocument merged(std::move(now.text));
    for (const Change& change : pending_) merged.Set(change.keyPath, change.name, change.value);
    RemoveLeftTemporaries(path_);
    // Values set to what the file already holds leave it untouched.
    if (merged.Modified() && !ReplaceFile(path_, merged.Text())) return false;
    document_ = std::move(merged);
    pending_.clear();
    return true;
}

}  // namespace pdv
