#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/FileList.h"
#include "app/ModelProfile.h"
#include "app/PrintSettings.h"
#include "delivery/CSendFile.h"
#include "delivery/JobHeader.h"
#include "delivery/ResultRecord.h"
#include "delivery/SendLink.h"
#include "delivery/SendMessages.h"
#include "delivery/SendTarget.h"
#include "platform/looper/Thread.h"
#include "platform/ui/Dialog.h"

namespace pdv {

// What the engine reaches beyond its own thread; the print run fills it, tests put doubles in.
struct EngineServices {
    SendLinkFactory makeLink;
    ProgressLauncher launchProgress;  // empty: files start without a progress window
    // A network printer's vendor octets; empty: 0 (no split decisions by the printer).
    std::function<uint32_t(std::string_view address)> vendorOctets;
    std::chrono::milliseconds openPause{500};      // between attempts to open the link
    std::chrono::milliseconds progressWait{5000};  // for the progress thread to end
};

// Control ids of the engine's window, which shows itself as the retry prompt.
inline constexpr int IDC_BTN_RETRY = 1081;
inline constexpr int IDC_LAB_PRINTER_NAME = 1010;
inline constexpr int IDC_LAB_ERR_STRING = 1015;
inline constexpr TimerId kConnectRetryTimer = 2;
inline constexpr TimerId kSendRetryTimer = 3;
// Looks again whether the printer has taken the whole job.
inline constexpr TimerId kDeliveryTimer = 4;

// The send engine of one printer: works through the files in list order, one job per file (per
// page of a split file), and reports one ResultRecord per file whatever happens. It runs as a
// hidden modal dialog on its own thread and shows itself only as the retry prompt, when the
// printer cannot be reached or does not take data.
class CPrintExeDlg : public Dialog {
  public:
    static constexpr std::size_t kPieceSize = 8192;
    static constexpr int kOpenAttempts = 4;
    static constexpr int kBusyRetries = 5;
    static constexpr std::chrono::milliseconds kDeliveryPoll{10};
    // Automatic retries of an unreachable printer when nobody can answer the prompt.
    static constexpr int kUnattendedRetries = 5;

    CPrintExeDlg(const SendTarget& target, const PrintSettings& settings, const FileList& files,
                 EngineServices services);
    ~CPrintExeDlg() override;

    static DialogTemplate MakeTemplate();
    // "model (dotted address)" for a network printer, "model\n(port (queue))" for a local one.
    static std::string PrinterLabel(const SendTarget& target);
    // The retry interval of a RetryTime in seconds; 0 means 30 s.
    static std::chrono::milliseconds RetryInterval(uint32_t retryTime);

  protected:
    bool OnInitDialog() override;
    void OnCommand(const Command& command) override;
    void OnClose() override;
    void OnMessage(Message& message) override;
    void OnDestroy() override;

  private:
    bool OpenLink();
    std::string LanguagePath() const;
    void FindProfile();
    void StartProgress();
    void StartFile(int index);
    void SendPiece(const void* bytes, std::size_t length);
    void NextPiece();
    void OnWritable();
    void EndOfData();
    void FailFile(ResultCode code);
    void Report(ResultCode code);
    void NextJob();
    void WaitForDelivery();
    void StopDeliveryWait();
    void OnSendRetryTick();
    bool OfferPending();
    void HardError();
    void Retry();
    void CancelFromProgress();
    void StopRun();
    void EndRun(MessageId progressMessage);
    void CloseFile();
    void BeginCurrentFile();
    void ShowPrompt(std::string_view errorText, bool automaticRetry);
    void PlacePrompt();
    void HidePrompt();
    void ArmSendRetry();
    void PostProgress(MessageId msg, WParam wparam = 0, LParam lparam = 0,
                      PayloadPtr payload = nullptr) const;
    void PostSelf(MessageId msg, int index);
    void WaitForProgressEnd();
    JobPrinter Printer() const { return {profile_, caps_, target_.PrnCopies}; }
    bool FilesRemain() const { return current_ < files_.Count; }
    const char* CurrentPath() const { return files_.Files[current_].c_str(); }

    SendTarget target_;
    const PrintSettings& settings_;
    const FileList& files_;
    EngineServices services_;
    JobHeader header_;
    std::unique_ptr<SendLink> link_;
    std::unique_ptr<CSendFile> file_;
    std::unique_ptr<Thread> progressThread_;
    Hwnd progressWindow_ = 0;
    Rect progressPlace_;  // where the progress window was when it was ready
    const ModelProfile* profile_ = nullptr;
    PrinterCaps caps_ = 0;
    int current_ = 0;
    uint64_t expectedSize_ = 0;
    uint64_t sentTotal_ = 0;
    std::vector<uint8_t> buffer_;
    std::size_t pendingLength_ = 0;
    int pending_ = 0;
    int writable_ = 0;
    int final_ = 0;
    int stopped_ = 0;
    int lastByte_ = -1;
    int split_ = 0;
    uint32_t pageNumber_ = 0;
    uint32_t pageCount_ = 0;
    uint16_t typeCode_ = 0;
    uint64_t directFileSize_ = 0;
    int passes_ = 1;
    // The job under way is the last of its file: the file is sent once the printer has taken it.
    int fileEnds_ = 0;
    int awaitingDelivery_ = 0;
    std::size_t lastQueued_ = 0;
    std::chrono::steady_clock::time_point stalledSince_{};
    std::chrono::milliseconds retryInterval_{30000};
    int busyCountdown_ = kBusyRetries;
    int connectRetry_ = 0;
    int unattendedRetries_ = 0;
    int busy_ = 0;
    int visible_ = 1;
    bool ending_ = false;
    SystemTime started_{};
    std::string printerLabel_;
    std::string appTitle_, nextFileText_, communicationErrorText_, busyText_;
};

}  // namespace pdv
