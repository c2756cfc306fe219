/*
 * Shows a running device search and closes when the coordinator answers. OnInitDialog estimates
 * the length for the progress bar, starts a CDeviceSearch thread and posts it WM_SEARCH_RUN with
 * the address of request_, which this object keeps until that thread has ended. Timers move the
 * bar and the animation until an abort. WM_SEARCH_DONE carries either the list, moved into Result
 * with an Ok ending, or nothing, which gives a Cancel ending. EndSearch posts the coordinator quit
 * and drops it only if its thread ends within the wait; otherwise the destructor waits for it.
 */
#include "discovery/CSearchingDlg.h"

#include <algorithm>

#include "app/DialogTextLoader.h"
#include "app/MessageTable.h"

namespace pdv {
namespace {

constexpr std::string_view kSection = "IDD_SEARCHING";
constexpr int kProgramIcon = 128;
constexpr int kShortestSearchSeconds = 4;
constexpr std::size_t kWaitTextSize = 256;

constexpr ControlKey kTextKeys[] = {
    {IDC_BTN_ABORT, "IDC_BTN_ABORT"},
    {IDC_STC_DLGSEARCHING, "IDC_STC_DLGSEARCHING"},
};
constexpr ControlKey kPlaceKeys[] = {
    {IDC_PGS_SEARCH, "IDC_PGS_SEARCH"},
    {IDC_STC_SEARCH_IMG, "IDC_STC_SEARCH_IMG"},
};

}  // namespace

int SearchProgress::TotalTicks(const SearchRequest& request) {
    int seconds = request.TimeOut;
    if (request.UseIpOption == 1) {
        // The address workers answer within a time-out each, about 250 addresses' worth of
        // eight requests at a time.
        const int passes = request.AddressTotal * 8 / 250 + 4;
        seconds = request.TimeOut * passes;
    }
    seconds = std::max(seconds, kShortestSearchSeconds);
    // Seconds become timer ticks by multiplying by how many timer periods fit in one second.
    return seconds * static_cast<int>(std::chrono::seconds(1) / kSearchTimerPeriod);
}

std::optional<int> SearchProgress::Tick() {
    if (totalTicks_ <= 0) return std::nullopt;  // no estimate: nothing to move along
    // Elapsed ticks are a percent, capped at 100 once the estimate runs out; with 400 ticks, ticks
    // 4 to 7 all give 1, reported only at tick 4, so the bar is set only when it moves.
    const int position = std::min(tick_ * 100 / totalTicks_, 100);
    ++tick_;
    if (position <= shown_) return std::nullopt;
    shown_ = position;
    return position;
}

DialogTemplate CSearchingDlg::MakeTemplate() {
    DialogTemplate t;
    t.name = std::string(kSection);
    t.caption = "Device searching";
    t.cx = 187;
    t.cy = 81;
    t.icon = kProgramIcon;
    t.controls = {
        {IDC_STC_SEARCH_IMG,
         ControlKind::Picture,
         "",
         {10, 6, 32, 32},
         cstyle::kStretch,
         kSearchFrameFirst},
        {IDC_STC_DLGSEARCHING, ControlKind::Label, "Searching a device...", {50, 16, 130, 8}},
        {IDC_PGS_SEARCH, ControlKind::ProgressBar, "", {10, 44, 167, 10}},
        {IDC_BTN_ABORT, ControlKind::Button, "Abort", {68, 61, 50, 14}, cstyle::kDefault},
    };
    return t;
}

CSearchingDlg::CSearchingDlg(const SearchRequest& request, SearchFunction search, Dialog* owner)
    : Dialog(MakeTemplate(), owner),
      request_(request),
      searchFunction_(std::move(search)),
      languageFile_(request.LanguageFile.view()) {
    DialogTextLoader(languageFile_, kSection).ApplyFont(Template());
}

CSearchingDlg::~CSearchingDlg() {
    Destroy();
    // The coordinator reads the request and its own flag until its thread has ended.
    if (search_) EndSearch(kWaitForever);
}

bool CSearchingDlg::OnInitDialog() {
    DialogTextLoader loader(languageFile_, kSection);
    loader.ApplyTitle(*this);
    loader.ApplyControls(*this, &Font(), kTextKeys);
    loader.ApplyPositions(*this, &Font(), kPlaceKeys);
    waitText_ = MessageTable(languageFile_).Text("IDS_WAIT", kWaitTextSize);
    SetIcon(kProgramIcon);

    auto* bar = Get<ProgressBar>(IDC_PGS_SEARCH);
    bar->SetRange(0, 100);
    bar->SetPosition(0);
    progress_ = SearchProgress(SearchProgress::TotalTicks(request_));
    SetTimer(kSearchProgressTimer, kSearchTimerPeriod);

    search_ = std::make_unique<CDeviceSearch>(GetHwnd(), searchFunction_);
    if (search_->Start()) {
        search_->PostThreadMessage(WM_SEARCH_RUN, reinterpret_cast<WParam>(&request_));
    } else {
        // No thread, no search: the window ends as if the coordinator had failed.
        search_.reset();
        Looper::Post(GetHwnd(), WM_SEARCH_DONE);
    }
    SetTimer(kSearchAnimationTimer, kSearchTimerPeriod);
    Get<Picture>(IDC_STC_SEARCH_IMG)->SetImage(kSearchFrameFirst + frame_);
    SetFocus(IDC_BTN_ABORT);
    return false;
}

void CSearchingDlg::OnCommand(const Command& command) {
    // Enter, Esc and the close box stop the search like the Abort button; only the
    // coordinator's answer closes the window.
    if (command.id == IDC_BTN_ABORT || command.id == IDOK || command.id == IDCANCEL) AbortSearch();
}

void CSearchingDlg::AbortSearch() {
    // Runs only once, though Enter, Esc and the button can each arrive; the window stays up,
    // showing the wait text, until the coordinator answers.
    if (aborted_) return;
    if (search_) search_->Abort.store(1);
    Get<Label>(IDC_STC_DLGSEARCHING)->SetText(waitText_);
    Get<ProgressBar>(IDC_PGS_SEARCH)->SetPosition(0);
    Get<Button>(IDC_BTN_ABORT)->Enable(false);
    KillTimer(kSearchProgressTimer);
    KillTimer(kSearchAnimationTimer);
    aborted_ = true;
}

void CSearchingDlg::OnMessage(Message& message) {
    switch (message.msg) {
        case WM_SEARCH_DONE:
            SearchDone(message);
            return;
        case WM_TIMER:
            if (aborted_) return;
            if (message.wparam == kSearchProgressTimer) {
                if (const auto position = progress_.Tick())
                    Get<ProgressBar>(IDC_PGS_SEARCH)->SetPosition(*position);
            } else if (message.wparam == kSearchAnimationTimer) {
                // Frames cycle from 0 to kSearchFrameCount - 1, offset from the first frame's
                // image.
                frame_ = (frame_ + 1) % kSearchFrameCount;
                Get<Picture>(IDC_STC_SEARCH_IMG)->SetImage(kSearchFrameFirst + frame_);
            }
            return;
        default:
            return;  // WM_SEARCH_BROADCAST_DONE among them: nothing to show for it
    }
}

void CSearchingDlg::SearchDone(Message& message) {
    auto* found = message.PayloadAs<SearchResult>();
    if (!found) {
        // Nothing came back (abort or failure): the window ends with Cancel and Result stays as it
        // was.
        EndSearch(kSearchQuitWait);
        EndDialog(DialogResult::Cancel);
        return;
    }
    Result = std::move(*found);
    Get<ProgressBar>(IDC_PGS_SEARCH)->SetPosition(100);
    EndSearch(kSearchQuitWait);
    EndDialog(DialogResult::Ok);
}

void CSearchingDlg::EndSearch(std::chrono::milliseconds wait) {
    if (!search_) return;
    search_->PostQuit(0);
    // The coordinator is dropped only when its thread ended within the wait; otherwise it stays,
    // so that the destructor waits for it without limit.
    if (WaitFor(*search_, wait) == WaitResult::Signalled) search_.reset();
}

void CSearchingDlg::OnDestroy() {
    if (!search_) return;
    // The window goes before the coordinator answered (its thread is ending): nobody takes the
    // list any more, so the search need not finish.
    search_->Abort.store(1);
    search_->PostQuit(0);
}

}  // namespace pdv
