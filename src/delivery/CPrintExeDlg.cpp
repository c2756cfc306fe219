#include "delivery/CPrintExeDlg.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <thread>

#include "app/DialogTextLoader.h"
#include "app/MessageTable.h"
#include "app/PrintRunText.h"
#include "delivery/CProgressDlg.h"
#include "platform/looper/Looper.h"
#include "platform/net/ConnectionsOnTermination.h"
#include "platform/net/InterfaceTable.h"
#include "platform/net/Ipv4Address.h"
#include "platform/sys/LocalTime.h"
#include "platform/ui/Attendance.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/MessageBox.h"

namespace pdv {

namespace {

// The engine's own request to stop its run, posted so that the step that asked for it finishes
// before the run ends.
constexpr MessageId kMsgStopRun = WM_USER + 220;

constexpr std::size_t kFirstBytes = 64;

std::string ResultAddress(const SendTarget& target) {
    if (target.IsNetwork()) return FormatIPv4(target.IpAddress);
    return std::string(target.Port.view()) + " (" + std::string(target.PrinterName.view()) + ")";
}

}  // namespace

CPrintExeDlg::CPrintExeDlg(const SendTarget& target, const PrintSettings& settings,
                           const FileList& files, EngineServices services)
    : Dialog(MakeTemplate()),
      target_(target),
      settings_(settings),
      files_(files),
      services_(std::move(services)),
      header_(settings) {
    DialogTextLoader(LanguagePath(), "IDD_PRINT_EXE").ApplyFont(Template());
    SetShowHook([this] { return visible_ != 0; });
}

CPrintExeDlg::~CPrintExeDlg() = default;

DialogTemplate CPrintExeDlg::MakeTemplate() {
    DialogTemplate t;
    t.name = "IDD_PRINT_EXE";
    t.caption = "Prindova";
    t.cx = 245;
    t.cy = 89;
    t.style |= wstyle::kTopmost | wstyle::kQuestion;
    // Enter stops the run as Esc and the close box do; only Retry itself retries.
    t.controls = {
        {IDC_BTN_RETRY, ControlKind::Button, "Retry", {188, 7, 50, 14}, 0, 0},
        {IDCANCEL, ControlKind::Button, "Cancel", {188, 24, 50, 14}, cstyle::kDefault, 0},
        {IDC_LAB_PRINTER_NAME, ControlKind::Label, "Printer", {13, 13, 166, 26}, 0, 0},
        {IDC_LAB_ERR_STRING,
         ControlKind::Label,
         "No Power or cable connection Error",
         {13, 43, 166, 26},
         0,
         0},
    };
    return t;
}

std::string CPrintExeDlg::PrinterLabel(const SendTarget& target) {
    if (target.IsNetwork())
        return std::string(target.ModelName.view()) + " (" + FormatIPv4(target.IpAddress) + ")";
    return std::string(target.ModelName.view()) + "\n(" + std::string(target.Port.view()) + " (" +
           std::string(target.PrinterName.view()) + "))";
}

std::chrono::milliseconds CPrintExeDlg::RetryInterval(uint32_t retryTime) {
    return std::chrono::milliseconds(retryTime ? static_cast<int64_t>(retryTime) * 1000 : 30000);
}

bool CPrintExeDlg::OnInitDialog() {
    DialogTextLoader texts(LanguagePath(), "IDD_PRINT_EXE");
    texts.ApplyTitle(*this);
    static constexpr std::array<ControlKey, 3> kLabelled = {
        {{IDC_BTN_RETRY, "IDC_BTN_RETRY"},
         {IDCANCEL, "IDC_BTN_CANCEL"},
         {IDC_LAB_PRINTER_NAME, "IDC_LAB_PRINTER_NAME"}}};
    static constexpr std::array<ControlKey, 1> kPlaced = {
        {{IDC_LAB_ERR_STRING, "IDC_LAB_ERR_STRING"}}};
    texts.ApplyControls(*this, nullptr, kLabelled);
    texts.ApplyPositions(*this, nullptr, kPlaced);
    SetFocus(IDCANCEL);
    printerLabel_ = PrinterLabel(target_);
    if (Control* label = GetControl(IDC_LAB_PRINTER_NAME))
        label->SetText(FillText(label->Text(), "%s", printerLabel_));

    const MessageTable messages(LanguagePath());
    appTitle_ = messages.Text("IDS_APP_TITLE");
    nextFileText_ = messages.Text("IDS_NEXT_FILE_PRINT");
    communicationErrorText_ = messages.Text("IDS_COMMUNICATION_ERROR");
    busyText_ = messages.Text("IDS_PRINTER_BUSY");
    retryInterval_ = RetryInterval(settings_.RetryTime);
    // Ended by a signal, the run stops as its Cancel would: the open connection is reset and
    // every file not yet sent is reported.
    termination::AddListener(GetHwnd(), kMsgStopRun);

    if (!FilesRemain()) {
        PostSelf(kMsgStopRun, 0);
        return true;
    }
    if (OpenLink()) {
        HidePrompt();
        StartProgress();
        if (Control* error = GetControl(IDC_LAB_ERR_STRING)) error->SetText(busyText_);
    } else {
        connectRetry_ = 1;
        SetTimer(kConnectRetryTimer, retryInterval_);
    }
    return true;
}

std::string CPrintExeDlg::LanguagePath() const {
    // The installation's file, wherever the program was started from; never a bare name.
    return settings_.Setup ? settings_.Setup->LanguagePath : std::string();
}

bool CPrintExeDlg::OpenLink() {
    // Never a connection to "this network", a multicast or a broadcast address, whatever the
    // target says: such jobs would go to other hosts or to none.
    uint32_t address = 0;
    std::memcpy(&address, target_.IpAddress, sizeof address);
    const bool addressable =
        !target_.IsNetwork() || (IsHostAddress(address) && !IsLocalBroadcast(address));
    for (int attempt = 1; addressable && attempt <= kOpenAttempts; ++attempt) {
        link_ = services_.makeLink ? services_.makeLink(target_, GetHwnd()) : nullptr;
        if (link_ && link_->Open()) break;
        link_.reset();
        if (attempt < kOpenAttempts) std::this_thread::sleep_for(services_.openPause);
    }
    if (!link_ || !addressable) {
        link_.reset();
        ShowPrompt(communicationErrorText_, true);
        return false;
    }
    caps_ = link_->Caps();
    BeginCurrentFile();
    buffer_.assign(kPieceSize, 0);
    FindProfile();
    return true;
}

void CPrintExeDlg::FindProfile() {
    profile_ = nullptr;
    if (!settings_.Models) return;
    const auto& models = *settings_.Models;
    const auto fits = [this](const ModelProfile& model) {
        if (model.MachineName.empty()) return false;
        if (target_.IsNetwork()) return model.MachineName.view() == target_.ModelName.view();
        return target_.ModelName.view().find(model.MachineName.view()) != std::string_view::npos;
    };
    if (target_.ModelIndex < models.size() && fits(models[target_.ModelIndex])) {
        profile_ = &models[target_.ModelIndex];
        return;
    }
    const auto found = std::find_if(models.begin(), models.end(), fits);
    if (found != models.end()) profile_ = &*found;
}

void CPrintExeDlg::StartProgress() {
    if (services_.launchProgress) {
        ProgressStart start{};
        start.EngineWindow = GetHwnd();
        start.PrinterLabel = printerLabel_;
        start.FirstPath = files_.Files[std::min(current_, kMaxFiles - 1)].view();
        start.AutoClose = settings_.ProgressAutoClose;
        start.JobIndex = target_.JobIndex;
        start.OutputCount = target_.OutputCount;
        progressThread_ = services_.launchProgress(start);
    }
    // Without a progress window nobody would send the ready message that starts the file.
    if (!progressThread_) PostSelf(WM_SEND_START_FILE, current_);
}

void CPrintExeDlg::OnMessage(Message& message) {
    if (ending_) return;
    switch (message.msg) {
        case WM_SEND_START_FILE:
            StartFile(current_);
            break;
        case WM_PROGRESS_CANCEL:
            CancelFromProgress();
            break;
        case WM_SEND_NEXT_PIECE:
            NextPiece();
            break;
        case WM_PROGRESS_READY:
            progressWindow_ = static_cast<Hwnd>(message.lparam);
            if (const auto* place = message.PayloadAs<Rect>()) progressPlace_ = *place;
            PostSelf(WM_SEND_START_FILE, current_);
            break;
        case WM_SEND_JOB_DONE:
            NextJob();
            break;
        case WM_SEND_WRITABLE:
            OnWritable();
            break;
        case kMsgStopRun:
            StopRun();
            break;
        case WM_TIMER:
            if (message.wparam == kConnectRetryTimer && connectRetry_) Retry();
            if (message.wparam == kSendRetryTimer) OnSendRetryTick();
            if (message.wparam == kDeliveryTimer && awaitingDelivery_) NextJob();
            break;
        default:
            break;
    }
}

void CPrintExeDlg::OnCommand(const Command& command) {
    if (ending_) return;
    if (command.id == IDC_BTN_RETRY) Retry();
    if (command.id == IDCANCEL || command.id == IDOK) StopRun();
}

void CPrintExeDlg::OnClose() {
    if (!ending_) StopRun();
}

// A quit from outside ends the window without a step of its own: the files not yet decided are
// still reported, so that none goes without a result.
void CPrintExeDlg::OnDestroy() {
    if (ending_) return;
    for (; FilesRemain(); ++current_) Report(kResultCancelled);
    EndRun(WM_PROGRESS_CANCEL);
}

void CPrintExeDlg::StartFile(int index) {
    (void)index;  // the engine's own index is the one that counts; the message only wakes it
    if (!FilesRemain()) return EndRun(WM_PROGRESS_DONE);
    if (!link_) return;
    started_ = LocalTimeNow();
    if (!split_) {
        const uint32_t octets = target_.IsNetwork() && services_.vendorOctets
                                    ? services_.vendorOctets(FormatIPv4(target_.IpAddress))
                                    : 0;
        file_ = std::make_unique<CSendFile>();
        if (!file_->Open(CurrentPath()) || file_->Size() < 1) {
            file_.reset();
            return FailFile(kResultOpenError);
        }
        expectedSize_ = directFileSize_ = file_->Size();
        const std::size_t got = file_->Read(buffer_.data(), kFirstBytes);
        ResultCode refused = kResultOpenError;
        if (got > 1) {
            refused = header_.MatchFileType(Printer(), CurrentPath(), file_->Size(),
                                            std::span<const uint8_t>(buffer_.data(), got));
            typeCode_ = header_.TypeCode();
            if (!refused && typeCode_ == kTypePdf && !(caps_ & CapPdfInterpreter))
                refused = kResultNotSupported;
            // Only a file the rules took as TIFF is walked as one; its pages may then go
            // alone, whatever the whole file's size or disk needs would say.
            if (refused != kResultNotSupported && typeCode_ == kTypeTif) {
                file_->InspectTiff(octets);
                if (file_->IsSplit()) {
                    split_ = 1;
                    pageNumber_ = 1;
                    pageCount_ = file_->PageCount();
                    expectedSize_ = directFileSize_ = file_->Size();
                }
            }
        }
        if (!split_ && refused) {
            file_.reset();
            link_->AbortFile();
            return FailFile(refused);
        }
        file_->Rewind();
        sentTotal_ = 0;
    }
    if (split_) {
        uint16_t pageType = 0;
        if (!file_->SeekPage(pageNumber_, &pageType)) return FailFile(kResultOpenError);
        directFileSize_ = file_->PageSize();
        if (const ResultCode refused =
                header_.PageHeaderLines(Printer(), pageType, directFileSize_)) {
            link_->AbortFile();
            return FailFile(refused);
        }
        typeCode_ = kTypeSplitPage;
    }
    lastByte_ = -1;
    const std::string header = header_.ComposeJobHeader(
        Printer(), CurrentPath(), split_ ? pageNumber_ : 0, directFileSize_,
        LocalCalendarTime(std::chrono::system_clock::now()));
    // The header decides how often the data goes, for this job.
    passes_ = header_.Passes();
    const std::string path = CurrentPath();
    SendPiece(header.data(), header.size());
    stopped_ = 0;
    PostProgress(WM_PROGRESS_FILE, 0, 0,
                 MakePayload<ProgressFile>(ProgressFile{FixedString<260>(path)}));
}

void CPrintExeDlg::SendPiece(const void* bytes, std::size_t length) {
    if (bytes != buffer_.data()) {
        if (buffer_.size() < length) buffer_.resize(length);
        std::memcpy(buffer_.data(), bytes, length);
    }
    pendingLength_ = length;
    if (!writable_) {
        ArmSendRetry();
        pending_ = 1;
        return;
    }
    if (OfferPending()) return;
    if (link_ && link_->WouldBlock()) {
        ArmSendRetry();
        pending_ = 1;
    }
}

// Offers the piece that waits; true when the link took it. A hard error ends the file here.
bool CPrintExeDlg::OfferPending() {
    if (!link_ || pendingLength_ == 0) return false;
    if (link_->Write(buffer_.data(), pendingLength_)) {
        pendingLength_ = 0;
        pending_ = 0;
        busyCountdown_ = kBusyRetries;
        busy_ = 0;
        KillTimer(kSendRetryTimer);
        if (sentTotal_ > 0)
            PostProgress(WM_PROGRESS_SENT,
                         static_cast<WParam>(header_.CopyMultiplier() * expectedSize_),
                         static_cast<LParam>(sentTotal_));
        if (final_) {
            final_ = 0;
            PostSelf(WM_SEND_JOB_DONE, current_);
        } else {
            PostSelf(WM_SEND_NEXT_PIECE, current_);
        }
        return true;
    }
    if (link_->HardError()) HardError();
    return false;
}

void CPrintExeDlg::NextPiece() {
    if (stopped_ || !file_ || !link_) return;
    if (link_->WouldBlock()) ArmSendRetry();
    if (pending_) return;
    const std::size_t got = file_->Read(buffer_.data(), kPieceSize);
    if (got == 0) return EndOfData();
    sentTotal_ += got;
    lastByte_ = buffer_[got - 1];
    SendPiece(buffer_.data(), got);
}

void CPrintExeDlg::OnWritable() {
    writable_ = 1;
    if (!pending_ || !link_ || pendingLength_ == 0) return;
    if (OfferPending()) HidePrompt();
}

void CPrintExeDlg::EndOfData() {
    if (split_) {
        ++pageNumber_;
        fileEnds_ = pageNumber_ > pageCount_;
    } else {
        if (passes_-- > 1) {
            file_->Rewind();
            PostSelf(WM_SEND_NEXT_PIECE, current_);
            return;
        }
        fileEnds_ = 1;
    }
    // Once the trailer has gone through (WM_SEND_JOB_DONE) and the printer has taken the whole
    // job, the file is reported and the next job follows.
    final_ = 1;
    const std::string trailer = JobHeader::Trailer(typeCode_, lastByte_);
    SendPiece(trailer.data(), trailer.size());
}

void CPrintExeDlg::FailFile(ResultCode code) {
    Report(code);
    ++current_;
    CloseFile();
    if (!FilesRemain()) return EndRun(WM_PROGRESS_DONE);
    if (!link_) return;  // the prompt waits; a successful retry starts the next file
    BeginCurrentFile();
    PostSelf(WM_SEND_START_FILE, current_);
}

void CPrintExeDlg::Report(ResultCode code) {
    ResultRecord record{};
    record.ModelName = target_.ModelName.view();
    record.Address = ResultAddress(target_);
    record.Location = target_.Location.view();
    record.Path = files_.Files[current_].view();
    record.Code = code;
    record.SizeLimit = profile_ ? profile_->FileSizeLimit : 0;
    record.Started = started_;
    record.Finished = LocalTimeNow();
    Looper::Post(target_.ResultWindow, WM_RESULT_RECORD, 0, static_cast<LParam>(GetHwnd()),
                 MakePayload<ResultRecord>(record));
}

void CPrintExeDlg::NextJob() {
    if (!link_) return;
    if (!link_->Delivered()) {
        if (link_->HardError()) return HardError();
        return WaitForDelivery();
    }
    if (awaitingDelivery_ && busy_) HidePrompt();
    StopDeliveryWait();
    if (fileEnds_) {
        fileEnds_ = 0;
        Report(kResultSent);
        ++current_;
        CloseFile();
    }
    if (!FilesRemain()) return EndRun(WM_PROGRESS_DONE);
    link_->Disconnect();
    if (link_->Reconnect()) {
        BeginCurrentFile();
        return StartFile(current_);
    }
    link_.reset();
    connectRetry_ = 1;
    const Control* error = GetControl(IDC_LAB_ERR_STRING);
    ShowPrompt(error ? error->Text() : busyText_, false);
}

// The printer has not taken the whole job yet: it is busy as when it refuses pieces. While the
// queue shrinks all is well; after five retry intervals without progress the busy prompt shows,
// and the wait goes on behind it.
void CPrintExeDlg::WaitForDelivery() {
    const auto now = std::chrono::steady_clock::now();
    const std::size_t queued = link_->Queued();
    if (!awaitingDelivery_ || queued < lastQueued_) {
        if (!awaitingDelivery_) SetTimer(kDeliveryTimer, kDeliveryPoll);
        awaitingDelivery_ = 1;
        busyCountdown_ = kBusyRetries;
        stalledSince_ = now;
    } else if (!busy_ && now - stalledSince_ >= retryInterval_) {
        stalledSince_ = now;
        if (--busyCountdown_ == 0) {
            busyCountdown_ = kBusyRetries;
            busy_ = 1;
            ShowPrompt(busyText_, false);
        }
    }
    lastQueued_ = queued;
}

void CPrintExeDlg::StopDeliveryWait() {
    KillTimer(kDeliveryTimer);
    awaitingDelivery_ = 0;
    busy_ = 0;
}

void CPrintExeDlg::OnSendRetryTick() {
    if (!link_ || !link_->WouldBlock()) {
        KillTimer(kSendRetryTimer);
        return;
    }
    if (pendingLength_ == 0 || OfferPending() || !link_) return;
    if (--busyCountdown_ > 0) return;
    busy_ = 1;
    KillTimer(kSendRetryTimer);
    busyCountdown_ = kBusyRetries;
    ShowPrompt(busyText_, false);
}

void CPrintExeDlg::HardError() {
    StopDeliveryWait();
    fileEnds_ = 0;
    CloseFile();
    link_.reset();
    KillTimer(kSendRetryTimer);
    pending_ = 0;
    pendingLength_ = 0;
    final_ = 0;
    busy_ = 0;
    connectRetry_ = 1;
    writable_ = 0;
    ShowPrompt(busyText_, false);
}

void CPrintExeDlg::Retry() {
    writable_ = 1;
    if (awaitingDelivery_) {
        // Waiting on for the printer to take the job, with a fresh count of intervals.
        HidePrompt();
        busy_ = 0;
        busyCountdown_ = kBusyRetries;
        stalledSince_ = std::chrono::steady_clock::now();
    } else if (connectRetry_) {
        if (!OpenLink()) {
            connectRetry_ = 1;
            // Nobody to press Cancel: a printer that stays away ends the run after a while, so
            // that its files are reported and a script learns how the run went.
            if (!PersonCanAnswer() && ++unattendedRetries_ >= kUnattendedRetries) return StopRun();
            SetTimer(kConnectRetryTimer, retryInterval_);
            return;
        }
        unattendedRetries_ = 0;
        KillTimer(kConnectRetryTimer);
        HidePrompt();
        connectRetry_ = 0;
        if (progressThread_ || progressWindow_)
            PostSelf(WM_SEND_START_FILE, current_);
        else
            StartProgress();
    } else if (busy_) {
        HidePrompt();
        if (!OfferPending() && link_) SetTimer(kSendRetryTimer, retryInterval_);
    }
}

void CPrintExeDlg::CancelFromProgress() {
    KillTimer(kSendRetryTimer);
    StopDeliveryWait();
    pending_ = 0;
    pendingLength_ = 0;
    final_ = 0;
    fileEnds_ = 0;
    if (!link_ || !FilesRemain()) return;
    Report(kResultCancelled);
    ++current_;
    link_->AbortFile();
    CloseFile();
    stopped_ = 1;
    if (!FilesRemain()) return EndRun(WM_PROGRESS_DONE);
    // The question belongs to the progress window whose Cancel was pressed, and opens over it.
    const DialogResult answer =
        MessageBox(nextFileText_, appTitle_, MessageBoxButtons::YesNo, MessageBoxIcon::Question,
                   progressWindow_ ? progressWindow_ : GetHwnd());
    if (ending_ || answer == DialogResult::None) return;
    if (answer == DialogResult::Yes) {
        if (link_) BeginCurrentFile();
        PostProgress(WM_PROGRESS_ENABLE_CANCEL);
        PostSelf(WM_SEND_START_FILE, current_);
        return;
    }
    StopRun();
}

void CPrintExeDlg::StopRun() {
    if (ending_) return;
    // The printer drops what it has of the file instead of printing it short.
    if (link_) link_->AbortFile();
    for (; FilesRemain(); ++current_) Report(kResultCancelled);
    EndRun(WM_PROGRESS_CANCEL);
}

void CPrintExeDlg::EndRun(MessageId progressMessage) {
    if (ending_) return;
    ending_ = true;
    termination::RemoveListener(GetHwnd());
    KillTimer(kConnectRetryTimer);
    KillTimer(kSendRetryTimer);
    KillTimer(kDeliveryTimer);
    CloseFile();
    link_.reset();
    PostProgress(progressMessage);
    WaitForProgressEnd();
    EndDialog(progressMessage == WM_PROGRESS_DONE ? DialogResult::Ok : DialogResult::Cancel);
}

void CPrintExeDlg::CloseFile() {
    if (file_) file_->Close();
    file_.reset();
    split_ = 0;
}

void CPrintExeDlg::BeginCurrentFile() {
    if (link_ && FilesRemain()) link_->BeginFile(current_, CurrentPath());
}

void CPrintExeDlg::ShowPrompt(std::string_view errorText, bool automaticRetry) {
    const std::string text(errorText);
    if (Control* error = GetControl(IDC_LAB_ERR_STRING)) error->SetText(text);
    PlacePrompt();
    visible_ = 1;
    ShowWindow(true);
    // Nobody can press Retry: a prompt that only a person could answer ends the run as its
    // Cancel would.
    if (!automaticRetry && !PersonCanAnswer()) PostSelf(kMsgStopRun, 0);
}

void CPrintExeDlg::PlacePrompt() {
    // Over this printer's progress window; before there is one, where the prompts of the run
    // tile by their own size, so that two printers' prompts never hide each other.
    const Rect work = CurrentBackend().WorkArea();
    const int width = WindowRect().Width();
    const int height = WindowRect().Height();
    Rect anchor = progressPlace_;
    if (!progressWindow_ || anchor.Width() <= 0) {
        const Point at =
            ProgressWindowPlace(work, width, height, target_.JobIndex, target_.OutputCount);
        anchor = {at.x, at.y, at.x + width, at.y + height};
    }
    MoveWindow(CentreOver(anchor, width, height, work));
}

void CPrintExeDlg::HidePrompt() {
    visible_ = 0;
    ShowWindow(false);
}

void CPrintExeDlg::ArmSendRetry() {
    SetTimer(kSendRetryTimer, retryInterval_);
    busyCountdown_ = kBusyRetries;
}

void CPrintExeDlg::PostProgress(MessageId msg, WParam wparam, LParam lparam,
                                PayloadPtr payload) const {
    if (progressWindow_) Looper::Post(progressWindow_, msg, wparam, lparam, std::move(payload));
}

void CPrintExeDlg::PostSelf(MessageId msg, int index) {
    Looper::Post(GetHwnd(), msg, static_cast<WParam>(index));
}

void CPrintExeDlg::WaitForProgressEnd() {
    if (!progressThread_) return;
    if (!progressWindow_) progressThread_->PostQuit(0);  // it never got as far as its window
    if (WaitFor(*progressThread_, services_.progressWait) != WaitResult::Signalled)
        progressThread_->PostQuit(0);
}

}  // namespace pdv
