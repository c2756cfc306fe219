/*
 * Runs the main print window over a working copy of the saved settings. Control events change that
 * working copy. Changes to the copies count, the copy mode or the checked printers redistribute
 * copies across the listed printers, and every change re-evaluates the Print and Apply buttons.
 * Apply writes the working copy to the profile and makes it the saved copy, while Print only takes
 * the controls into the working copy before ending. The flags initialising_, refilling_ and
 * manualCopies_ decide whether a notification redistributes copies or only re-evaluates Apply.
 * CCopiesCellEdit and FileListPane handle their own part of the window, and FileListPane sees
 * every event first.
 */
#include "ui/CMainDlg.h"

#include <algorithm>
#include <span>

#include "app/ColumnWidths.h"
#include "app/DialogTextLoader.h"
#include "app/DistributeCopies.h"
#include "app/PersistentSettings.h"
#include "delivery/CPrintOptionDlg.h"
#include "platform/base/Utf8.h"
#include "platform/looper/Looper.h"
#include "platform/looper/RegisteredMessage.h"
#include "platform/net/CommandSocket.h"
#include "ui/ApplyPending.h"
#include "ui/CAboutDlg.h"
#include "ui/CDeptCodeEdit.h"
#include "ui/CSelectPrinterDlg.h"
#include "ui/CSupportModelDlg.h"
#include "ui/PrinterRowTexts.h"
#include "ui/ProgramVersion.h"

