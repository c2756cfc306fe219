#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "delivery/SendMessages.h"
#include "platform/ui/Dialog.h"

namespace pdv {

class PersistentSettings;

inline constexpr int IDC_RESULT_CLOSE = 3;
inline constexpr int IDC_RESULT_LIST = 1082;
inline constexpr int IDC_RESULT_AUTOCLOSE = 1047;
inline constexpr TimerId kResultCloseTimer = 5;
inline constexpr std::string_view kResultSettingsSection = "Settings\\ResultDlg";

// Text colours of the result rows (0x00BBGGRR).
inline constexpr std::uint32_t kColourSent = 0x000000;
inline constexpr std::uint32_t kColourCancelled = 0xFF0000;
inline constexpr std::uint32_t kColourFailed = 0x0000FF;
std::uint32_t ResultColour(std::uint16_t code);

// The status texts of the result rows, from the language file's messages.
class ResultStatusTexts {
  public:
    explicit ResultStatusTexts(const std::string& languageFile);
    // The text of a result code; the size-limit text carries the record's limit in MB.
    std::string For(const ResultRecord& record) const;

  private:
    std::string texts_[6];
    std::string sendError_;
};

// The result window of a print run: one row per file and printer in the order the outcomes
// arrive, coloured by outcome, sortable by any column. Its check box decides whether progress
// windows close by themselves. It keeps its place and column widths in the user's profile.
class CResultDlg : public Dialog {
  public:
    // `profile` may be null: nothing is then read or saved. `opened` is called on the window's
    // thread once its handle exists.
    CResultDlg(int32_t autoClose, std::string languageFile, std::atomic<int32_t>& liveAutoClose,
               PersistentSettings* profile, std::function<void(Hwnd)> opened = {});

    static DialogTemplate MakeTemplate();
    // Outcomes received, and how many of them say "sent".
    int Reported() const { return rowCounter_; }
    int Sent() const { return sent_; }
    int Cancelled() const { return cancelled_; }

  protected:
    bool OnInitDialog() override;
    void OnCommand(const Command& command) override;
    void OnNotify(Notification& notification) override;
    void OnClose() override;
    void OnMessage(Message& message) override;
    void OnDestroy() override;

  private:
    struct Layout {
        int listLeft = 0, listTop = 0, listRight = 0, listBottom = 0;
        int closeWidth = 0, closeHeight = 0, closeRight = 0, closeBottom = 0;
        int checkLeft = 0, checkWidth = 0, checkHeight = 0, checkBottom = 0;
    };

    void PlaceWindow();
    void AddRow(const ResultRecord& record);
    void Sort(int column);
    std::string ColumnText(const ResultRecord& record, int column) const;
    void NoteLayout();
    void ReLayout();
    bool RunEnded() const { return IsSystemCloseEnabled(); }

    int32_t autoCloseAtOpen_;
    std::string languageFile_;
    std::atomic<int32_t>& liveAutoClose_;
    PersistentSettings* profile_;
    std::function<void(Hwnd)> opened_;
    ResultStatusTexts statusTexts_;
    std::map<int, ResultRecord> records_;
    int rowCounter_ = 0;
    int sent_ = 0;
    int cancelled_ = 0;
    int sortColumn_ = -1;
    int sortDirection_ = 1;
    Layout layout_;
    bool laidOut_ = false;
};

}  // namespace pdv
