#include "discovery/CDeviceSearch.h"

#include <utility>

namespace pdv {

CDeviceSearch::CDeviceSearch(Hwnd window, SearchFunction search)
    : window_(window), search_(std::move(search)) {}

CDeviceSearch::~CDeviceSearch() {
    PostQuit(0);
    WaitFor(*this);
}

void CDeviceSearch::HandleThreadMessage(Message& message) {
    if (message.msg != WM_SEARCH_RUN) return;
    const auto* request = reinterpret_cast<const SearchRequest*>(message.wparam);
    const Hwnd window = window_;
    std::optional<SearchResult> found;
    if (request && search_)
        found =
            search_(*request, Abort, [window] { Looper::Post(window, WM_SEARCH_BROADCAST_DONE); });
    if (!found) {
        Looper::Post(window_, WM_SEARCH_DONE);
        return;
    }
    const auto count = static_cast<LParam>(found->size());
    Looper::Post(window_, WM_SEARCH_DONE, 0, count, MakePayload<SearchResult>(std::move(*found)));
}

}  // namespace pdv