namespace pdv {
namespace {

constexpr std::string_view kSection = "IDD_PRINDOVA_DIALOG";
constexpr int kCopiesColumn = 3;
constexpr int kPrinterColumns = 4;
constexpr int kMinCopies = 1;
constexpr int kMaxCopies = 999;
constexpr std::size_t kCopiesDigits = 3;
constexpr int kSpinWidth = 10;  // dialog units the spin takes from the copies field
constexpr int kCopiesUncollatedImage = 135;
constexpr int kCopiesCollatedImage = 136;
// WM_SYSCOMMAND keeps its low four bits for the system, so the command is compared with this mask
// applied.
constexpr unsigned kSysCommandMask = 0xFFF0;

constexpr ControlKey kTextKeys[] = {
    {IDC_GBOX_PRINTER_NAME, "IDC_GBOX_PRINTER_NAME"},
    {IDC_BTN_SEARCH, "IDC_BTN_SEARCH"},
    {IDC_GBOX_COPIES, "IDC_GBOX_COPIES"},
    {IDC_LAB_NUMOF_COPIES, "IDC_LAB_NUMOF_COPIES"},
    {IDC_LAB_COPIES, "IDC_LAB_COPIES"},
    {IDC_CHBOX_COLLATE, "IDC_CHBOX_COLLATE"},
    {IDC_RBTN_DELIVERY, "IDC_RBTN_DELIVERY"},
    {IDC_RBTN_TANDEM, "IDC_RBTN_TANDEM"},
    {IDC_GBOX_PASSWORD, "IDC_GBOX_PASSWORD"},
    {IDC_CHBOX_SAVE_PASSWORD, "IDC_CHBOX_SAVE_PASSWORD"},
    {IDC_GBOX_DEPCODE, "IDC_GBOX_DEPCODE"},
    {IDC_LAB_DEPID, "IDC_LAB_DEPID"},
    {IDC_CHBOX_VIEW, "IDC_CHBOX_VIEW"},
    {IDC_BTN_SETTING, "IDC_BTN_SETTING"},
    {IDC_BTN_PRINT, "IDOK"},
    {IDC_BTN_CANCEL, "IDCANCEL"},
    {IDC_BTN_APPLY, "IDC_BTN_APPLY"},
    {IDC_BTN_HELP, "IDC_BTN_HELP"},
};
constexpr ControlKey kPlaceKeys[] = {
    {IDC_LIST_PRN_NAME, "IDC_LIST_PRN_NAME"}, {IDC_EBOX_NUM_COPIES, "IDC_EBOX_NUM_COPIES"},
    {IDC_COPY_IMG, "IDC_COPY_IMG"},           {IDC_EBOX_PASSWORD, "IDC_EBOX_PASSWORD"},
    {IDC_EBOX_DEPID, "IDC_EBOX_DEPID"},
};
constexpr ColumnKey kPrinterColumnKeys[] = {
    {"IDC_LIST_PRN_NAME_MO", "Model Name", ColumnAlign::Left, 150},
    {"IDC_LIST_PRN_NAME_LO", "Location", ColumnAlign::Left, 80},
    {"IDC_LIST_PRN_NAME_PO", "Port", ColumnAlign::Left, 100},
    {"IDC_LIST_PRN_NAME_CO", "Copies", ColumnAlign::Left, 50},
};
// Prefix of the profile keys under which the printer list's column widths are kept.
constexpr std::string_view kPrinterWidthPrefix = "Prn";

// The number a copies text stands for; 0 for a text that is not a number.
int CopiesValue(const std::string& text) {
    // Texts longer than three digits are refused before stoi, so stoi never overflows. Examples:
    // "007" gives 7; "", "12a" and "1234" give 0.
    if (text.empty() || text.size() > kCopiesDigits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(text);
}

}  // namespace

// The file list pane's controls come first and this window's own controls are appended after them.
DialogTemplate CMainDlg::MakeTemplate() {
    DialogTemplate t;
    t.name = std::string(kSection);
    t.caption = "Prindova";
    t.cx = 330;
    t.cy = 296;
    t.icon = 128;
    t.style |= wstyle::kTaskbarEntry | wstyle::kAcceptFiles | wstyle::kNeedsPerson;
    t.controls = FileListPane::Controls();
    const std::vector<ControlTemplate> own = {
        {IDC_GBOX_PRINTER_NAME, ControlKind::GroupBox, "Printe&rs Selected", {7, 95, 316, 84}},
        {IDC_LIST_PRN_NAME,
         ControlKind::ListView,
         "",
         {14, 107, 246, 66},
         cstyle::kSingleSelect | cstyle::kShowSelectionAlways},
        {IDC_BTN_SEARCH, ControlKind::Button, "&Select...", {266, 107, 50, 14}},
        {IDC_GBOX_COPIES, ControlKind::GroupBox, "Copies", {7, 183, 160, 70}},
        {IDC_LAB_NUMOF_COPIES, ControlKind::Label, "&Number of copies:", {14, 196, 66, 8}},
        {IDC_EBOX_NUM_COPIES, ControlKind::Edit, "", {82, 194, 32, 12}, cstyle::kDigitsOnly},
        {IDC_SPIN_COPIES, ControlKind::SpinButton, "", {114, 194, kSpinWidth, 12}},
        {IDC_LAB_COPIES, ControlKind::Label, "(1-999)", {120, 196, 40, 8}},
        {IDC_CHBOX_COLLATE, ControlKind::CheckBox, "&Collate", {14, 212, 60, 10}},
        {IDC_COPY_IMG, ControlKind::Picture, "", {110, 210, 50, 38}, 0, kCopiesUncollatedImage},
        {IDC_RBTN_DELIVERY,
         ControlKind::RadioButton,
         "De&livery",
         {14, 226, 80, 10},
         cstyle::kGroup},
        {IDC_RBTN_TANDEM, ControlKind::RadioButton, "&Tandem Print", {14, 238, 80, 10}},
        {IDC_GBOX_PASSWORD,
         ControlKind::GroupBox,
         "PDF File Pass&word",
         {173, 183, 150, 40},
         cstyle::kGroup},
        {IDC_EBOX_PASSWORD, ControlKind::Edit, "", {180, 195, 136, 12}, cstyle::kPassword},
        {IDC_CHBOX_SAVE_PASSWORD, ControlKind::CheckBox, "Sa&ve password.", {180, 210, 136, 10}},
        {IDC_GBOX_DEPCODE, ControlKind::GroupBox, "Department Code", {173, 225, 150, 28}},
        {IDC_LAB_DEPID, ControlKind::Label, "D&ept. ID:", {180, 238, 40, 8}},
        {IDC_EBOX_DEPID, ControlKind::Edit, "", {222, 236, 94, 12}},
        {IDC_CHBOX_VIEW,
         ControlKind::CheckBox,
         "Show th&is window prior to printing.",
         {7, 259, 200, 10}},
        {IDC_BTN_SETTING, ControlKind::Button, "&Option...", {7, 276, 50, 14}},
        {IDC_BTN_PRINT, ControlKind::Button, "&Print", {163, 276, 50, 14}},
        {IDC_BTN_CANCEL, ControlKind::Button, "Cancel", {217, 276, 50, 14}},
        {IDC_BTN_APPLY, ControlKind::Button, "&Apply", {271, 276, 50, 14}},
        {IDC_BTN_HELP, ControlKind::Button, "&Help", {61, 276, 50, 14}},
    };
    t.controls.insert(t.controls.end(), own.begin(), own.end());
    return t;
}

// working_ starts as a copy of saved_, and saved_ is a reference, so Apply and Select change the
// caller's settings directly.
CMainDlg::CMainDlg(PrintSettings& saved, FileList& files, const std::vector<ModelProfile>& models,
                   MainWindowCallouts callouts, PersistentSettings* profile, Dialog* owner)
    : Dialog(MakeTemplate(), owner),
      saved_(saved),
      working_(saved),
      files_(files),
      models_(models),
      callouts_(std::move(callouts)),
      profile_(profile),
      languageFile_(saved.LanguageFile.view()),
      commandMessage_(RegisterWindowMessage(kCommandMessageName)),
      fileList_(*this, files),
      cellEdit_(*this, IDC_LIST_PRN_NAME, kCopiesColumn) {
    // The language file's font is applied to the template before the window is created from it.
    DialogTextLoader(languageFile_, kSection).ApplyFont(Template());
    // A change to the file list can enable or disable Print, which needs at least one file.
    fileList_.SetListChanged([this] { EvaluatePrint(); });
}

// The window is destroyed here so that OnDestroy can still save the window's position and widths
// while this object's members are alive.
CMainDlg::~CMainDlg() {
    Destroy();
}

ListView& CMainDlg::Printers() const {
    return *Get<ListView>(IDC_LIST_PRN_NAME);
}

Edit& CMainDlg::CopiesEdit() const {
    return *Get<Edit>(IDC_EBOX_NUM_COPIES);
}

bool CMainDlg::OnInitDialog() {
    // While this is set, EvaluateApply does nothing and a copies change does not redistribute,
    // because filling the controls raises change notifications.
    initialising_ = true;
    // The working copy is reset on each opening, so edits from a cancelled earlier run are
    // dropped.
    working_ = saved_;
    DialogTextLoader loader(languageFile_, kSection);
    SetUpSystemMenu(loader);
    loader.ApplyTitle(*this);
    loader.ApplyControls(*this, &Font(), kTextKeys);
    loader.ApplyPositions(*this, &Font(), kPlaceKeys);
    ListView& printers = Printers();
    printers.SetExtendedStyle(lvstyle::kCheckBoxes | lvstyle::kGridLines | lvstyle::kFullRowSelect |
                              lvstyle::kOneClickActivate | lvstyle::kHeaderDragDrop);
    loader.ApplyColumns(printers, kPrinterColumnKeys);
    if (profile_)
        RestoreColumnWidths(*profile_, kMainSettingsSection, kPrinterWidthPrefix, printers,
                            kPrinterColumns);
    fileList_.Open(loader, languageFile_, profile_);
    // listedPrinters_ must be set before PrintersChanged below, which uses it for the copy modes
    // and the active profile.
    listedPrinters_ = working_.PrinterNum;
    SetIcon(128);

    CDeptCodeEdit::Attach(*Get<Edit>(IDC_EBOX_DEPID), ReadDeptCodeRules(languageFile_));
    auto* spin = Get<SpinButton>(IDC_SPIN_COPIES);
    // The spin takes kSpinWidth dialog units from inside the copies field.
    spin->AttachInside(IDC_EBOX_NUM_COPIES, kSpinWidth);
    spin->SetRange(kMinCopies, kMaxCopies);
    ShowPicture();
    ShowInitialValues();
    PrintersChanged();

    GetControl(IDC_BTN_APPLY)->Enable(false);
    EvaluatePrint();
    // The department code controls are shown only when the code is enabled. Otherwise the edit
    // stays empty and hidden.
    const bool deptCode = working_.DeptCodeEnabled == 1;
    if (deptCode) Get<Edit>(IDC_EBOX_DEPID)->SetText(working_.DeptCode.view());
    for (int id : {IDC_EBOX_DEPID, IDC_LAB_DEPID, IDC_GBOX_DEPCODE}) GetControl(id)->Show(deptCode);

    CenterWindow();
    if (profile_) {
        const int left = profile_->ReadWindowValue(kMainSettingsSection, "MainLeft", -1);
        const int top = profile_->ReadWindowValue(kMainSettingsSection, "MainTop", -1);
        const Rect outer = WindowRect();
        // A saved position replaces the centring only when both values are above 0. The default of
        // -1 (nothing saved) keeps the window centred, and so does a saved left or top of 0.
        if (left > 0 && top > 0)
            MoveWindow({left, top, left + outer.Width(), top + outer.Height()});
    }
    initialising_ = false;
    passwordEdited_ = false;
    // manualCopies_ is restored only after initialising, because the copies text set during
    // initialising clears it.
    manualCopies_ = working_.EditCopies != 0;
    return true;
}

void CMainDlg::SetUpSystemMenu(DialogTextLoader& loader) {
    const std::pair<std::string_view, unsigned> items[] = {
        {"IDS_SUPPORT_MODEL", IDM_SUPPORT_MODEL},
        {"IDS_ABOUTBOX", IDM_ABOUTBOX},
    };
    for (const auto& [key, command] : items) {
        std::string text;
        // Each item the language file names gets a separator followed by the item. A missing text
        // adds neither.
        if (!loader.GetString(text, 256, key)) continue;
        AppendSystemMenu(0, "");
        AppendSystemMenu(command, text);
    }
}

void CMainDlg::ShowInitialValues() {
    Get<Edit>(IDC_EBOX_PASSWORD)->SetLimit(kMaxPasswordLength);
    Edit& copies = CopiesEdit();
    copies.SetLimit(kCopiesDigits);
    // Setting the text raises a change notification. With initialising_ set, that notification
    // only updates the spin and currentCopies_; it does not redistribute.
    copies.SetText(std::to_string(saved_.Copies));
    Get<CheckBox>(IDC_CHBOX_VIEW)->SetCheck(working_.ShowDialog == 1);
    // CopyMode 1 is Delivery; any other value checks Tandem.
    CheckRadioButton(IDC_RBTN_TANDEM, IDC_RBTN_DELIVERY,
                     working_.CopyMode == 1 ? IDC_RBTN_DELIVERY : IDC_RBTN_TANDEM);
    Get<CheckBox>(IDC_CHBOX_COLLATE)->SetCheck(working_.Collate == 1);
    RefillPrinters(saved_);
    const bool passwordSaved = !saved_.Password.empty();
    if (passwordSaved) Get<Edit>(IDC_EBOX_PASSWORD)->SetText(saved_.Password.view());
    Get<CheckBox>(IDC_CHBOX_SAVE_PASSWORD)->SetCheck(passwordSaved);
    // The baseline against which ApplyPending compares PasswordSet.
    savedPasswordState_ = passwordSaved ? 1 : 0;
    Get<SpinButton>(IDC_SPIN_COPIES)->SetPosition(CopiesValue(copies.Text()));
}

void CMainDlg::RefillPrinters(const PrintSettings& from) {
    // While refilling is set, the item-change notifications from InsertRow and SetCheck neither
    // overwrite the working checks nor redistribute copies.
    refilling_ = true;
    ListView& list = Printers();
    list.DeleteAllRows();
    checkedPrinters_ = 0;
    for (int i = 0; i < from.PrinterNum && i < kMaxPrinters; ++i) {
        const PrinterEntry& printer = from.Printers[i];
        const int row = list.InsertRow(list.RowCount(),
                                       PrinterRowTexts(printer, std::to_string(printer.PrnCopies)));
        // A printer is checked when its OutPut is non-zero. The count of checked printers is
        // rebuilt from scratch on each refill.
        if (printer.OutPut != 0) {
            list.SetCheck(row, true);
            ++checkedPrinters_;
        }
    }
    refilling_ = false;
}

void CMainDlg::PrintersChanged() {
    // Delivery and Tandem are enabled only when at least two printers are listed and at least two
    // are checked.
    const bool several = listedPrinters_ >= 2 && checkedPrinters_ >= 2;
    GetControl(IDC_RBTN_DELIVERY)->Enable(several);
    GetControl(IDC_RBTN_TANDEM)->Enable(several);
    working_.PrintersChanged = 1;
    // The active model profile is rebuilt from the listed printers only. The file list pane keeps
    // it, and Options later reads it back.
    fileList_.RebuildActiveProfile(models_, std::span(working_.Printers, listedPrinters_));
}

void CMainDlg::EnableCopyModes() {
    const bool several = checkedPrinters_ > 1;
    GetControl(IDC_RBTN_DELIVERY)->Enable(several);
    GetControl(IDC_RBTN_TANDEM)->Enable(several);
}

void CMainDlg::TakeChecks() {
    ListView& list = Printers();
    checkedPrinters_ = 0;
    // The list's check boxes become the OutPut of the working printers and give a fresh checked
    // count.
    for (int i = 0; i < listedPrinters_; ++i) {
        const bool checked = list.IsChecked(i);
        working_.Printers[i].OutPut = checked ? 1 : 0;
        if (checked) ++checkedPrinters_;
    }
    EnableCopyModes();
}

void CMainDlg::DistributeCopies() {
    TakeChecks();
    // Tandem is the only choice that is not Delivery, so a disabled or unset pair counts as
    // Delivery.
    const bool delivery = !IsChecked(IDC_RBTN_TANDEM);
    // SplitCopies works on the listed printers only. The loop after it shows in the copies column
    // the PrnCopies that SplitCopies left.
    SplitCopies(currentCopies_, delivery, checkedPrinters_,
                std::span(working_.Printers, listedPrinters_));
    ListView& list = Printers();
    for (int i = 0; i < listedPrinters_; ++i)
        list.SetItemText(i, kCopiesColumn, std::to_string(working_.Printers[i].PrnCopies));
    EvaluatePrint();
    EvaluateApply();
}

void CMainDlg::CopiesTextChanged() {
    Edit& copies = CopiesEdit();
    const std::string text = copies.Text();
    if (text.size() > kCopiesDigits) {
        // Setting the text comes back here with what is kept.
        copies.SetText(text.substr(text.size() - kCopiesDigits));
        return;
    }
    // An empty or non-numeric text gives 0 and is replaced by "1". Three digits can never exceed
    // 999, so the upper branch only guards the range.
    const int value = CopiesValue(text);
    if (value < kMinCopies || value > kMaxCopies) {
        copies.SetText(std::to_string(value < kMinCopies ? kMinCopies : kMaxCopies));
        copies.SetSelection(0, -1);
        return;
    }
    Get<SpinButton>(IDC_SPIN_COPIES)->SetPosition(value);
    currentCopies_ = value;
    manualCopies_ = false;
    // Clearing manualCopies_ means a new total count overrides any per-printer counts typed into
    // cells.
    if (!initialising_) DistributeCopies();
}

void CMainDlg::SpinStep(const Notification& notification) {
    // The step starts from the number shown; the spin then writes the next one into the field.
    currentCopies_ = notification.position;
    CopiesEdit().SetText(std::to_string(notification.position));
    // A spin step, like a new total, discards per-printer counts typed into cells.
    manualCopies_ = false;
    DistributeCopies();
}

void CMainDlg::CopyModeClicked(int32_t copyMode) {
    working_.CopyMode = copyMode;
    manualCopies_ = false;
    DistributeCopies();
}

void CMainDlg::PrinterItemChanged() {
    // Checks are taken from the list only outside a refill, because during a refill the list is
    // still being built from the settings.
    if (!refilling_) TakeChecks();
    EnableCopyModes();
    // Per-printer counts typed by hand survive a check change; only the Apply state is
    // re-evaluated in that case.
    if (refilling_ || manualCopies_) {
        EvaluateApply();
    } else {
        DistributeCopies();
    }
    EvaluatePrint();
}

void CMainDlg::StartCellEdit() {
    const int row = Printers().NextSelected();
    // Only a selected printer that is also checked gets an editor.
    if (row < 0 || !Printers().IsChecked(row)) return;
    cellEdit_.Start(row);
}

void CMainDlg::CommitCellEdit() {
    if (!cellEdit_.IsEditing()) return;
    int value = CopiesValue(cellEdit_.Text());
    // An invalid or empty cell text becomes 1 rather than being refused.
    if (value < kMinCopies || value > kMaxCopies) value = 1;
    const int row = cellEdit_.Row();
    // The row is read before End. End clears the editing flag first, so the editor losing the
    // focus during End finds nothing to commit a second time.
    cellEdit_.End();
    Printers().SetItemText(row, kCopiesColumn, std::to_string(value));
    working_.Printers[row].PrnCopies = static_cast<uint16_t>(value);
    // Marks the counts as hand-set, so later check changes keep them and TakeControls saves
    // EditCopies as 1.
    manualCopies_ = true;
    EvaluateApply();
}

void CMainDlg::CollateClicked() {
    working_.Collate = IsChecked(IDC_CHBOX_COLLATE) ? 1 : 0;
    ShowPicture();
    EvaluateApply();
}

void CMainDlg::ShowPicture() {
    Get<Picture>(IDC_COPY_IMG)
        ->SetImage(working_.Collate == 1 ? kCopiesCollatedImage : kCopiesUncollatedImage);
}

void CMainDlg::PasswordChanged(bool lostFocus) {
    Edit& edit = *Get<Edit>(IDC_EBOX_PASSWORD);
    // The stored password takes at most this many bytes; a character is never cut in two.
    const std::string_view kept = CutUtf8(edit.Text(), kMaxPasswordLength);
    // A cut text is written back, and that write comes back here with the kept text. Only that
    // second pass stores the password.
    if (kept.size() < edit.Text().size()) {
        edit.SetText(std::string(kept));
        return;
    }
    working_.Password = edit.Text();
    // Losing the focus stores the password but does not mark it as edited; only typing makes
    // ApplyPending report a difference.
    if (!lostFocus) passwordEdited_ = true;
    EvaluateApply();
}

void CMainDlg::EvaluateApply() {
    if (initialising_) return;
    const MainWindowState state{currentCopies_, passwordEdited_, savedPasswordState_};
    GetControl(IDC_BTN_APPLY)->Enable(ApplyPending(working_, state, saved_));
}

void CMainDlg::EvaluatePrint() {
    bool anyChecked = false;
    // Checks are read from the list itself rather than from working_, so the result is right even
    // before TakeChecks has run.
    for (int i = 0; i < Printers().RowCount(); ++i)
        anyChecked = anyChecked || Printers().IsChecked(i);
    GetControl(IDC_BTN_PRINT)->Enable(files_.Count > 0 && listedPrinters_ > 0 && anyChecked);
}

void CMainDlg::TakeControls() {
    // working_.Copies is written only here, which is why ApplyPending takes the current copies
    // from the window state instead.
    working_.Copies = static_cast<uint16_t>(currentCopies_);
    working_.CopyMode = IsChecked(IDC_RBTN_DELIVERY) ? 1 : 0;
    working_.ShowDialog = IsChecked(IDC_CHBOX_VIEW) ? 1 : 0;
    ListView& list = Printers();
    for (int i = 0; i < listedPrinters_; ++i) {
        // Per-printer copies are parsed from the list texts; an unreadable text becomes 0.
        working_.Printers[i].PrnCopies =
            static_cast<uint16_t>(CopiesValue(list.ItemText(i, kCopiesColumn)));
        working_.Printers[i].OutPut = list.IsChecked(i) ? 1 : 0;
    }
    working_.EditCopies = manualCopies_ ? 1 : 0;
}

void CMainDlg::Apply() {
    TakeControls();
    // Without a profile nothing is written to disk, but the working copy still becomes the saved
    // one.
    if (profile_) profile_->SaveAllSettings(working_);
    saved_ = working_;
    GetControl(IDC_BTN_APPLY)->Enable(false);
    passwordEdited_ = false;
    // The saved password choice becomes the new baseline, so Apply is not pending again until the
    // choice changes.
    savedPasswordState_ = working_.PasswordSet;
    // The focus moves on, because the Apply button has just been disabled.
    SetFocus(NextTabControl(IDC_BTN_APPLY));
}

void CMainDlg::Print() {
    TakeControls();
    // Print does not touch saved_; the caller receives the result through working_ and the dialog
    // result.
    EndDialog(DialogResult::Ok);
}

void CMainDlg::Select() {
    CSelectPrinterDlg window(working_, callouts_.selection, profile_, this);
    if (window.DoModal() == DialogResult::Ok) {
        const std::vector<PrinterEntry>& chosen = window.Chosen();
        // At most kMaxPrinters of the chosen printers are kept, and each one starts checked.
        listedPrinters_ = static_cast<uint16_t>(std::min<std::size_t>(chosen.size(), kMaxPrinters));
        working_.PrinterNum = listedPrinters_;
        for (int i = 0; i < listedPrinters_; ++i) {
            working_.Printers[i] = chosen[static_cast<std::size_t>(i)];
            working_.Printers[i].OutPut = 1;
        }
        // The list is refilled before PrintersChanged and DistributeCopies, because both of them
        // read the list's checks.
        RefillPrinters(working_);
        PrintersChanged();
        DistributeCopies();
    }
    // The search's findings and edited search settings outlive a Cancel of this window.
    saved_.FoundPrinters = working_.FoundPrinters;
    if (working_.SearchSettingsChanged == 1) {
        saved_.Addresses = working_.Addresses;
        saved_.AddressTotal = working_.AddressTotal;
        saved_.TimeOut = working_.TimeOut;
        saved_.SearchSettingsChanged = working_.SearchSettingsChanged;
        saved_.UseIpOption = working_.UseIpOption;
    }
}

void CMainDlg::Options() {
    // Options gets no profile when no active model profile has been built.
    const std::optional<ModelProfile>& offered = fileList_.ActiveProfile();
    CPrintOptionDlg(working_, offered ? &*offered : nullptr, profile_, this).DoModal();
}

void CMainDlg::OnCommand(const Command& command) {
    // The file list pane sees each command first; a command it handles goes no further.
    if (fileList_.OnCommand(command)) return;
    const int id = command.id;
    if (command.code == CommandCode::Changed) {
        if (id == IDC_EBOX_NUM_COPIES) CopiesTextChanged();
        if (id == IDC_EBOX_PASSWORD) PasswordChanged(false);
        if (id == IDC_EBOX_DEPID) {
            working_.DeptCode = GetControl(IDC_EBOX_DEPID)->Text();
            EvaluateApply();
        }
        return;
    }
    if (command.code == CommandCode::KillFocus) {
        if (id == IDC_EBOX_PASSWORD) PasswordChanged(true);
        // The editor leaving is Enter: what was typed counts, before anything else happens.
        if (id == IDC_EDIT_CELL) CommitCellEdit();
        return;
    }
    if (command.code != CommandCode::Clicked) return;
    switch (id) {
        // The default push button's Enter arrives as IDOK; it only commits the cell editor and
        // never prints.
        case IDOK:  // Enter: only the in-place editor takes it
            CommitCellEdit();
            return;
        case IDCANCEL:  // Esc
            cellEdit_.End();
            return;
        case IDC_RBTN_DELIVERY:
            CopyModeClicked(1);
            return;
        case IDC_RBTN_TANDEM:
            CopyModeClicked(0);
            return;
        case IDC_CHBOX_COLLATE:
            CollateClicked();
            return;
        case IDC_CHBOX_VIEW:
            working_.ShowDialog = IsChecked(IDC_CHBOX_VIEW) ? 1 : 0;
            EvaluateApply();
            return;
        case IDC_CHBOX_SAVE_PASSWORD:
            working_.PasswordSet = IsChecked(IDC_CHBOX_SAVE_PASSWORD) ? 1 : 0;
            EvaluateApply();
            return;
        case IDC_BTN_SEARCH:
            Select();
            return;
        case IDC_BTN_SETTING:
            Options();
            return;
        case IDC_BTN_APPLY:
            Apply();
            return;
        case IDC_BTN_PRINT:
            Print();
            return;
        case IDC_BTN_CANCEL:
            EndDialog(DialogResult::Cancel);
            return;
        case IDC_BTN_HELP:
            if (callouts_.help) callouts_.help();
            return;
        default:
            return;
    }
}

void CMainDlg::OnClose() {
    EndDialog(DialogResult::Cancel);
}

void CMainDlg::OnNotify(Notification& notification) {
    if (fileList_.OnNotify(notification)) return;
    if (notification.id == IDC_SPIN_COPIES && notification.code == NotifyCode::SpinDelta) {
        SpinStep(notification);
        return;
    }
    if (notification.id != IDC_LIST_PRN_NAME) return;
    if (notification.code == NotifyCode::ItemChanged) PrinterItemChanged();
    if (notification.code == NotifyCode::DoubleClick) StartCellEdit();
}

void CMainDlg::OnMessage(Message& message) {
    if (fileList_.OnMessage(message)) return;
    // The registered command message quits the current looper only when its wparam and the low 16
    // bits of its lparam match the print-now pair. Any other use of the message is swallowed.
    if (message.msg == commandMessage_) {
        if (message.wparam == CommandSocket::kPrintNowWParam &&
            (message.lparam & 0xFFFF) == CommandSocket::kPrintNowLParam)
            Looper::Current()->PostQuit(0);
        return;
    }
    switch (message.msg) {
        case WM_KEYDOWN:
            if (message.wparam == vk::kReturn) CommitCellEdit();
            if (message.wparam == vk::kEscape) cellEdit_.End();
            return;
        case WM_SYSCOMMAND:
            if ((message.wparam & kSysCommandMask) == IDM_ABOUTBOX) {
                CAboutDlg(languageFile_, std::string(kProgramFileVersion), this).DoModal();
            } else if (message.wparam == IDM_SUPPORT_MODEL) {
                CSupportModelDlg(&working_, profile_, this).DoModal();
            }
            return;
        default:
            return;
    }
}

void CMainDlg::OnDestroy() {
    if (!profile_) return;
    // These positions are what OnInitDialog reads back as MainLeft and MainTop.
    std::vector<std::pair<std::string, int32_t>> values = {
        {"MainLeft", WindowRect().left},
        {"MainTop", WindowRect().top},
    };
    NoteColumnWidths(Printers(), kPrinterWidthPrefix, kPrinterColumns, values);
    // The file list pane adds its own saved width, so everything goes to the profile in a single
    // write.
    values.push_back(fileList_.SavedWidth());
    profile_->WriteWindowValues(kMainSettingsSection, values);
}

}  // namespace pdv
