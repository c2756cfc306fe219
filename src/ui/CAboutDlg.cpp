/*
 * Builds and fills the version window. MakeTemplate gives fixed English texts and the layout. The
 * constructor puts the language file's font on that template before the window exists.
 * OnInitDialog then replaces the title and labels with the language file's texts and writes the
 * version label from the program and language versions.
 */
#include "ui/CAboutDlg.h"

#include "app/DialogTextLoader.h"
#include "app/MessageTable.h"
#include "app/PrintRunText.h"

namespace pdv {
namespace {

// Section of the language file that holds this window's texts, and the template's name.
constexpr std::string_view kSection = "IDD_ABOUTBOX";
constexpr int kProgramIcon = 128;
// Largest length read for the language file's "Version" value.
constexpr std::size_t kLanguageVersionSize = 256;

// Pairs each control id with its key in the language file.
constexpr ControlKey kTextKeys[] = {
    {IDOK, "IDOK"},
    {IDC_LAB_APPNAME, "IDC_LAB_APPNAME"},
    {IDC_LAB_COMPANY, "IDC_LAB_COMPANY"},
    {IDC_LAB_VERSION, "IDC_LAB_VERSION"},
};

}  // namespace

// When the language file gives no version, the text still ends in a dot: "2.00.000" with "" gives
// "2.00.000 (2.00.000.)".
std::string VersionText(std::string_view fileVersion, std::string_view languageVersion) {
    std::string text(fileVersion);
    text += " (";
    text += fileVersion;
    text += ".";
    text += languageVersion;
    text += ")";
    return text;
}

DialogTemplate CAboutDlg::MakeTemplate() {
    DialogTemplate t;
    t.name = std::string(kSection);
    t.caption = "Version information on Prindova";
    t.cx = 235;
    t.cy = 55;
    t.icon = kProgramIcon;
    // Only a person's OK ends it: where nobody operates windows it closes at once.
    t.style |= wstyle::kNeedsPerson;
    t.controls = {
        {IDC_ABOUT_ICON,
         ControlKind::Picture,
         "",
         {11, 10, 20, 20},
         cstyle::kStretch,
         kProgramIcon},
        {IDC_LAB_APPNAME, ControlKind::Label, "Prindova", {40, 10, 126, 8}, cstyle::kNoWrap},
        {IDC_LAB_VERSION, ControlKind::Label, "Version 1.00", {40, 22, 126, 8}, cstyle::kNoWrap},
        {IDC_LAB_COMPANY,
         ControlKind::Label,
         "Copyright (C) 2026 Prindova",
         {40, 34, 126, 8},
         cstyle::kNoWrap},
        {IDOK, ControlKind::Button, "OK", {178, 7, 50, 14}, cstyle::kDefault},
    };
    return t;
}

CAboutDlg::CAboutDlg(std::string languageFile, std::string fileVersion, Dialog* owner)
    : Dialog(MakeTemplate(), owner),
      languageFile_(std::move(languageFile)),
      fileVersion_(std::move(fileVersion)) {
    // The font has to be on the template before the window is made from it, which is why this runs
    // in the constructor rather than in OnInitDialog.
    DialogTextLoader(languageFile_, kSection).ApplyFont(Template());
}

bool CAboutDlg::OnInitDialog() {
    DialogTextLoader loader(languageFile_, kSection);
    loader.ApplyTitle(*this);
    loader.ApplyControls(*this, &Font(), kTextKeys);

    // An empty file version skips this block, so the label keeps what ApplyControls gave it.
    if (!fileVersion_.empty()) {
        std::string languageVersion;
        loader.GetString(languageVersion, kLanguageVersionSize, "Version", "Main");
        const std::string version = VersionText(fileVersion_, languageVersion);
        // The IDS_VERSION format gets the version text for its %s.
        const std::string format = MessageTable(languageFile_).Text("IDS_VERSION");
        // Without its format the label still says which version this is.
        GetControl(IDC_LAB_VERSION)
            ->SetText(format.empty() ? version : FillText(format, "%s", version));
    }
    SetIcon(kProgramIcon);
    return true;
}

}  // namespace pdv
