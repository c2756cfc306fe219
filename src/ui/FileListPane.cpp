/*
 * Runs the main window's file list on top of the application's FileList array, whose Count bounds
 * both the array and the rows: row i shows file i under priority i + 1. Add and Drop pass names
 * through CheckNames, then Take reports what was refused, appends the taken paths and adds their
 * rows. Delete edits the array and Move has order_ reorder it; both then rebuild every row with
 * Refill. SelectionChanged lets order_ update UP and Down and enables Del, and every addition or
 * deletion ends by calling the window's listChanged_ hook.
 */
#include "ui/FileListPane.h"

#include <algorithm>

#include "app/MessageTable.h"
#include "app/PersistentSettings.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

namespace pdv {
namespace {

constexpr ControlKey kTextKeys[] = {
    {IDC_GBOX_FILE_NAME, "IDC_GBOX_FILE_NAME"},
    {IDC_BTN_FILE_DEL, "IDC_BTN_FILE_DEL"},
    {IDC_BTN_FILE_OPEN, "IDC_BTN_FILE_OPEN"},
};
constexpr ControlKey kPlaceKeys[] = {
    {IDC_LIST_FILE_NAME, "IDC_LIST_FILE_NAME"},
    {IDC_BTN_FUP, "IDC_BTN_FUP"},
    {IDC_BTN_FDOWN, "IDC_BTN_FDOWN"},
};
constexpr ColumnKey kColumns[] = {
    {"IDC_LIST_FILE_NAME_PR", "Priority", ColumnAlign::Left, 60},
    {"IDC_LIST_FILE_NAME_FN", "File Name", ColumnAlign::Left, 130},
};
constexpr std::string_view kWidthName = "FileColumnWidth";
// Room beside the widest path in the name column.
constexpr int kNameMargin = 20;
// The open-file dialog's room for the chosen names, as the window system counts it.
constexpr std::size_t kNamesBuffer = 4096;

}  // namespace

std::vector<ControlTemplate> FileListPane::Controls() {
    return {
        {IDC_GBOX_FILE_NAME, ControlKind::GroupBox, "&Files", {7, 7, 316, 84}},
        {IDC_LIST_FILE_NAME,
         ControlKind::ListView,
         "",
         {14, 19, 246, 66},
         cstyle::kShowSelectionAlways},
        {IDC_BTN_FUP, ControlKind::Button, "UP", {266, 19, 24, 14}, 0, 143},
        {IDC_BTN_FDOWN, ControlKind::Button, "Down", {292, 19, 24, 14}, 0, 169},
        {IDC_BTN_FILE_DEL, ControlKind::Button, "&Del", {266, 71, 50, 14}},
        {IDC_BTN_FILE_OPEN, ControlKind::Button, "&Add", {266, 53, 50, 14}},
    };
}

ListView& FileListPane::List() const {
    return *dialog_.Get<ListView>(IDC_LIST_FILE_NAME);
}

void FileListPane::Open(DialogTextLoader& loader, const std::string& languageFile,
                        const PersistentSettings* profile) {
    loader.ApplyControls(dialog_, &dialog_.Font(), kTextKeys);
    loader.ApplyPositions(dialog_, &dialog_.Font(), kPlaceKeys);
    ListView& list = List();
    list.SetExtendedStyle(lvstyle::kFullRowSelect);
    loader.ApplyColumns(list, kColumns);
    // The current width serves as the default when the profile holds no value.
    if (profile)
        list.SetColumnWidth(
            0, profile->ReadWindowValue(kMainSettingsSection, kWidthName, list.ColumnWidth(0)));
    dialog_.Get<Button>(IDC_BTN_FUP)->SetIcon(143);
    dialog_.Get<Button>(IDC_BTN_FDOWN)->SetIcon(169);

    const MessageTable messages(languageFile);
    notSupport_ = messages.Text("IDS_NOT_SUPPORT");
    fileOver_ = messages.Text("IDS_FILE_OVER");
    sameFile_ = messages.Text("IDS_SAME_FILE");
    fileNameLong_ = messages.Text("IDS_FILE_NAME_LONG");
    appTitle_ = messages.Text("IDS_APP_TITLE");

    // Capping Count first keeps the listing and later appends within the array.
    files_.Count = std::min<uint16_t>(files_.Count, kMaxFiles);
    AppendRows(0);
    // Nothing is selected yet, so only Add can be enabled.
    for (int id : {IDC_BTN_FUP, IDC_BTN_FDOWN, IDC_BTN_FILE_DEL})
        dialog_.GetControl(id)->Enable(false);
    EnableAdd();
}

void FileListPane::RebuildActiveProfile(const std::vector<ModelProfile>& models,
                                        std::span<const PrinterEntry> printers) {
    BuildActiveProfile(models, printers, active_);
    // When no profile results, the previous filter stays in place.
    if (active_) filter_ = FileFilterOf(*active_);
}

bool FileListPane::OnCommand(const Command& command) {
    if (command.code != CommandCode::Clicked) return false;
    switch (command.id) {
        case IDC_BTN_FILE_OPEN:
            Add();
            return true;
        case IDC_BTN_FILE_DEL:
            Delete();
            return true;
        case IDC_BTN_FUP:
        case IDC_BTN_FDOWN:
            Move(command.id == IDC_BTN_FUP);
            return true;
        default:
            return false;
    }
}

bool FileListPane::OnNotify(const Notification& notification) {
    if (notification.id != IDC_LIST_FILE_NAME) return false;
    if (notification.code == NotifyCode::ItemChanged) SelectionChanged();
    // Every notification from the list is claimed, though only item changes are acted on.
    return true;
}

bool FileListPane::OnMessage(Message& message) {
    if (message.msg != WM_DROPFILES) return false;
    // The message counts as handled even when it carries no list of names.
    if (const auto* names = message.PayloadAs<std::vector<std::string>>()) Drop(*names);
    return true;
}

std::pair<std::string, int32_t> FileListPane::SavedWidth() const {
    return {std::string(kWidthName), List().ColumnWidth(0)};
}

void FileListPane::Box(const std::string& text, MessageBoxIcon icon) {
    MessageBox(text, appTitle_, MessageBoxButtons::Ok, icon, dialog_.GetHwnd());
}

void FileListPane::Add() {
    FileDialogRequest request;
    request.filter = filter_.filter;
    request.defaultExtension = filter_.defaultExtension;
    request.multiSelect = true;
    request.bufferSize = kNamesBuffer;
    request.owner = dialog_.GetHwnd();
    // The filter chosen last is offered again only after a dialog has once ended with OK.
    if (dialogDone_) request.filterIndex = filterIndex_;
    FileDialog chooser(request);
    if (chooser.DoModal() != DialogResult::Ok) return;
    filterIndex_ = chooser.FilterIndex();
    dialogDone_ = true;
    // With the limit, an over-limit batch returns before Take: nothing is added and its other
    // refusals go unshown.
    const FileBatch batch = CheckNames(chooser.Paths(), files_, ActiveProfilePtr(), true);
    if (batch.overLimit) {
        Box(fileOver_, MessageBoxIcon::Error);
        return;
    }
    Take(batch);
    if (List().RowCount() > 0) {
        List().SetItemState(0, lvis::kSelected | lvis::kFocused, lvis::kSelected | lvis::kFocused);
        List().SetSelectionMark(0);
    }
    if (listChanged_) listChanged_();
}

void FileListPane::Drop(const std::vector<std::string>& names) {
    // The raw names are counted before any check: with a limit of 10 and 8 files listed, dropping
    // 3 names is refused even if one of them would be rejected.
    if (names.size() + files_.Count > static_cast<std::size_t>(kMaxFiles)) {
        Box(fileOver_, MessageBoxIcon::Error);
        return;
    }
    // The count is already checked, so no limit is passed; names already listed are still taken.
    Take(CheckNames(names, files_, ActiveProfilePtr(), false));
    if (listChanged_) listChanged_();
}

void FileListPane::Take(const FileBatch& batch) {
    ShowRefusals(batch);
    // Set even when the batch took nothing.
    changed_ = true;
    const int first = files_.Count;
    for (const std::string& path : batch.taken) {
        // Guards the fixed array.
        if (files_.Count >= kMaxFiles) break;
        files_.Files[files_.Count++] = path;
    }
    AppendRows(first);
    EnableAdd();
}

void FileListPane::ShowRefusals(const FileBatch& batch) {
    if (!batch.notSupported.empty())
        Box(notSupport_ + "\r\n" + batch.notSupported, MessageBoxIcon::Error);
    if (!batch.sameFile.empty()) Box(sameFile_ + "\r\n" + batch.sameFile, MessageBoxIcon::Warning);
    if (!batch.tooLong.empty()) Box(fileNameLong_ + "\r\n" + batch.tooLong, MessageBoxIcon::Error);
}

int FileListPane::ListFiles(int first) {
    ListView& list = List();
    int widest = 0;
    for (int i = first; i < files_.Count; ++i) {
        const std::string path(files_.Files[i].view());
        list.InsertRow(list.RowCount(), {std::to_string(i + 1), path});
        widest = std::max(widest, list.TextWidth(path));
    }
    return widest;
}

void FileListPane::AppendRows(int first) {
    const int widest = ListFiles(first);
    ListView& list = List();
    // The width only grows: with width 150 and widest 100 it stays 20 + max(130, 100) = 150; with
    // widest 200 it becomes 220.
    list.SetColumnWidth(1, kNameMargin + std::max(list.ColumnWidth(1) - kNameMargin, widest));
}

void FileListPane::Refill() {
    List().DeleteAllRows();
    // Unlike AppendRows, the column can narrow to fit the remaining names.
    List().SetColumnWidth(1, kNameMargin + ListFiles(0));
}

void FileListPane::EnableAdd() {
    Control& add = *dialog_.GetControl(IDC_BTN_FILE_OPEN);
    add.Enable(files_.Count < kMaxFiles);
    // A disabled button cannot keep the keyboard focus.
    if (!add.IsEnabled() && dialog_.FocusedId() == IDC_BTN_FILE_OPEN)
        dialog_.SetFocus(IDC_LIST_FILE_NAME);
}

void FileListPane::Delete() {
    ListView& list = List();
    const std::vector<int> rows = list.SelectedRows();
    if (rows.empty()) return;
    // Only the last selected row is removed.
    const int row = rows.back();
    if (row >= files_.Count) return;
    // Shifts the later files up one place over the removed one.
    std::copy(files_.Files + row + 1, files_.Files + files_.Count, files_.Files + row);
    --files_.Count;
    changed_ = true;
    // The scroll position is restored after Refill rebuilds the rows.
    const int top = list.TopIndex();
    Refill();
    list.SetTopIndex(top);
    // Add first: with room for a file again it is where the focus goes on.
    EnableAdd();
    dialog_.SetFocus(dialog_.NextTabControl(IDC_BTN_FILE_DEL));
    SelectionChanged();
    if (listChanged_) listChanged_();
}

void FileListPane::Move(bool up) {
    ListView& list = List();
    changed_ = true;
    const int top = list.TopIndex();
    // order_ reorders the span and calls the lambda to rebuild the rows; it returns the moved
    // rows' new places.
    const std::vector<int> places = order_.Move(up, std::span(files_.Files, files_.Count), [&] {
        Refill();
        list.SetTopIndex(top);
    });
    // The moved rows stay in view; of a block taller than the list, its first row.
    if (!places.empty()) {
        // The first row is shown last, so when the block is taller than the list it is the one in
        // view.
        list.EnsureVisible(places.back());
        list.EnsureVisible(places.front());
    }
    SelectionChanged();
}

void FileListPane::SelectionChanged() {
    const std::vector<int> rows = order_.SelectionChanged();
    // Del acts on a single file, so it is enabled only when exactly one row is selected.
    dialog_.GetControl(IDC_BTN_FILE_DEL)->Enable(rows.size() == 1);
}

}  // namespace pdv
