#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "discovery/CDeviceSearch.h"
#include "discovery/SearchRequest.h"
#include "platform/ui/Dialog.h"

namespace pdv {

// Control ids, timers and pictures of the searching window.
inline constexpr int IDC_BTN_ABORT = 1086;
inline constexpr int IDC_STC_DLGSEARCHING = 1014;
inline constexpr int IDC_PGS_SEARCH = 1006;
inline constexpr int IDC_STC_SEARCH_IMG = 1085;
inline constexpr TimerId kSearchProgressTimer = 257;
inline constexpr TimerId kSearchAnimationTimer = 258;
inline constexpr auto kSearchTimerPeriod = std::chrono::milliseconds(500);
inline constexpr int kSearchFrameFirst = 171;  // six frames of the searching animation
inline constexpr int kSearchFrameCount = 6;
// How long the window waits for the coordinator's thread once it has answered.
inline constexpr auto kSearchQuitWait = std::chrono::seconds(5);

// The bar of a search whose length is only estimated: the broadcast's time-out, times the passes
// the address workers need when the address list is searched, in ticks of the progress timer.
class SearchProgress {
  public:
    // Ticks of kSearchTimerPeriod the search is expected to take; never less than 4 seconds' worth.
    static int TotalTicks(const SearchRequest& request);

    explicit SearchProgress(int totalTicks) : totalTicks_(totalTicks) {}
    int Total() const { return totalTicks_; }
    // One tick of the progress timer: the bar's new position when it moves forward, else none.
    std::optional<int> Tick();

  private:
    int totalTicks_;
    int tick_ = 1;
    int shown_ = 0;
};

// The window shown while one device search runs: it starts the coordinator, moves a bar along the
// estimate, animates, lets the user abort (the Abort button, Enter, Esc, the close box), and
// closes when the coordinator answers: OK with a list, Cancel without.
class CSearchingDlg : public Dialog {
  public:
    // `request` is kept by reference and must outlive the window.
    CSearchingDlg(const SearchRequest& request, SearchFunction search = RunDeviceSearch,
                  Dialog* owner = nullptr);
    ~CSearchingDlg() override;

    static DialogTemplate MakeTemplate();

    // Filled when DoModal returned Ok: the delivered list, for the opener to move out.
    SearchResult Result;

  protected:
    bool OnInitDialog() override;
    void OnCommand(const Command& command) override;
    void OnMessage(Message& message) override;
    void OnDestroy() override;

  private:
    void AbortSearch();
    void SearchDone(Message& message);
    // Tells the coordinator's thread to end and waits for it at most `wait`; forgets it when it
    // ended.
    void EndSearch(std::chrono::milliseconds wait);

    const SearchRequest& request_;
    SearchFunction searchFunction_;
    std::string languageFile_;
    std::unique_ptr<CDeviceSearch> search_;
    std::string waitText_;
    SearchProgress progress_{0};
    int frame_ = 0;
    bool aborted_ = false;
};

}  // namespace pdv
