#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "delivery/SendMessages.h"
#include "platform/ui/Dialog.h"

namespace pdv {

// Control ids and timer of the progress window.
inline constexpr int IDC_PROGRESS_CANCEL = 1079;
inline constexpr int IDC_PROGRESS_CLOSE = 3;
inline constexpr int IDC_PROGRESS_PRINTER = 1010;
inline constexpr int IDC_PROGRESS_FILE = 1052;
inline constexpr int IDC_PROGRESS_AUTOCLOSE = 1047;
inline constexpr int IDC_PROGRESS_BAR = 1054;
inline constexpr int IDC_PROGRESS_IMAGE = 1084;
inline constexpr int IDC_PROGRESS_MEASURE = 1083;
inline constexpr TimerId kAnimationTimer = 4;
inline constexpr int kSendFrameFirst = 177;  // eight frames of the sending animation
inline constexpr int kSendFrameCount = 8;
inline constexpr int kProgramIcon = 128;

// Where the progress window of printer `jobIndex` of `outputCount` goes: tiled from the bottom
// left of the work area, rows upwards; when the windows cannot all fit they overlap in steps of
// 100 pixels. The result is the window's top left corner.
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
Point ProgressWindowPlace(const Rect& workArea, int width, int height, int jobIndex,
                          int outputCount);

// The progress window's caption: the language file's caption, then the printer label on one line
// ("Prindova - Printting... - Acme LX500 (127.0.0.2)"), so that the windows of several printers
// tell apart in a task bar.
std::string ProgressCaption(std::string_view caption, std::string_view printerLabel);

// The bar position for `done` of `total` bytes, or nothing when it is not to be moved. Sizes up
// to 16 MiB are scaled before dividing; larger ones are divided by a hundredth of the total, so
// the product can never overflow a 32-bit window system's arithmetic.
std::optional<int> ProgressPosition(std::uint64_t total, std::uint64_t done);

// The progress window of one printer: printer and file being sent, a bar, an animation, Cancel.
// It runs on its own thread and talks to its send engine by posted messages only.
class CProgressDlg : public Dialog {
  public:
    CProgressDlg(const ProgressStart& start, std::string languageFile,
                 std::atomic<int32_t>& liveAutoClose);

    static DialogTemplate MakeTemplate();
    bool IsFinished() const { return finished_; }
    int AnimationFrame() const { return frame_; }

  protected:
    bool OnInitDialog() override;
    void OnCommand(const Command& command) override;
    void OnClose() override;
    void OnMessage(Message& message) override;

  private:
    void ShowFile(std::string_view path);
    void PrinterDone();

    ProgressStart start_;
    std::string languageFile_;
    std::atomic<int32_t>& liveAutoClose_;
    std::string fileFormat_;
    int columnWidth_ = 0;
    int frame_ = 0;
    bool finished_ = false;
};

}  // namespace pdv
