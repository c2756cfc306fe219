/*
 * The result window of a run gets one row per WM_RESULT_RECORD. AddRow keeps the record in
 * records_ under a running row number and packs that number with the row colour into the list
 * item's data, so Sort can find each row's record again. Closing stays disabled until
 * WM_RESULT_RUN_ENDED; RunEnded reads that state back from the system close. Margins are measured
 * once at start-up and reapplied on every WM_SIZE. Window place and column widths are read from
 * the profile at start-up and written back in OnDestroy.
 */
#include "delivery/CResultDlg.h"

#include <clocale>
#include <cstring>
#include <string_view>

#include "app/DialogTextLoader.h"
#include "app/MessageTable.h"
#include "app/PersistentSettings.h"
#include "app/PrintRunText.h"
#include "platform/ui/Attendance.h"

namespace pdv {
namespace {

constexpr std::string_view kSection = "IDD_DLG_RESULT";
constexpr int kSavedColumns = 4;  // the Status column always opens at its default width
// Example: row 2 with the failed colour 0x0000FF gives item data (2 << 24) | 0x0000FF =
// 0x020000FF.
constexpr int kRowShift = 24;     // item data: the row number above the colour's 24 bits

constexpr ControlKey kTextKeys[] = {
    {IDC_RESULT_CLOSE, "IDC_BTN_CLOSE"},
    {IDC_RESULT_AUTOCLOSE, "IDC_CHBOX_VIEW"},
};
constexpr ControlKey kPlaceKeys[] = {{IDC_RESULT_LIST, "IDC_LIST_RESULT"}};
constexpr ColumnKey kColumns[] = {
    {"IDC_LIST_RESULT_MO", "Model Name", ColumnAlign::Left, 140},
    {"IDC_LIST_RESULT_LO", "Location", ColumnAlign::Left, 80},
    {"IDC_LIST_RESULT_PO", "Port", ColumnAlign::Left, 110},
    {"IDC_LIST_RESULT_FN", "File Name", ColumnAlign::Left, 140},
    {"IDC_LIST_RESULT_ST", "Status", ColumnAlign::Left, 150},
};
// The array is indexed by result code, so its order must follow the codes that
// ResultStatusTexts::For passes in.
constexpr const char* kStatusKeys[] = {"IDS_SEND",        "IDS_CANCEL",   "IDS_HDD_NOT_INST",
                                       "IDS_NOT_SUPPORT", "IDS_OPEN_ERR", "IDS_FILESIZE_ERR"};

// Only '/' splits the path. A path with no slash comes back whole, and one ending in '/' gives an
// empty name.
std::string FinalName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ColumnWidthName(int column) {
    return "ColumnWidth" + std::to_string(column);
}

}  // namespace

// Every code other than sent or cancelled, including any unknown one, takes the failed colour.
std::uint32_t ResultColour(std::uint16_t code) {
    if (code == kResultSent) return kColourSent;
    if (code == kResultCancelled) return kColourCancelled;
    return kColourFailed;
}

ResultStatusTexts::ResultStatusTexts(const std::string& languageFile) {
    const MessageTable messages(languageFile);
    // The count of 6 matches both texts_ and kStatusKeys.
    for (int code = 0; code < 6; ++code) texts_[code] = messages.Text(kStatusKeys[code]);
    sendError_ = messages.Text("IDS_SEND_ERROR");
}

std::string ResultStatusTexts::For(const ResultRecord& record) const {
    if (record.Code == kResultTooLarge)
        return FillText(texts_[kResultTooLarge], "%d", std::to_string(record.SizeLimit));
    // Any code above the size-limit code shows the general send-error text.
    return record.Code < kResultTooLarge ? texts_[record.Code] : sendError_;
}

DialogTemplate CResultDlg::MakeTemplate() {
    DialogTemplate t;
    t.name = std::string(kSection);
    t.caption = "Prindova - Result";
    t.cx = 350;
    t.cy = 188;
    t.icon = 128;
    t.style |=
        wstyle::kResizable | wstyle::kMinimizeBox | wstyle::kMaximizeBox | wstyle::kTaskbarEntry;
    t.controls = {
        {IDC_RESULT_CLOSE, ControlKind::Button, "&Close", {293, 166, 50, 12}, cstyle::kDefault},
        {IDC_RESULT_LIST,
         ControlKind::ListView,
         "",
         {7, 7, 336, 144},
         cstyle::kSortHeader | cstyle::kShowSelectionAlways},
        {IDC_RESULT_AUTOCLOSE,
         ControlKind::CheckBox,
         "&If Printting Dialog is completed, it will close automatically.",
         {7, 153, 200, 10}},
    };
    return t;
}

CResultDlg::CResultDlg(int32_t autoClose, std::string languageFile,
                       std::atomic<int32_t>& liveAutoClose, PersistentSettings* profile,
                       std::function<void(Hwnd)> opened)
    : Dialog(MakeTemplate()),
      autoCloseAtOpen_(autoClose),
      languageFile_(std::move(languageFile)),
      liveAutoClose_(liveAutoClose),
      profile_(profile),
      opened_(std::move(opened)),
      statusTexts_(languageFile_) {
    // The font goes into the template here, before DoModal creates the window from it.
    DialogTextLoader(languageFile_, kSection).ApplyFont(Template());
}

bool CResultDlg::OnInitDialog() {
    DialogTextLoader loader(languageFile_, kSection);
    loader.ApplyControls(*this, &Font(), kTextKeys);
    loader.ApplyPositions(*this, &Font(), kPlaceKeys);

    auto& list = *Get<ListView>(IDC_RESULT_LIST);
    list.SetExtendedStyle(lvstyle::kFullRowSelect | lvstyle::kHeaderDragDrop | lvstyle::kGridLines);
    loader.ApplyColumns(list, kColumns);
    if (profile_) {
        for (int column = 0; column < kSavedColumns; ++column)
            list.SetColumnWidth(
                column, profile_->ReadWindowValue(kResultSettingsSection, ColumnWidthName(column),
                                                  kColumns[column].defaultWidth));
    }
    // NoteLayout must measure the margins at template size before PlaceWindow resizes the window.
    // The WM_SIZE that the move causes then uses layout_ through ReLayout.
    NoteLayout();
    SetIcon(128);
    PlaceWindow();
    // The run is over only when the print run says so; until then the window stays.
    Get<Button>(IDC_RESULT_CLOSE)->Enable(false);
    // RunEnded reads this flag, so OnClose ignores every close request until the run ends.
    EnableSystemClose(false);
    Get<CheckBox>(IDC_RESULT_AUTOCLOSE)->SetCheck(autoCloseAtOpen_ == 1);
    records_.clear();
    // The callback runs on this thread with the new handle; CResultThread uses it to publish the
    // handle to other threads.
    if (opened_) opened_(GetHwnd());
    return true;
}

void CResultDlg::PlaceWindow() {
    DialogTextLoader loader(languageFile_, kSection);
    loader.ApplyTitle(*this);
    const Rect initial = WindowRect();
    // Without a profile, only the title is applied and the window keeps its template place.
    if (!profile_) return;
    const auto read = [this](const char* name, int fallback) {
        return profile_->ReadWindowValue(kResultSettingsSection, name, fallback);
    };
    const int left = read("MainLeft", initial.left);
    const int top = read("MainTop", initial.top);
    int width = read("MainWidth", initial.Width());
    int height = read("MainHeight", initial.Height());
    const Rect screen = CurrentBackend().WorkArea();
    // Only the size is checked. Example: a saved width of 0, or one wider than the work area,
    // falls back to the template width and height, while the saved left and top are kept.
    if (width <= 0 || width > screen.Width() || height <= 0 || height > screen.Height()) {
        width = initial.Width();
        height = initial.Height();
    }
    MoveWindow({left, top, left + width, top + height});
}

void CResultDlg::NoteLayout() {
    const Rect client = ClientRect();
    const Rect list = Get<ListView>(IDC_RESULT_LIST)->Place();
    const Rect close = Get<Button>(IDC_RESULT_CLOSE)->Place();
    const Rect check = Get<CheckBox>(IDC_RESULT_AUTOCLOSE)->Place();
    // The list keeps its distance from all four client edges. The button keeps its size and its
    // distance from the right and bottom. The check box keeps its left edge, its size and its
    // distance from the bottom.
    layout_ = {list.left,
               list.top,
               client.right - list.right,
               client.bottom - list.bottom,
               close.Width(),
               close.Height(),
               client.right - close.right,
               client.bottom - close.bottom,
               check.left,
               check.Width(),
               check.Height(),
               client.bottom - check.bottom};
    laidOut_ = true;
}

void CResultDlg::ReLayout() {
    // A WM_SIZE that comes before NoteLayout is ignored.
    if (!laidOut_) return;
    const Rect c = ClientRect();
    const Layout& l = layout_;
    // Example: with a client 600 wide and listRight 10, the list's right edge moves to 590.
    Get<ListView>(IDC_RESULT_LIST)
        ->Move({l.listLeft, l.listTop, c.right - l.listRight, c.bottom - l.listBottom});
    Get<Button>(IDC_RESULT_CLOSE)
        ->Move({c.right - l.closeRight - l.closeWidth, c.bottom - l.closeBottom - l.closeHeight,
                c.right - l.closeRight, c.bottom - l.closeBottom});
    Get<CheckBox>(IDC_RESULT_AUTOCLOSE)
        ->Move({l.checkLeft, c.bottom - l.checkBottom - l.checkHeight, l.checkLeft + l.checkWidth,
                c.bottom - l.checkBottom});
}

// The column numbers match the order of kColumns. The file column shows the final name only.
std::string CResultDlg::ColumnText(const ResultRecord& record, int column) const {
    switch (column) {
        case 0:
            return std::string(record.ModelName.view());
        case 1:
            return std::string(record.Location.view());
        case 2:
            return std::string(record.Address.view());
        case 3:
            return FinalName(record.Path.view());
        default:
            return statusTexts_.For(record);
    }
}

void CResultDlg::AddRow(const ResultRecord& record) {
    auto& list = *Get<ListView>(IDC_RESULT_LIST);
    // Row numbers follow arrival order and are never reused, so they key records_ uniquely and
    // also count the outcomes reported.
    const int number = rowCounter_++;
    const std::uint32_t colour = ResultColour(record.Code);
    records_[number] = record;
    // The bool comparison adds 1 or 0.
    sent_ += record.Code == kResultSent;
    cancelled_ += record.Code == kResultCancelled;
    std::vector<std::string> texts;
    for (int column = 0; column < 5; ++column) texts.push_back(ColumnText(record, column));
    const std::uintptr_t data = (static_cast<std::uintptr_t>(number) << kRowShift) | colour;
    // New rows are always appended at the end, even after a sort.
    const int row = list.InsertRow(list.RowCount(), std::move(texts), data);
    list.SetTextColour(row, colour);
}

void CResultDlg::Sort(int column) {
    // Clicking the same column again flips the direction; a new column starts ascending.
    sortDirection_ = column == sortColumn_ ? -sortDirection_ : 1;
    sortColumn_ = column;
    auto& list = *Get<ListView>(IDC_RESULT_LIST);
    list.SortItems([this, column](std::uintptr_t a, std::uintptr_t b) {
        const ResultRecord& first = records_.at(static_cast<int>(a >> kRowShift));
        const ResultRecord& second = records_.at(static_cast<int>(b >> kRowShift));
        // The file column sorts by the whole path, every other one by its text.
        const std::string left =
            column == 3 ? std::string(first.Path.view()) : ColumnText(first, column);
        const std::string right =
            column == 3 ? std::string(second.Path.view()) : ColumnText(second, column);
        // strcoll orders by the current locale's collation.
        const int order = std::strcoll(left.c_str(), right.c_str());
        // Equal keys give 1 whichever direction is in force.
        if (order == 0) return 1;
        return (order < 0 ? -1 : 1) * sortDirection_;
    });
    // After reordering, the selected row is scrolled back into view.
    if (const int selected = list.NextSelected(); selected >= 0) list.EnsureVisible(selected);
}

void CResultDlg::OnCommand(const Command& command) {
    switch (command.id) {
        case IDC_RESULT_AUTOCLOSE:
            // The progress windows share this atomic, so a change of the check box reaches them at
            // once.
            liveAutoClose_.store(IsChecked(IDC_RESULT_AUTOCLOSE) ? 1 : 0);
            return;
        case IDC_RESULT_CLOSE:
            EndDialog(DialogResult::Ok);
            return;
        default:
            // Enter and Escape go through OnClose, so they do nothing until the run has ended.
            if (command.id == IDOK || command.id == IDCANCEL) OnClose();
            return;
    }
}

void CResultDlg::OnClose() {
    // The Close button ends with Ok; this path ends with Cancel.
    if (RunEnded()) EndDialog(DialogResult::Cancel);
}

void CResultDlg::OnNotify(Notification& notification) {
    if (notification.id == IDC_RESULT_LIST && notification.code == NotifyCode::ColumnClick)
        Sort(notification.column);
}

void CResultDlg::OnMessage(Message& message) {
    switch (message.msg) {
        case WM_RESULT_RECORD:
            // A message without a ResultRecord payload is ignored.
            if (const auto* record = message.PayloadAs<ResultRecord>()) AddRow(*record);
            return;
        case WM_RESULT_RUN_ENDED:
            Get<Button>(IDC_RESULT_CLOSE)->Enable(true);
            EnableSystemClose(true);
            // Nobody could close it where windows cannot be operated; its rows are out already.
            if (!PersonCanOperateWindows()) {
                EndDialog(DialogResult::Ok);
            } else if (message.wparam > 0) {
                SetTimer(kResultCloseTimer, std::chrono::milliseconds(
                                                std::min<WParam>(message.wparam, 100000) * 1000));
            }
            return;
        case WM_TIMER:
            if (message.wparam == kResultCloseTimer) EndDialog(DialogResult::Ok);
            return;
        case WM_SIZE:
            ReLayout();
            return;
        default:
            return;
    }
}

void CResultDlg::OnDestroy() {
    // The auto-close setting is saved only when it differs from the value the window opened with.
    const int32_t checked = IsChecked(IDC_RESULT_AUTOCLOSE) ? 1 : 0;
    records_.clear();
    if (!profile_) return;
    if (checked != (autoCloseAtOpen_ == 1 ? 1 : 0)) profile_->SaveProgressAutoClose(checked);
    const auto& list = *Get<ListView>(IDC_RESULT_LIST);
    std::vector<std::pair<std::string, int32_t>> values;
    for (int column = 0; column < kSavedColumns; ++column)
        values.emplace_back(ColumnWidthName(column), list.ColumnWidth(column));
    // The outer window rectangle is saved, the same one PlaceWindow starts from, so the place is
    // restored as it was left.
    const Rect& place = WindowRect();
    values.emplace_back("MainWidth", place.Width());
    values.emplace_back("MainHeight", place.Height());
    values.emplace_back("MainTop", place.top);
    values.emplace_back("MainLeft", place.left);
    profile_->WriteWindowValues(kResultSettingsSection, values);
}

}  // namespace pdv
