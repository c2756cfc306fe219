#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DialogTextLoader.h"
#include "app/FileList.h"
#include "app/ModelProfile.h"
#include "app/PrintSettings.h"
#include "platform/ui/Dialog.h"
#include "ui/CCopiesCellEdit.h"
#include "ui/FileListPane.h"
#include "ui/SelectionCallouts.h"

namespace pdv {

class PersistentSettings;

// Control ids of the main window (the file list's are in FileListPane.h).
inline constexpr int IDC_GBOX_PRINTER_NAME = 1022;
inline constexpr int IDC_LIST_PRN_NAME = 1057;
inline constexpr int IDC_BTN_SEARCH = 1016;
inline constexpr int IDC_GBOX_COPIES = 1032;
inline constexpr int IDC_LAB_NUMOF_COPIES = 1027;
inline constexpr int IDC_EBOX_NUM_COPIES = 1019;
inline constexpr int IDC_SPIN_COPIES = 1042;
inline constexpr int IDC_LAB_COPIES = 1094;
inline constexpr int IDC_CHBOX_COLLATE = 1034;
inline constexpr int IDC_COPY_IMG = 1036;
inline constexpr int IDC_RBTN_DELIVERY = 1072;
inline constexpr int IDC_RBTN_TANDEM = 1071;
inline constexpr int IDC_GBOX_PASSWORD = 1046;
inline constexpr int IDC_EBOX_PASSWORD = 1044;
inline constexpr int IDC_CHBOX_SAVE_PASSWORD = 1045;
inline constexpr int IDC_GBOX_DEPCODE = 1049;
inline constexpr int IDC_LAB_DEPID = 1028;
inline constexpr int IDC_EBOX_DEPID = 1050;
inline constexpr int IDC_CHBOX_VIEW = 1047;
inline constexpr int IDC_BTN_SETTING = 1051;
inline constexpr int IDC_BTN_PRINT = 1018;
inline constexpr int IDC_BTN_CANCEL = 1079;
inline constexpr int IDC_BTN_APPLY = 1052;
inline constexpr int IDC_BTN_HELP = 1053;

// System-menu commands of the main window.
inline constexpr unsigned IDM_ABOUTBOX = 16;
inline constexpr unsigned IDM_SUPPORT_MODEL = 4005;

// The name other programs use for the message that ends the main window and prints at once.
inline constexpr std::string_view kCommandMessageName = "ZNK command message";

// What the main window opens besides its own windows: the searching and search settings windows
// of the printer selection, and the help.
struct MainWindowCallouts {
    SelectionCallouts selection;
    std::function<void()> help;
};

// The main window: the files to print, the printers to print them on, the copies and how they are
// spread over the printers, collation, the PDF password, the department code, and whether the
// window shows before the next printing.
//
// It works on a working copy of the application's settings and edits the application's file list
// in place. Print ends it with Ok (the caller takes Working() back, saves it and prints), Cancel,
// the close box and Alt+F4 with Cancel; the registered command message ends its loop with no
// result. Apply saves the working copy and makes it the application's settings; the printer
// selection hands its found-printer cache and changed search settings to the application's
// settings at once. Enter and Esc do nothing.
class CMainDlg : public Dialog {
  public:
    // `saved` is the application's settings (read for every comparison, changed by Apply and
    // after a selection); `profile` may be null (nothing is then read or saved). Everything
    // given must outlive the window.
    CMainDlg(PrintSettings& saved, FileList& files, const std::vector<ModelProfile>& models,
             MainWindowCallouts callouts, PersistentSettings* profile, Dialog* owner = nullptr);
    ~CMainDlg() override;
    static DialogTemplate MakeTemplate();

    // The working copy; after Print, what the user chose.
    const PrintSettings& Working() const { return working_; }
    // The number of the registered command message, for whoever forwards it to this window.
    MessageId CommandMessage() const { return commandMessage_; }

  protected:
    bool OnInitDialog() override;
    void OnCommand(const Command& command) override;
    void OnNotify(Notification& notification) override;
    void OnClose() override;
    void OnMessage(Message& message) override;
    void OnDestroy() override;

  private:
    void SetUpSystemMenu(DialogTextLoader& loader);
    void ShowInitialValues();
    void RefillPrinters(const PrintSettings& from);
    void PrintersChanged();
    void EnableCopyModes();
    void TakeChecks();
    void DistributeCopies();
    void CopiesTextChanged();
    void SpinStep(const Notification& notification);
    void CopyModeClicked(int32_t copyMode);
    void PrinterItemChanged();
    void StartCellEdit();
    void CommitCellEdit();
    void CollateClicked();
    void ShowPicture();
    void PasswordChanged(bool lostFocus);
    void EvaluateApply();
    void EvaluatePrint();
    void TakeControls();
    void Apply();
    void Print();
    void Select();
    void Options();
    ListView& Printers() const;
    Edit& CopiesEdit() const;

    PrintSettings& saved_;
    PrintSettings working_;
    FileList& files_;
    const std::vector<ModelProfile>& models_;
    MainWindowCallouts callouts_;
    PersistentSettings* profile_;
    std::string languageFile_;
    MessageId commandMessage_;
    FileListPane fileList_;
    CCopiesCellEdit cellEdit_;
    uint16_t listedPrinters_ = 0;
    uint16_t checkedPrinters_ = 0;
    int32_t currentCopies_ = 1;
    bool manualCopies_ = false;
    bool passwordEdited_ = false;
    int32_t savedPasswordState_ = 0;
    bool refilling_ = false;
    bool initialising_ = false;
};

}  // namespace pdv
