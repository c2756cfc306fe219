#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/PrinterEntry.h"
#include "discovery/SearchRequest.h"
#include "platform/looper/Message.h"
#include "platform/looper/Thread.h"

namespace pdv {

// The messages of one device search.
// Window to CDeviceSearch (thread message): run one search; wparam points to the SearchRequest,
// which the window keeps until the search has answered.
inline constexpr MessageId WM_SEARCH_RUN = WM_USER + 1;
// CDeviceSearch to the window: the search is over. The payload is a SearchResult, lparam its
// count; no payload means the search was aborted or failed.
inline constexpr MessageId WM_SEARCH_DONE = WM_USER + 2;
// CDeviceSearch to the window: the broadcast is over.
inline constexpr MessageId WM_SEARCH_BROADCAST_DONE = WM_USER + 3;

// What a search delivers, in order: broadcast finds, then address-list finds, then local
// printers. Entries whose status or location could not be read have an empty ModelName.
using SearchResult = std::vector<DeviceInfo>;

// One whole search, run on the calling thread: none when abort was set before the completion
// step (or the search could not run). broadcastOver is called once the broadcast has ended.
using SearchFunction = std::function<std::optional<SearchResult>(
    const SearchRequest& request, const std::atomic<int32_t>& abort,
    const std::function<void()>& broadcastOver)>;

// The real search: local queues alongside, broadcast, address list, completion of every network
// find, local printers appended.
std::optional<SearchResult> RunDeviceSearch(const SearchRequest& request,
                                            const std::atomic<int32_t>& abort,
                                            const std::function<void()>& broadcastOver);

// The search coordinator on a thread of its own, answering the window it was made for. Started
// by that window, it runs one search per WM_SEARCH_RUN, posts WM_SEARCH_BROADCAST_DONE and then
// WM_SEARCH_DONE, and waits in its loop until told to quit.
class CDeviceSearch : public Thread {
  public:
    explicit CDeviceSearch(Hwnd window, SearchFunction search = RunDeviceSearch);
    ~CDeviceSearch() override;

    // Set once by the window's thread; read by the search between its steps.
    std::atomic<int32_t> Abort{0};

  protected:
    void HandleThreadMessage(Message& message) override;

  private:
    Hwnd window_;
    SearchFunction search_;
};

}  // namespace pdv
