#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/PrintSettings.h"
#include "platform/ui/Dialog.h"
#include "ui/RowOrderButtons.h"
#include "ui/SelectionCallouts.h"

namespace pdv {

class PersistentSettings;

inline constexpr int IDC_SELECT_GROUP_SELECTED = 1069;
inline constexpr int IDC_SELECT_LIST_SELECTED = 1030;
inline constexpr int IDC_SELECT_UP = 1059;
inline constexpr int IDC_SELECT_DOWN = 1061;
inline constexpr int IDC_SELECT_ADD = 1055;
inline constexpr int IDC_SELECT_DELETE = 1058;
inline constexpr int IDC_SELECT_GROUP_FOUND = 1070;
inline constexpr int IDC_SELECT_LIST_FOUND = 1068;
inline constexpr int IDC_SELECT_SEARCH = 1016;
inline constexpr int IDC_SELECT_SETTING = 1056;
inline constexpr int IDC_SELECT_LAB_SELECTED = 1053;
inline constexpr int IDC_SELECT_LAB_FOUND = 1050;
inline constexpr std::string_view kSelectDeviceSection = "Settings\\SelectDevice";

// The printer selection window: the printers chosen as targets (at most eight, in priority
// order) above, the printers the last search found below. It works on a working copy of the
// settings: the chosen list starts as its configured printers, the found list as its cache of
// the last search (or a search is made at once), and the cache is left there on every end for
// the next opening in the same run.
class CSelectPrinterDlg : public Dialog {
  public:
    // `profile` may be null: column widths are then neither read nor saved.
    CSelectPrinterDlg(PrintSettings& working, SelectionCallouts callouts,
                      PersistentSettings* profile, Dialog* owner = nullptr);
    ~CSelectPrinterDlg() override;

    static DialogTemplate MakeTemplate();
    // The chosen printers, in priority order, once the window ended with OK.
    const std::vector<PrinterEntry>& Chosen() const { return selected_; }

  protected:
    bool OnInitDialog() override;
    void OnCommand(const Command& command) override;
    void OnNotify(Notification& notification) override;
    void OnDestroy() override;

  private:
    void ReadTexts();
    void ApplySavedWidths();
    void Search();
    void EditSettings();
    void Add();
    void Delete();
    void Move(bool up);
    void Accept();
    void Cancel();
    void FillFound();
    void FillSelected();
    void UpdateLabels();
    void SelectedListChanged();
    void SortFound(int column);
    void ApplySort();
    SearchRequest MakeRequest() const;
    const std::string& StatusText(int32_t status) const;
    void Box(const std::string& text, MessageBoxIcon icon);

    PrintSettings& working_;
    SelectionCallouts callouts_;
    PersistentSettings* profile_;
    std::string languageFile_;
    std::vector<PrinterEntry> selected_;
    // The found list and the whole result of the last search it came from; both exist or
    // neither.
    std::optional<std::vector<DeviceInfo>> found_;
    std::optional<std::vector<DeviceInfo>> fullResult_;
    RowOrderButtons order_;
    std::string selectedFormat_;
    std::string foundFormat_;
    std::string printerOver_;
    std::string samePrinter_;
    std::string appTitle_;
    std::string statusTexts_[6];
};

}  // namespace pdv
