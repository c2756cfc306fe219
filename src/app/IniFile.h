#pragma once

#include <string>
#include <string_view>

#include "platform/base/FixedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace pdv {

// A path as it stands, or a bare file name (the settings' LanguageFile, say) joined to the folder
// of the installation (InstallFolder), never to the folder the program was started from.
std::string BesideProgram(std::string_view path);

// The accessor through which the program reads its installation files: a file path (a bare name
// is beside the program) and a current section. A read that names a section makes it the current
// one.
class IniFile {
  public:
    IniFile() = default;
    IniFile(std::string_view path, std::string_view section)
        : FilePath(BesideProgram(path)), Section(section) {}

    int IsPresent() const;

    // Reads a text cut to size - 1 bytes; the two characters "\n" become CR LF. 0 when the key is
    // missing or empty.
    int GetString(std::string& out, std::size_t size, std::string_view key,
                  std::string_view section = {});
    template <std::size_t N>
    int GetString(FixedString<N>& out, std::string_view key, std::string_view section = {}) {
        std::string text;
        const int found = GetString(text, N, key, section);
        out = text;
        return found;
    }
    // Reads the leading digits of a value; 0 when missing.
    int GetInt(std::string_view key, std::string_view section = {});

    // Composite values of window sections (app/WindowTextFormat.h), read raw (at most 255
    // bytes, "\n" kept); 1 when every field was read.
    int GetRect(DluRect& rect, std::string_view key, std::string_view section = {});
    int GetTextRect(std::string& text, DluRect& rect, std::string_view key,
                    std::string_view section = {});
    int GetTextInt(std::string& text, int& number, std::string_view key,
                   std::string_view section = {});
    int GetFont(LogFont& font, std::string_view key, std::string_view section = {});

    std::string FilePath;  // not cut: folders here may be longer than the old path limit
    FixedString<256> Section;

  private:
    void Select(std::string_view section) {
        if (!section.empty()) Section = section;
    }
    std::string RawValue(std::string_view key, std::string_view section);
};

// The folder the installation files are looked for in: the program's own folder. Tests point it
// at an installation of their own.
std::string InstallFolder();
void SetInstallFolder(std::string folder);

}  // namespace pdv
