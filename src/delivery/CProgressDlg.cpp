/*
 * Shows one printer's send progress. Its window is placed by job index on a grid over the work
 * area. Once ready, it posts its handle and rectangle to the engine window, then reacts to the
 * engine's messages: a new file, sent counts turned into a percentage, cancel re-enabled, done, or
 * cancelled. Cancel only asks the engine; the window itself ends on Close, an engine cancel, or
 * done with auto-close. A 500 ms timer steps the send animation until the printer is done.
 */
#include "delivery/CProgressDlg.h"

#include <algorithm>

#include "app/DialogTextLoader.h"
#include "app/MessageTable.h"
#include "app/PrintRunText.h"
#include "app/ShortName.h"
#include "platform/ui/Attendance.h"

namespace pdv {
namespace {

constexpr std::string_view kSection = "IDD_PROGRESS";
// Up to this total, done * 100 is computed directly; above it, total / 100 is computed first.
constexpr std::uint64_t kScaledLimit = 0x1000000;  // 16 MiB: above it the total is divided first

constexpr ControlKey kTextKeys[] = {
    {IDC_PROGRESS_CLOSE, "IDC_BTN_CLOSE"},
    {IDC_PROGRESS_CANCEL, "IDC_BTN_CANCEL"},
    {IDC_PROGRESS_AUTOCLOSE, "IDC_CHBOX_VIEW"},
};
constexpr ControlKey kPlaceKeys[] = {
    {IDC_PROGRESS_FILE, "IDC_LAB_FILENAME"},
    {IDC_PROGRESS_PRINTER, "IDC_LAB_PRINTER_NAME"},
    {IDC_PROGRESS_BAR, "IDC_PROGRESS"},
    {IDC_PROGRESS_IMAGE, "IDC_STC_FILE_IMG"},
};

}  // namespace

// Example: work area 1000 x 800 and window 200 x 100 give steps of 210 and 110, four columns and
// seven rows; job 5 lands at (210, 590). If 30 outputs exceed those 28 places, steps become 100
// and columns (1000 - 200 + 99) / 100 = 8, so job 5 sits at (500, 700) and windows overlap.
Point ProgressWindowPlace(const Rect& workArea, int width, int height, int jobIndex,
                          int outputCount) {
    const int right = workArea.right;
    const int bottom = workArea.bottom;
    // A negative job index is placed like job 0.
    const int index = std::max(jobIndex, 0);
    // A work area narrower than one window would give no column at all: keep one.
    int columns = std::max(right / (width + 10), 1);
    // A window taller than the work area gives zero rows, which always takes the overlapping
    // 100-step layout.
    const int rows = bottom / (height + 10);
    int stepX = width + 10;
    int stepY = height + 10;
    if (columns * rows < outputCount) {
        stepX = stepY = 100;
        columns = std::max((right - width + 99) / 100, 1);
    }
    return {stepX * (index % columns), bottom - stepY * (index / columns) - height};
}

// Each run of control characters becomes one space, and no space is added beside one already
// there. Example: "Printer\r\nOn desk" gives "<caption> - Printer On desk".
std::string ProgressCaption(std::string_view caption, std::string_view printerLabel) {
    std::string named(caption);
    named += " - ";
    // A local printer's label comes on two lines; a caption has one.
    bool blank = false;
    for (const char c : printerLabel) {
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        if (control) {
            blank = true;
            continue;
        }
        if (blank && named.back() != ' ' && c != ' ') named += ' ';
        blank = false;
        named += c;
    }
    return named;
}

// Returns nothing when there is no total or nothing is sent yet, so the bar is left alone.
// Example: total 200, done 50 gives 25; total 104857600, done 52428800 gives 52428800 / 1048576 =
// 50. More done than total caps at 100.
std::optional<int> ProgressPosition(std::uint64_t total, std::uint64_t done) {
    if (total == 0) return std::nullopt;
    if (total <= kScaledLimit) {
        if (done * 100 == 0) return std::nullopt;
        return static_cast<int>(std::min<std::uint64_t>(done * 100 / total, 100));
    }
    if (done == 0) return std::nullopt;
    return static_cast<int>(std::min<std::uint64_t>(done / (total / 100), 100));
}

DialogTemplate CProgressDlg::MakeTemplate() {
    DialogTemplate t;
    t.name = std::string(kSection);
    t.caption = "Prindova - Printting...";
    t.cx = 247;
    t.cy = 125;
    t.icon = kProgramIcon;
    t.controls = {
        {IDC_PROGRESS_CANCEL, ControlKind::Button, "Cancel", {182, 100, 50, 14}},
        {IDC_PROGRESS_CLOSE, ControlKind::Button, "Close", {182, 100, 50, 14}, cstyle::kHidden},
        {IDC_PROGRESS_PRINTER, ControlKind::Label, "Printer", {13, 6, 204, 9}, cstyle::kNoWrap},
        {IDC_PROGRESS_FILE, ControlKind::Label, "File Name : Sample.JPG", {13, 17, 225, 12}},
        {IDC_PROGRESS_AUTOCLOSE,
         ControlKind::CheckBox,
         "&Close this dialog box when forward print data.",
         {9, 104, 169, 10},
         cstyle::kHidden},
        {IDC_PROGRESS_BAR, ControlKind::ProgressBar, "", {15, 69, 225, 17}},
        {IDC_PROGRESS_IMAGE, ControlKind::Picture, "", {13, 31, 69, 32}, cstyle::kStretch, 154},
        {IDC_PROGRESS_MEASURE,
         ControlKind::ListView,
         "",
         {16, 90, 224, 11},
         cstyle::kHidden | cstyle::kDisabled | cstyle::kNoHeader},
    };
    return t;
}

CProgressDlg::CProgressDlg(const ProgressStart& start, std::string languageFile,
                           std::atomic<int32_t>& liveAutoClose)
    : Dialog(MakeTemplate()),
      start_(start),
      languageFile_(std::move(languageFile)),
      liveAutoClose_(liveAutoClose) {
    DialogTextLoader(languageFile_, kSection).ApplyFont(Template());
}

// The title-bar close stays off while sending; PrinterDone turns it back on.
bool CProgressDlg::OnInitDialog() {
    EnableSystemClose(false);
    DialogTextLoader loader(languageFile_, kSection);
    loader.ApplyTitle(*this);
    // The language file's caption comes first, then the printer label is appended.
    SetTitle(ProgressCaption(Title(), start_.PrinterLabel.view()));
    loader.ApplyControls(*this, &Font(), kTextKeys);
    loader.ApplyPositions(*this, &Font(), kPlaceKeys);

    const Rect outer = WindowRect();
    const Point at = ProgressWindowPlace(CurrentBackend().WorkArea(), outer.Width(), outer.Height(),
                                         start_.JobIndex, start_.OutputCount);
    MoveWindow({at.x, at.y, at.x + outer.Width(), at.y + outer.Height()});

    // The hidden list measures the file line in its own font, as wide as the line.
    auto* fileLine = Get<Label>(IDC_PROGRESS_FILE);
    auto* measure = Get<ListView>(IDC_PROGRESS_MEASURE);
    measure->SetFont(fileLine->Font());
    measure->Move(fileLine->Place());
    measure->InsertColumn(0, "", fileLine->Place().Width());
    columnWidth_ = measure->ColumnWidth(0);

    const MessageTable messages(languageFile_);
    fileFormat_ = messages.Text("IDS_LAB_FILENAME");
    ShowFile(start_.FirstPath.view());
    Get<Label>(IDC_PROGRESS_PRINTER)
        ->SetText(
            FillText(messages.Text("IDS_LAB_PRINTER_NAME"), "%s", start_.PrinterLabel.view()));

    Get<CheckBox>(IDC_PROGRESS_AUTOCLOSE)->SetCheck(start_.AutoClose == 1);
    SetIcon(kProgramIcon);
    Get<ProgressBar>(IDC_PROGRESS_BAR)->SetPosition(0);
    Get<Button>(IDC_PROGRESS_CLOSE)->Enable(false);
    Get<Button>(IDC_PROGRESS_CANCEL)->Enable(true);
    SetFocus(IDC_PROGRESS_CANCEL);
    // The engine learns the window's handle here and sends its progress messages to it from then
    // on.
    Looper::Post(start_.EngineWindow, WM_PROGRESS_READY, 0, static_cast<LParam>(GetHwnd()),
                 MakePayload<Rect>(WindowRect()));
    SetTimer(kAnimationTimer, std::chrono::milliseconds(500));
    Get<Picture>(IDC_PROGRESS_IMAGE)->SetImage(kSendFrameFirst + frame_);
    return false;
}

// Shows the full path when the line fits the measured column width, else the shortened display
// name.
void CProgressDlg::ShowFile(std::string_view path) {
    std::string line = FillText(fileFormat_, "%s", path);
    if (Get<ListView>(IDC_PROGRESS_MEASURE)->TextWidth(line) > columnWidth_)
        line = FillText(fileFormat_, "%s", ShortDisplayName(path));
    Get<Label>(IDC_PROGRESS_FILE)->SetText(line);
}

// The atomic is read at this moment, so a change to auto-close made while sending still decides.
// Otherwise Cancel gives way to Close, the animation stops and the bar shows 100.
void CProgressDlg::PrinterDone() {
    // Nobody can press Close where windows cannot be operated: the window goes as if asked to.
    if (liveAutoClose_.load() == 1 || !PersonCanOperateWindows()) {
        EndDialog(DialogResult::Ok);
        return;
    }
    auto* close = Get<Button>(IDC_PROGRESS_CLOSE);
    auto* cancel = Get<Button>(IDC_PROGRESS_CANCEL);
    close->Enable(true);
    close->Show(true);
    cancel->Enable(false);
    cancel->Show(false);
    finished_ = true;
    KillTimer(kAnimationTimer);
    EnableSystemClose(true);
    SetFocus(IDC_PROGRESS_CLOSE);
    Get<ProgressBar>(IDC_PROGRESS_BAR)->SetPosition(100);
}

void CProgressDlg::OnCommand(const Command& command) {
    switch (command.id) {
        // Stays disabled after one press until the engine posts WM_PROGRESS_ENABLE_CANCEL, so a
        // cancel is not asked twice.
        case IDC_PROGRESS_CANCEL: {
            auto* cancel = Get<Button>(IDC_PROGRESS_CANCEL);
            if (!cancel->IsEnabled()) return;
            cancel->Enable(false);
            Looper::Post(start_.EngineWindow, WM_PROGRESS_CANCEL);
            return;
        }
        case IDC_PROGRESS_CLOSE:
            EndDialog(DialogResult::Ok);
            return;
        default:
            // Enter and Esc must neither cancel the transfer nor hide a window still at work.
            if (command.id == IDCANCEL || command.id == IDOK) OnClose();
            return;
    }
}

// Before the printer is done, a close request is ignored.
void CProgressDlg::OnClose() {
    if (finished_) EndDialog(DialogResult::Cancel);
}

void CProgressDlg::OnMessage(Message& message) {
    switch (message.msg) {
        // The bar restarts at zero for each file.
        case WM_PROGRESS_FILE:
            if (const auto* file = message.PayloadAs<ProgressFile>()) ShowFile(file->Path.view());
            Get<ProgressBar>(IDC_PROGRESS_BAR)->SetPosition(0);
            return;
        case WM_PROGRESS_SENT:
            // wparam carries the file's total bytes and lparam the bytes sent so far.
            if (const auto position =
                    ProgressPosition(message.wparam, static_cast<std::uint64_t>(message.lparam)))
                Get<ProgressBar>(IDC_PROGRESS_BAR)->SetPosition(*position);
            return;
        case WM_PROGRESS_ENABLE_CANCEL:
            Get<Button>(IDC_PROGRESS_CANCEL)->Enable(true);
            return;
        case WM_PROGRESS_DONE:
            PrinterDone();
            return;
        case WM_PROGRESS_CANCEL:
            EndDialog(DialogResult::Cancel);
            return;
        case WM_TIMER:
            if (message.wparam == kAnimationTimer) {
                // Frames cycle from kSendFrameFirst through kSendFrameCount images.
                frame_ = (frame_ + 1) % kSendFrameCount;
                Get<Picture>(IDC_PROGRESS_IMAGE)->SetImage(kSendFrameFirst + frame_);
            }
            return;
        default:
            return;
    }
}

}  // namespace pdv
