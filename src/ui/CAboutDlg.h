#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Dialog.h"
#include "ui/ProgramVersion.h"

namespace pdv {

// Control ids of the version window.
inline constexpr int IDC_ABOUT_ICON = 1065;
inline constexpr int IDC_LAB_APPNAME = 1066;
inline constexpr int IDC_LAB_VERSION = 1067;
inline constexpr int IDC_LAB_COMPANY = 1068;

// The version text of the version window: the program's version, then in brackets the program's
// version again with the language file's version after a dot ("2.00.000 (2.00.000.01)").
std::string VersionText(std::string_view fileVersion, std::string_view languageVersion);

// The version window: the program's name, a company text and the versions of the program and
// of its language file, with the language file's texts.
class CAboutDlg : public Dialog {
  public:
    // `fileVersion` empty: the version label keeps the text the language file (or the template)
    // gives it, since there is no version to show.
    explicit CAboutDlg(std::string languageFile,
                       std::string fileVersion = std::string(kProgramFileVersion),
                       Dialog* owner = nullptr);

    static DialogTemplate MakeTemplate();

  protected:
    bool OnInitDialog() override;

  private:
    std::string languageFile_;
    std::string fileVersion_;
};

}  // namespace pdv
