/*
 * Finds the installation's files and reads values from them. InstallFolder uses a folder set with
 * SetInstallFolder when there is one, else the running program's folder, and BesideProgram joins
 * bare file names to it. Each IniFile read first makes a given section the current one, then asks
 * the ini reader with the file path and that section. Composite window values are read raw and
 * handed to the window-text parsers.
 */
#include "app/IniFile.h"

#include <mutex>

#include "app/WindowTextFormat.h"
#include "platform/store/IniReader.h"
#include "platform/sys/Folders.h"

namespace pdv {
namespace {

// Guards installFolderOverride between SetInstallFolder and InstallFolder calls.
std::mutex folderMutex;
// Empty means no override, so the program's own folder is used.
std::string installFolderOverride;

}  // namespace

std::string InstallFolder() {
    {
        std::lock_guard lock(folderMutex);
        // The lock covers only the override; ProgramPath is asked after it is released.
        if (!installFolderOverride.empty()) return installFolderOverride;
    }
    const std::string program = ProgramPath();
    // Without our own path the name is looked for relative to the current folder.
    const size_t slash = program.rfind('/');
    // A program at "/usr/lib/pdv/pdv" gives the folder "/usr/lib/pdv".
    return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

void SetInstallFolder(std::string folder) {
    std::lock_guard lock(folderMutex);
    installFolderOverride = std::move(folder);
}

std::string BesideProgram(std::string_view path) {
    // Any slash makes the path count as given, relative ones included; an empty path stays empty
    // instead of naming the folder.
    if (path.empty() || path.find('/') != std::string_view::npos) return std::string(path);
    return InstallFolder() + "/" + std::string(path);
}

int IniFile::IsPresent() const {
    return IniFileIsPresent(FilePath) ? 1 : 0;
}

int IniFile::GetString(std::string& out, std::size_t size, std::string_view key,
                       std::string_view section) {
    Select(section);
    // Example: a stored a\nb, with a backslash and an n, becomes "a", CR, LF, "b", and the search
    // resumes after the replaced pair.
    out = IniReadString(FilePath, Section, key, size);
    // "\n" as two characters is a line break; CR LF keeps the length the same.
    for (size_t at = out.find("\\n"); at != std::string::npos; at = out.find("\\n", at + 2)) {
        out[at] = '\r';
        out[at + 1] = '\n';
    }
    // A key present with an empty value reads as missing.
    return out.empty() ? 0 : 1;
}

int IniFile::GetInt(std::string_view key, std::string_view section) {
    Select(section);
    return IniReadInt(FilePath, Section, key);
}

std::string IniFile::RawValue(std::string_view key, std::string_view section) {
    Select(section);
    // Room for 255 bytes of value plus the terminator that the size counts.
    constexpr std::size_t kCompositeBuffer = 256;
    return IniReadString(FilePath, Section, key, kCompositeBuffer);
}

int IniFile::GetRect(DluRect& rect, std::string_view key, std::string_view section) {
    return ParseRect(RawValue(key, section), rect);
}

int IniFile::GetTextRect(std::string& text, DluRect& rect, std::string_view key,
                         std::string_view section) {
    return ParseTextRect(RawValue(key, section), text, rect);
}

int IniFile::GetTextInt(std::string& text, int& number, std::string_view key,
                        std::string_view section) {
    return ParseTextInt(RawValue(key, section), text, number);
}

int IniFile::GetFont(LogFont& font, std::string_view key, std::string_view section) {
    return ParseFont(RawValue(key, section), font);
}

}  // namespace pdv
