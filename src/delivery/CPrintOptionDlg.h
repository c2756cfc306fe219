#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ModelProfile.h"
#include "app/PrintSettings.h"
#include "platform/ui/Dialog.h"

namespace pdv {

class PersistentSettings;

// Control ids of the print options window.
inline constexpr int IDC_BTN_SAVE = 1049;
inline constexpr int IDC_GBOX_PAPERSIZE = 1017;
inline constexpr int IDC_CBOX_PAPER_SIZE = 1020;
inline constexpr int IDC_GBOX_TRAY = 1000;
inline constexpr int IDC_LAB_PAPER_SOURCE = 1001;
inline constexpr int IDC_CBOX_PAPER_SOURCE = 1002;
inline constexpr int IDC_LAB_MEDIA_TYPE = 1003;
inline constexpr int IDC_CBOX_MEDIA_TYPE = 1004;
inline constexpr int IDC_GBOX_DUPLEX = 1005;
inline constexpr int IDC_RBTN_NONE = 1007;
inline constexpr int IDC_RBTN_LONG_EDGE = 1009;
inline constexpr int IDC_RBTN_SHORT_EDGE = 1012;

// The print options window: paper size, paper source, media type and duplex of every job. The
// lists offer what the listed printers all have (the main window's merged profile); the window
// stores display names, which each printer's job header looks up in its own model's tables.
class CPrintOptionDlg : public Dialog {
  public:
    // Edits `working` (the main window's working copy): OK and Apply copy the choices into it,
    // Apply also saves them to `profile` (when given). `offered` is the main window's merged
    // profile of its listed printers; null when there is none, and the lists are then empty.
    // What it is given must outlive the window.
    CPrintOptionDlg(PrintSettings& working, const ModelProfile* offered,
                    PersistentSettings* profile, Dialog* owner = nullptr);

    static DialogTemplate MakeTemplate();

  protected:
    bool OnInitDialog() override;
    void OnCommand(const Command& command) override;

  private:
    // A drop-down list, the table of the offered profile it shows and the value it edits.
    struct OptionList {
        int id;
        std::vector<OptionEntry> ModelProfile::*table;
        FixedString<32> PrintSettings::*value;
    };
    static const OptionList kLists[3];

    const std::vector<OptionEntry>* Table(const OptionList& list) const;
    void Fill(const OptionList& list);
    // The name of the list's chosen table entry; nothing when no item is chosen.
    std::optional<std::string_view> Chosen(const OptionList& list) const;
    // The duplex mode the radio buttons show; nothing when none is checked.
    std::optional<uint16_t> ChosenDuplex() const;
    bool SameAsWorking() const;
    void EvaluateApply();
    void CopyChoices();
    void Apply();

    PrintSettings& working_;
    const ModelProfile* offered_;
    PersistentSettings* profile_;
    std::string languageFile_;
};

}  // namespace pdv
