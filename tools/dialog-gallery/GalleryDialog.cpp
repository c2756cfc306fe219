/*
 * A sample dialog with every control kind, built from a rough template and then worded and placed
 * from the IDD_GALLERY section of a language file. The constructor applies the section's font to
 * the template before any window exists. `OnInitDialog` then applies title, texts, places and
 * columns, and fills and configures the controls. It calls the `opened` callback last. `OnCommand`
 * and `OnNotify` react to scripted input, and `UpdateStatus` recomputes the status line from the
 * checked rows and the copies text. Sorting reorders rows by comparing `printers_` entries, found
 * through each row's item data.
 */
#include "GalleryDialog.h"

#include "app/DialogTextLoader.h"

namespace pdv::gallery {
namespace {

// `needsPerson` only adds `kNeedsPerson` to the window style.
DialogTemplate GalleryTemplate(bool needsPerson) {
    DialogTemplate t;
    t.name = kSection;
    t.caption = "Dialog gallery";
    t.cx = 320;
    t.cy = 220;
    t.style |=
        wstyle::kAcceptFiles | wstyle::kTaskbarEntry | (needsPerson ? wstyle::kNeedsPerson : 0u);
    // Template places are deliberately rough: the language section gives the real layout.
    t.controls = {
        {kGroup, ControlKind::GroupBox, "Group", {4, 4, 150, 100}},
        {kNameLabel, ControlKind::Label, "Name", {10, 14, 40, 10}},
        {kName, ControlKind::Edit, "", {55, 12, 90, 12}},
        {kCopies, ControlKind::Edit, "1", {55, 28, 30, 12}, cstyle::kDigitsOnly},
        {kCopiesSpin, ControlKind::SpinButton, "", {85, 28, 10, 12}},
        {kCollate, ControlKind::CheckBox, "Collate", {10, 44, 60, 10}},
        {kDelivery, ControlKind::RadioButton, "Delivery", {10, 58, 60, 10}, cstyle::kGroup},
        {kTandem, ControlKind::RadioButton, "Tandem", {10, 70, 60, 10}},
        {kPassword, ControlKind::Edit, "", {10, 84, 80, 12}, cstyle::kPassword},
        {kCopiesPicture, ControlKind::Picture, "", {100, 44, 40, 30}, 0, 135},
        {kPaper, ControlKind::DropDownList, "", {160, 12, 80, 60}},
        {kAddress, ControlKind::AddressField, "", {160, 30, 100, 12}},
        {kProgress, ControlKind::ProgressBar, "", {160, 48, 100, 10}},
        {kAdvance, ControlKind::Button, "Advance", {265, 46, 50, 14}},
        {kPrinters, ControlKind::ListView, "", {4, 108, 312, 80}, cstyle::kSortHeader},
        {kStatus, ControlKind::Label, "", {4, 192, 200, 10}, cstyle::kNoWrap},
        {kOk, ControlKind::Button, "OK", {210, 202, 50, 14}, cstyle::kDefault},
        {kCancel, ControlKind::Button, "Cancel", {266, 202, 50, 14}},
    };
    return t;
}

// Controls handed to `ApplyControls`, each paired with its key in the section.
constexpr ControlKey kTextKeys[] = {
    {kOk, "IDOK"},
    {kCancel, "IDCANCEL"},
    {kGroup, "IDC_GBOX_OPTIONS"},
    {kNameLabel, "IDC_LAB_NAME"},
    {kCollate, "IDC_CHBOX_COLLATE"},
    {kDelivery, "IDC_RBTN_DELIVERY"},
    {kTandem, "IDC_RBTN_TANDEM"},
    {kAdvance, "IDC_BTN_ADVANCE"},
    {kStatus, "IDC_LAB_STATUS"},
};

// Controls handed to `ApplyPositions`. None of them also appears in `kTextKeys`.
constexpr ControlKey kPlaceKeys[] = {
    {kName, "IDC_EBOX_NAME"},         {kCopies, "IDC_EBOX_COPIES"},
    {kCopiesSpin, "IDC_SPIN_COPIES"}, {kPassword, "IDC_EBOX_PASSWORD"},
    {kCopiesPicture, "IDC_COPY_IMG"}, {kPaper, "IDC_CBOX_PAPER"},
    {kAddress, "IDC_IPADDRESS"},      {kProgress, "IDC_PROGRESS"},
    {kPrinters, "IDC_LIST_PRINTERS"},
};

// One entry per list column, giving its key, a heading, an alignment and a width.
constexpr ColumnKey kColumns[] = {
    {"IDC_LIST_PRINTERS_MO", "Model Name", ColumnAlign::Left, 140},
    {"IDC_LIST_PRINTERS_PO", "Port", ColumnAlign::Left, 110},
    {"IDC_LIST_PRINTERS_ST", "Status", ColumnAlign::Left, 60},
};

// The picture starts on `kUncollatedImage`, because the template gives it 135 and Collate starts
// unchecked.
constexpr int kCollatedImage = 136;
constexpr int kUncollatedImage = 135;

}  // namespace

GalleryDialog::GalleryDialog(std::string languageFile, bool needsPerson,
                             std::function<void(Hwnd)> opened)
    : Dialog(GalleryTemplate(needsPerson)),
      languageFile_(std::move(languageFile)),
      opened_(std::move(opened)),
      printers_{{"Model B", "192.168.1.20", "Ready"},
                {"Model A", "usb://local", "Warning"},
                {"Model C", "10.0.0.7", "Power save"},
                {"Model A", "10.0.0.3", "Error"}} {
    // Runs in the body, after `languageFile_` is set, because the base `Dialog` is constructed
    // first and the member would otherwise be unset.
    DialogTextLoader(languageFile_, kSection).ApplyFont(Template());
}

bool GalleryDialog::OnInitDialog() {
    DialogTextLoader loader(languageFile_, kSection);
    loader.ApplyTitle(*this);
    loader.ApplyControls(*this, &Font(), kTextKeys);
    loader.ApplyPositions(*this, &Font(), kPlaceKeys);
    auto& list = *Get<ListView>(kPrinters);
    loader.ApplyColumns(list, kColumns);
    list.SetExtendedStyle(lvstyle::kCheckBoxes | lvstyle::kGridLines | lvstyle::kFullRowSelect |
                          lvstyle::kHeaderDragDrop);
    // Each row's item data is its index in `printers_`. The sort comparator relies on that, so a
    // row still finds its record after sorting moves it.
    for (std::size_t i = 0; i < printers_.size(); ++i)
        list.InsertRow(static_cast<int>(i), printers_[i], i);
    // Row 3 is the fourth record, the one with status "Error".
    list.SetTextColour(3, 0x0000FF);

    auto& paper = *Get<DropDownList>(kPaper);
    for (const char* name : {"A4", "Letter", "A3"}) {
        // The item data is one more than the index `AddString` returned.
        const int index = paper.AddString(name);
        paper.SetItemData(index, static_cast<std::uintptr_t>(index + 1));
    }
    paper.SetCurSel(0);
    auto& spin = *Get<SpinButton>(kCopiesSpin);
    // The range 1 to 999 fits the three-digit limit set on the copies edit below.
    spin.SetRange(1, 999);
    spin.SetBuddy(kCopies);
    spin.SetPosition(1);
    Get<Edit>(kCopies)->SetLimit(3);
    Get<Edit>(kPassword)->SetLimit(32);
    Get<Edit>(kName)->SetLimit(20);
    CheckRadioButton(kDelivery, kTandem, kDelivery);
    SetIcon(128);
    AppendSystemMenu(0, "");
    AppendSystemMenu(16, "About...");
    // The status is computed before `opened_` runs, so the first observer already sees the checked
    // count and the copies.
    UpdateStatus();
    if (opened_) opened_(GetHwnd());
    return true;
}

void GalleryDialog::UpdateStatus() {
    const auto& list = *Get<ListView>(kPrinters);
    int checked = 0;
    // Each checked row adds 1 through the bool-to-int conversion.
    for (int row = 0; row < list.RowCount(); ++row) checked += list.IsChecked(row);
    Get<Label>(kStatus)->SetText(std::to_string(checked) + " checked, copies " +
                                 Get<Edit>(kCopies)->Text());
}

void GalleryDialog::OnCommand(const Command& command) {
    switch (command.id) {
        case kAdvance: {
            auto& bar = *Get<ProgressBar>(kProgress);
            bar.SetPosition(bar.Position() + 10);
            return;
        }
        case kCollate:
            Get<Picture>(kCopiesPicture)
                ->SetImage(IsChecked(kCollate) ? kCollatedImage : kUncollatedImage);
            return;
        case kCopies:
            // Only `Changed` refreshes the status; any other code from the copies edit is ignored.
            if (command.code == CommandCode::Changed) UpdateStatus();
            return;
        default:
            Dialog::OnCommand(command);
    }
}

void GalleryDialog::OnNotify(Notification& notification) {
    // Notifications from any control other than the printer list are dropped.
    if (notification.id != kPrinters) return;
    if (notification.code == NotifyCode::ItemChanged) {
        UpdateStatus();
    } else if (notification.code == NotifyCode::ColumnClick) {
        // A click on the same column flips the direction, and a new column starts ascending. Since
        // `sortColumn_` starts at -1, the first click is always ascending: clicking column 0 twice
        // gives 1, then -1.
        sortDirection_ = notification.column == sortColumn_ ? -sortDirection_ : 1;
        sortColumn_ = notification.column;
        const auto column = static_cast<std::size_t>(sortColumn_);
        // `column` is copied into the comparator, while `sortDirection_` is read through `this` at
        // each comparison. The byte-wise `compare` result is reduced to -1, 0 or 1 and then
        // multiplied by the direction. Ties, such as the two "Model A" rows in column 0, return 0.
        Get<ListView>(kPrinters)->SortItems([this, column](std::uintptr_t a, std::uintptr_t b) {
            const int order = printers_[a][column].compare(printers_[b][column]);
            return (order < 0 ? -1 : order > 0 ? 1 : 0) * sortDirection_;
        });
    }
}

}  // namespace pdv::gallery
