/*
 * Lets the user choose, order and remove the printers to print on, from printers found by a
 * search. OnInitDialog copies the working settings' printers into selected_, then either reuses
 * the cached found list or runs a search. Add and Delete move entries between selected_ and
 * found_. Each list view row carries the index of its entry in its vector as item data, so rows
 * are refilled or appended whenever a vector changes. fullResult_ keeps the last raw search result
 * so that Cancel can rebuild the found list against the configured printers. Accept and Cancel
 * both write found_ back as the working settings' found-printer cache before ending the window.
 */
#include "ui/CSelectPrinterDlg.h"

#include <algorithm>
#include <cstring>

#include "app/ColumnWidths.h"
#include "app/DialogTextLoader.h"
#include "app/MessageTable.h"
#include "app/PersistentSettings.h"
#include "app/PrintRunText.h"
#include "discovery/SnmpCommunity.h"
#include "platform/ui/MessageBox.h"
#include "ui/FoundListSort.h"
#include "ui/PrinterRowTexts.h"

namespace pdv {
namespace {

// Section of the language file for this window's texts; it is also the template's name.
constexpr std::string_view kSection = "IDD_SELECT_PRINTER";
// Both lists have four columns, and saving and restoring column widths use this count.
constexpr int kColumns = 4;
constexpr int kMaxCollected = kMaxPrinters + 1;  // one more than fits is enough to refuse

// Controls whose captions come from the language file, each by its key. The controls in kPlaceKeys
// also take their positions from it.
constexpr ControlKey kTextKeys[] = {
    {IDOK, "IDOK"},
    {IDCANCEL, "IDCANCEL"},
    {IDC_SELECT_LAB_FOUND, "IDC_LAB_RESULT"},
    {IDC_SELECT_SETTING, "IDC_BTN_OPTION"},
    {IDC_SELECT_SEARCH, "IDC_BTN_SEARCH"},
    {IDC_SELECT_ADD, "IDC_BTN_ADD"},
    {IDC_SELECT_DELETE, "IDC_BTN_DEL"},
    {IDC_SELECT_LAB_SELECTED, "IDC_LAB_SELECTED"},
    {IDC_SELECT_GROUP_SELECTED, "IDC_SELECTED"},
    {IDC_SELECT_GROUP_FOUND, "IDC_SEARCHED"},
};
constexpr ControlKey kPlaceKeys[] = {
    {IDC_SELECT_UP, "IDC_BTN_UP"},
    {IDC_SELECT_DOWN, "IDC_BTN_DOWN"},
    {IDC_SELECT_LIST_FOUND, "IDC_LIST_SEARCH"},
    {IDC_SELECT_LIST_SELECTED, "IDC_LIST_SELECTED"},
};
// Key, fallback title, alignment and width of each column. The fourth column of the selected list
// holds the 1-based position that FillSelected writes.
constexpr ColumnKey kSelectedColumns[] = {
    {"IDC_LIST_SELECT_MO", "Model Name", ColumnAlign::Left, 140},
    {"IDC_LIST_SELECT_LO", "Location", ColumnAlign::Left, 80},
    {"IDC_LIST_SELECT_PO", "Port", ColumnAlign::Left, 110},
    {"IDC_LIST_SELECT_PR", "Priority", ColumnAlign::Left, 60},
};
// The found list's fourth column shows the status text that StatusText picks.
constexpr ColumnKey kFoundColumns[] = {
    {"IDC_LIST_SEARCH_MO", "Model Name", ColumnAlign::Left, 140},
    {"IDC_LIST_SEARCH_LO", "Location", ColumnAlign::Left, 80},
    {"IDC_LIST_SEARCH_PO", "Port", ColumnAlign::Left, 110},
    {"IDC_LIST_SEARCH_ST", "Status", ColumnAlign::Left, 60},
};
// Status texts by status + 1: power off, ready, warning, unknown, error, power save.
constexpr const char* kStatusKeys[] = {"IDS_POWER_OFF", "IDS_READY", "IDS_WARNING",
                                       "IDS_UNKNOWN",   "IDS_ERROR", "IDS_POWER_SAVE"};
// StatusText falls back to this index for any status outside the known range.
constexpr int kUnknownText = kStatusUnknown + 1;

// The same printer as a chosen one: a queue by model, port and name, a network printer by
// address.
bool SameAsChosen(const DeviceInfo& found, const PrinterEntry& chosen) {
    // Network printers and queues never match each other. For network printers only the four
    // address bytes are compared.
    if (found.IsNetwork() != chosen.IsNetwork()) return false;
    if (found.IsNetwork()) return std::memcmp(found.IpAddress, chosen.IpAddress, 4) == 0;
    return found.ModelName == chosen.ModelName && found.Port == chosen.Port &&
           found.PrinterName == chosen.PrinterName;
}

// The same printer as a configured one: a queue by model and port, a network printer by address.
bool SameAsConfigured(const DeviceInfo& found, const PrinterEntry& configured) {
    // Unlike SameAsChosen, the printer name is not compared, so a queue with the same model and
    // port but another name still counts as configured.
    if (found.IsNetwork() != configured.IsNetwork()) return false;
    if (found.IsNetwork()) return std::memcmp(found.IpAddress, configured.IpAddress, 4) == 0;
    return found.ModelName == configured.ModelName && found.Port == configured.Port;
}

// Copies, in order, the records that have a model name and pass keep. If nothing passes, the
// result is an empty vector.
template <class Keep>
std::vector<DeviceInfo> Listed(const std::vector<DeviceInfo>& records, Keep keep) {
    std::vector<DeviceInfo> listed;
    for (const DeviceInfo& record : records) {
        if (!record.ModelName.empty() && keep(record)) listed.push_back(record);
    }
    return listed;
}

// Reads the label text stored under key to use as a format. The rectangle is read only because
// GetTextRect fills both. Without a stored text, the fallback with its single %d is used.
std::string FormatOrDefault(DialogTextLoader& loader, std::string_view key,
                            std::string_view fallback) {
    std::string text;
    DluRect place;
    return loader.GetTextRect(text, place, key) ? text : std::string(fallback);
}

}  // namespace

// The label captions here are replaced by UpdateLabels as soon as the window initialises.
DialogTemplate CSelectPrinterDlg::MakeTemplate() {
    DialogTemplate t;
    t.name = std::string(kSection);
    t.cx = 330;
    t.cy = 273;
    t.icon = 128;
    // Nothing but a person's choice ends it.
    t.style |= wstyle::kNeedsPerson;
    constexpr unsigned kList = cstyle::kShowSelectionAlways;
    t.controls = {
        {IDC_SELECT_GROUP_SELECTED, ControlKind::GroupBox, "Printers Selected", {7, 7, 316, 106}},
        {IDC_SELECT_LIST_SELECTED, ControlKind::ListView, "", {14, 19, 250, 76}, kList},
        {IDC_SELECT_UP, ControlKind::Button, "UP", {270, 19, 24, 14}, 0, 143},
        {IDC_SELECT_DOWN, ControlKind::Button, "Down", {296, 19, 24, 14}, 0, 169},
        {IDC_SELECT_ADD, ControlKind::Button, "A&dd", {110, 117, 50, 14}},
        {IDC_SELECT_DELETE, ControlKind::Button, "D&elete", {170, 117, 50, 14}},
        {IDC_SELECT_GROUP_FOUND, ControlKind::GroupBox, "Printers found", {7, 135, 316, 110}},
        {IDC_SELECT_LIST_FOUND,
         ControlKind::ListView,
         "",
         {14, 147, 250, 80},
         kList | cstyle::kSortHeader},
        {IDC_SELECT_SEARCH, ControlKind::Button, "&Search", {270, 147, 50, 14}},
        {IDC_SELECT_SETTING, ControlKind::Button, "Se&tting...", {270, 165, 50, 14}},
        {IDOK, ControlKind::Button, "OK", {219, 252, 50, 14}, cstyle::kDefault},
        {IDCANCEL, ControlKind::Button, "Cancel", {273, 252, 50, 14}},
        {IDC_SELECT_LAB_SELECTED,
         ControlKind::Label,
         "2 printers selected.",
         {14, 99, 150, 8},
         cstyle::kNoWrap},
        {IDC_SELECT_LAB_FOUND,
         ControlKind::Label,
         "0 printers found",
         {14, 231, 150, 8},
         cstyle::kNoWrap},
    };
    return t;
}

CSelectPrinterDlg::CSelectPrinterDlg(PrintSettings& working, SelectionCallouts callouts,
                                     PersistentSettings* profile, Dialog* owner)
    : Dialog(MakeTemplate(), owner),
      working_(working),
      callouts_(std::move(callouts)),
      profile_(profile),
      languageFile_(working.LanguageFile.view()),
      order_(*this, IDC_SELECT_LIST_SELECTED, IDC_SELECT_UP, IDC_SELECT_DOWN) {
    // The font is set on the template in the constructor so that it is in place when the window is
    // created from that template.
    DialogTextLoader(languageFile_, kSection).ApplyFont(Template());
}

CSelectPrinterDlg::~CSelectPrinterDlg() {
    Destroy();
}

bool CSelectPrinterDlg::OnInitDialog() {
    DialogTextLoader loader(languageFile_, kSection);
    loader.ApplyTitle(*this);
    loader.ApplyControls(*this, &Font(), kTextKeys);
    loader.ApplyPositions(*this, &Font(), kPlaceKeys);
    // Both lists get full-row selection and draggable headers, and their column titles come from
    // the language file.
    for (int id : {IDC_SELECT_LIST_SELECTED, IDC_SELECT_LIST_FOUND}) {
        auto& list = *Get<ListView>(id);
        list.SetExtendedStyle(lvstyle::kFullRowSelect | lvstyle::kHeaderDragDrop);
        loader.ApplyColumns(list, id == IDC_SELECT_LIST_FOUND ? std::span(kFoundColumns)
                                                              : std::span(kSelectedColumns));
    }
    Get<Button>(IDC_SELECT_UP)->SetIcon(143);
    Get<Button>(IDC_SELECT_DOWN)->SetIcon(169);
    selectedFormat_ = FormatOrDefault(loader, "IDC_LAB_SELECTED", "%d printers selected.");
    foundFormat_ = FormatOrDefault(loader, "IDC_LAB_RESULT", "%d printers found");
    ReadTexts();
    // These buttons stay disabled until selection notifications in the matching list enable them.
    for (int id : {IDC_SELECT_UP, IDC_SELECT_DOWN, IDC_SELECT_DELETE, IDC_SELECT_ADD})
        GetControl(id)->Enable(false);
    SetIcon(128);
    CenterWindow();

    // Entries in the settings beyond kMaxPrinters are not taken.
    selected_.assign(working_.Printers,
                     working_.Printers + std::min<int>(working_.PrinterNum, kMaxPrinters));
    FillSelected();
    // A cached found list is shown without a search. It also becomes fullResult_, so Cancel
    // filters that cache rather than a fresh result.
    if (working_.FoundPrinters) {
        found_ = working_.FoundPrinters;
        fullResult_ = found_;
        FillFound();
    } else {
        Search();
    }
    UpdateLabels();
    ApplySavedWidths();
    return true;
}

void CSelectPrinterDlg::ReadTexts() {
    const MessageTable messages(languageFile_);
    // The limit is filled into the warning text in place of its %d.
    printerOver_ = FillText(messages.Text("IDS_PRINTER_OVER"), "%d", std::to_string(kMaxPrinters));
    samePrinter_ = messages.Text("IDS_SAME_PRINTER");
    appTitle_ = messages.Text("IDS_APP_TITLE");
    // Six texts, indexed by status + 1, in the order of kStatusKeys.
    for (int i = 0; i < 6; ++i) statusTexts_[i] = messages.Text(kStatusKeys[i]);
}

void CSelectPrinterDlg::ApplySavedWidths() {
    if (!profile_) return;
    // The section and prefixes must match the ones OnDestroy writes with, or the saved widths are
    // never found.
    for (const auto& [id, prefix] : {std::pair{IDC_SELECT_LIST_SELECTED, "Select"},
                                     std::pair{IDC_SELECT_LIST_FOUND, "Search"}})
        RestoreColumnWidths(*profile_, kSelectDeviceSection, prefix, *Get<ListView>(id), kColumns);
}

const std::string& CSelectPrinterDlg::StatusText(int32_t status) const {
    // Any status outside kStatusPowerOff to kStatusPowerSave gets the unknown text, so the array
    // is never read out of range.
    const bool known = status >= kStatusPowerOff && status <= kStatusPowerSave;
    return statusTexts_[known ? status + 1 : kUnknownText];
}

void CSelectPrinterDlg::FillFound() {
    auto& list = *Get<ListView>(IDC_SELECT_LIST_FOUND);
    list.DeleteAllRows();
    // Each row's item data is its index in found_, which Add and ApplySort use to reach the
    // record. With no found list, the view is only emptied.
    if (found_) {
        for (std::size_t i = 0; i < found_->size(); ++i) {
            const DeviceInfo& record = (*found_)[i];
            list.InsertRow(list.RowCount(), PrinterRowTexts(record, StatusText(record.Status)), i);
        }
    }
    // The rows were rebuilt with nothing selected, so Add has nothing to act on.
    GetControl(IDC_SELECT_ADD)->Enable(false);
}

void CSelectPrinterDlg::FillSelected() {
    auto& list = *Get<ListView>(IDC_SELECT_LIST_SELECTED);
    list.DeleteAllRows();
    // The 1-based position is the priority text, so Move and Delete renumber the rows by
    // refilling.
    for (std::size_t i = 0; i < selected_.size(); ++i)
        list.InsertRow(list.RowCount(), PrinterRowTexts(selected_[i], std::to_string(i + 1)), i);
}

void CSelectPrinterDlg::UpdateLabels() {
    // With no found list, the count shown is 0.
    const std::size_t found = found_ ? found_->size() : 0;
    GetControl(IDC_SELECT_LAB_SELECTED)
        ->SetText(FillText(selectedFormat_, "%d", std::to_string(selected_.size())));
    GetControl(IDC_SELECT_LAB_FOUND)->SetText(FillText(foundFormat_, "%d", std::to_string(found)));
}

// Builds the search input from the working settings. Without a setup, the community string is
// empty; without models, the request's model list is left as constructed.
SearchRequest CSelectPrinterDlg::MakeRequest() const {
    SearchRequest request;
    request.TimeOut = working_.TimeOut;
    request.AddressNum = working_.AddressNum();
    request.AddressTotal = working_.AddressTotal;
    request.Addresses = working_.Addresses;
    request.SearchSettingsChanged = working_.SearchSettingsChanged;
    request.UseIpOption = working_.UseIpOption;
    request.ModelCount = working_.ModelCount();
    if (working_.Models) request.Models = *working_.Models;
    request.LanguageFile = languageFile_;
    request.Community =
        working_.Setup ? CommunityOfCompany(working_.Setup->Company.view()) : std::string();
    return request;
}

void CSelectPrinterDlg::Search() {
    const SearchRequest request = MakeRequest();
    // With no search callout, or one that returns nothing, both lists stay as they were; the cache
    // is still written below.
    const std::optional<SearchResult> result =
        callouts_.search ? callouts_.search(request, *this) : std::nullopt;
    if (result) {
        // An empty result resets both optionals rather than storing empty vectors, so code after
        // this tests found_ alone.
        if (result->empty()) {
            found_.reset();
            fullResult_.reset();
        } else {
            fullResult_ = *result;
            // Printers already chosen are not offered again; nameless finds never are.
            found_ = Listed(*fullResult_, [this](const DeviceInfo& record) {
                return std::none_of(
                    selected_.begin(), selected_.end(),
                    [&](const PrinterEntry& chosen) { return SameAsChosen(record, chosen); });
            });
        }
        FillFound();
        UpdateLabels();
    }
    // The cache is written after every search, including one that changed nothing.
    working_.FoundPrinters = found_;
}

void CSelectPrinterDlg::EditSettings() {
    if (!callouts_.settings) return;
    SearchSettingsEdit block;
    block.TimeOut = working_.TimeOut;
    block.UseIpOption = working_.UseIpOption;
    block.Addresses = working_.Addresses;
    block.AddressTotal = working_.AddressTotal;
    block.SearchSettingsChanged = working_.SearchSettingsChanged;
    // Nothing is taken back unless the settings window returns true and SearchSettingsChanged is
    // exactly 1. The new settings apply from the next search, which this method does not start.
    if (!callouts_.settings(block, languageFile_, *this) || block.SearchSettingsChanged != 1)
        return;
    working_.TimeOut = block.TimeOut;
    working_.Addresses = std::move(block.Addresses);
    working_.AddressTotal = block.AddressTotal;
    working_.SearchSettingsChanged = block.SearchSettingsChanged;
    working_.UseIpOption = block.UseIpOption;
}

void CSelectPrinterDlg::Box(const std::string& text, MessageBoxIcon icon) {
    MessageBox(text, appTitle_, MessageBoxButtons::Ok, icon, GetHwnd());
}

void CSelectPrinterDlg::Add() {
    auto& list = *Get<ListView>(IDC_SELECT_LIST_FOUND);
    std::vector<std::size_t> collected;
    // Each row's item data is an index into found_.
    for (int row = list.NextSelected(); row >= 0 && collected.size() < kMaxCollected;
         row = list.NextSelected(row))
        collected.push_back(list.ItemData(row));
    // Example: with one entry fewer than kMaxPrinters already chosen and two rows selected, the
    // sum is one over the limit, so a warning is shown and nothing is added.
    if (selected_.size() + collected.size() > kMaxPrinters) {
        Box(printerOver_, MessageBoxIcon::Warning);
        return;
    }
    // Rows are there only while a found list is.
    if (!found_) collected.clear();
    std::vector<DeviceInfo> noRows;
    std::vector<DeviceInfo>& found = found_ ? *found_ : noRows;
    // Marks are cleared first so that only the records taken in this call are erased. Erasing
    // waits until after the loop because the collected indices are positions in found.
    for (DeviceInfo& record : found) record.RemoveMark = 0;
    for (std::size_t index : collected) {
        if (index >= found.size()) continue;
        DeviceInfo& record = found[index];
        // Two entries on one port would be one printer printing everything twice.
        const bool samePort =
            std::any_of(selected_.begin(), selected_.end(),
                        [&](const PrinterEntry& chosen) { return chosen.Port == record.Port; });
        // The check also covers entries added earlier in this loop, so of two selected rows on one
        // port only the first is added. A box appears for each refused row.
        if (samePort) {
            Box(samePrinter_, MessageBoxIcon::Error);
            continue;
        }
        PrinterEntry chosen = record;
        chosen.OutPut = 1;
        selected_.push_back(chosen);
        record.RemoveMark = 1;
    }
    std::erase_if(found, [](const DeviceInfo& record) { return record.RemoveMark == 1; });

    // Every button that depends on a selection is disabled, because the refills below leave no row
    // selected.
    for (int id : {IDC_SELECT_ADD, IDC_SELECT_UP, IDC_SELECT_DOWN, IDC_SELECT_DELETE})
        GetControl(id)->Enable(false);
    SetDefaultId(IDOK);
    // Refilling renumbers the found list's item data to match the shortened vector. FillFound
    // inserts rows in vector order, so any sort in effect is applied again.
    FillSelected();
    FillFound();
    if (FoundSort().column >= 0) ApplySort();
    UpdateLabels();
    SetFocus(NextTabControl(IDC_SELECT_ADD));
}

void CSelectPrinterDlg::Delete() {
    // Rows of the selected list are positions in selected_, because FillSelected inserts them in
    // order.
    const std::vector<int> rows = Get<ListView>(IDC_SELECT_LIST_SELECTED)->SelectedRows();
    auto& foundList = *Get<ListView>(IDC_SELECT_LIST_FOUND);
    for (PrinterEntry& printer : selected_) printer.RemoveMark = 0;
    // If there is no found list, an empty one is started so the entries given back have somewhere
    // to go.
    if (!found_) found_.emplace();
    for (int row : rows) {
        if (row < 0 || static_cast<std::size_t>(row) >= selected_.size()) continue;
        PrinterEntry& printer = selected_[row];
        found_->push_back(printer);
        // The row is appended directly, with its new index as item data, instead of refilling the
        // whole found list.
        foundList.InsertRow(foundList.RowCount(),
                            PrinterRowTexts(printer, StatusText(printer.Status)),
                            found_->size() - 1);
        printer.RemoveMark = 1;
    }
    // Erasing after the loop keeps the row numbers valid as positions while the loop runs.
    std::erase_if(selected_, [](const PrinterEntry& printer) { return printer.RemoveMark == 1; });

    GetControl(IDC_SELECT_UP)->Enable(false);
    GetControl(IDC_SELECT_DOWN)->Enable(false);
    SetFocus(NextTabControl(IDC_SELECT_DELETE));
    SetDefaultId(IDOK);
    GetControl(IDC_SELECT_DELETE)->Enable(false);
    FillSelected();
    UpdateLabels();
    // The rows given back sit at the end: the list is no longer in any order.
    FoundSort() = {};
}

void CSelectPrinterDlg::Move(bool up) {
    // order_ reorders selected_ and refills the list through the lambda. The selection check
    // afterwards updates the Delete button.
    order_.Move(up, std::span(selected_), [this] { FillSelected(); });
    SelectedListChanged();
}

void CSelectPrinterDlg::SelectedListChanged() {
    // SelectionChanged returns the selected rows, and Delete is enabled only when there are any.
    const std::vector<int> rows = order_.SelectionChanged();
    GetControl(IDC_SELECT_DELETE)->Enable(!rows.empty());
}

void CSelectPrinterDlg::SortFound(int column) {
    FoundListSort& sort = FoundSort();
    // Clicking the sorted column again reverses the direction, and another column starts at 1.
    // Example: clicking column 1 twice gives directions 1 and then -1, and clicking column 2 next
    // gives 1.
    sort.direction = column == sort.column ? -sort.direction : 1;
    sort.column = column;
    ApplySort();
    auto& list = *Get<ListView>(IDC_SELECT_LIST_FOUND);
    // The first selected row, if any, is scrolled into view after sorting.
    if (const int row = list.NextSelected(); row >= 0) list.EnsureVisible(row);
}

void CSelectPrinterDlg::ApplySort() {
    if (!found_) return;
    // The comparator receives item data, that is, indices into found_. Any index beyond the vector
    // compares as equal.
    const FoundListSort sort = FoundSort();
    const std::vector<DeviceInfo>& found = *found_;
    Get<ListView>(IDC_SELECT_LIST_FOUND)->SortItems([&](std::uintptr_t a, std::uintptr_t b) {
        if (a >= found.size() || b >= found.size()) return 0;
        const DeviceInfo& first = found[a];
        const DeviceInfo& second = found[b];
        return CompareFound(first, second, sort, StatusText(first.Status),
                            StatusText(second.Status));
    });
}

void CSelectPrinterDlg::Accept() {
    // found_ is kept as it is, without the chosen printers, and the raw result is dropped.
    working_.FoundPrinters = found_;
    fullResult_.reset();
    EndDialog(DialogResult::Ok);
}

void CSelectPrinterDlg::Cancel() {
    if (found_ && fullResult_) {
        // What the last search found, less what the settings already hold.
        const PrinterEntry* configured = working_.Printers;
        const PrinterEntry* configuredEnd =
            configured + std::min<int>(working_.PrinterNum, kMaxPrinters);
        // The rebuild undoes the moves made by Add and Delete. It filters against the printers the
        // settings still hold, not against selected_.
        found_ = Listed(*fullResult_, [&](const DeviceInfo& record) {
            return std::none_of(configured, configuredEnd, [&](const PrinterEntry& printer) {
                return SameAsConfigured(record, printer);
            });
        });
        fullResult_.reset();
    }
    // The cache is written even when no search result was kept.
    working_.FoundPrinters = found_;
    EndDialog(DialogResult::Cancel);
}

// Enter and Esc reach this switch as IDOK and IDCANCEL, so both end the window through Accept or
// Cancel.
void CSelectPrinterDlg::OnCommand(const Command& command) {
    switch (command.id) {
        case IDOK:
            Accept();
            return;
        case IDCANCEL:
            Cancel();
            return;
        case IDC_SELECT_SEARCH:
            Search();
            return;
        case IDC_SELECT_SETTING:
            EditSettings();
            return;
        case IDC_SELECT_ADD:
            Add();
            return;
        case IDC_SELECT_DELETE:
            Delete();
            return;
        case IDC_SELECT_UP:
        case IDC_SELECT_DOWN:
            Move(command.id == IDC_SELECT_UP);
            return;
        default:
            return;
    }
}

void CSelectPrinterDlg::OnNotify(Notification& notification) {
    if (notification.id == IDC_SELECT_LIST_SELECTED &&
        notification.code == NotifyCode::ItemChanged) {
        SelectedListChanged();
    } else if (notification.id == IDC_SELECT_LIST_FOUND) {
        // Add is enabled whenever at least one found row is selected. A double click adds the
        // selected rows at once, and a header click sorts by that column.
        if (notification.code == NotifyCode::ItemChanged)
            GetControl(IDC_SELECT_ADD)
                ->Enable(Get<ListView>(IDC_SELECT_LIST_FOUND)->SelectedCount() > 0);
        else if (notification.code == NotifyCode::DoubleClick)
            Add();
        else if (notification.code == NotifyCode::ColumnClick)
            SortFound(notification.column);
    }
}

void CSelectPrinterDlg::OnDestroy() {
    // Without a profile nothing is saved. Otherwise the widths of both lists are written under the
    // prefixes that ApplySavedWidths reads.
    if (!profile_) return;
    std::vector<std::pair<std::string, int32_t>> values;
    for (const auto& [id, prefix] : {std::pair{IDC_SELECT_LIST_SELECTED, "Select"},
                                     std::pair{IDC_SELECT_LIST_FOUND, "Search"}})
        NoteColumnWidths(*Get<ListView>(id), prefix, kColumns, values);
    profile_->WriteWindowValues(kSelectDeviceSection, values);
}

}  // namespace pdv
