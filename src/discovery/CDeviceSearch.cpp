#include "discovery/CDeviceSearch.h"

#include <chrono>
#include <memory>
#include <utility>

#include "discovery/CLocalSearch.h"
#include "discovery/NetworkSearch.h"
#include "discovery/SearchCompletion.h"
#include "platform/looper/Looper.h"

namespace pdv {

namespace {

// How long the search waits for the local printers once the network is done.
constexpr std::chrono::milliseconds kLocalSearchWait = std::chrono::seconds(100);

// Threads of a search that the search stopped waiting for: told to quit and kept until the
// thread that ran the search ends, which then waits for them (their own time limits bound that).
// So a late worker never holds up the answer, and none outlives the program's threads.
thread_local std::vector<std::unique_ptr<Thread>> lateThreads;

// Ends the local search: when it has finished within `wait` its results are taken, else it is
// left to end by itself.
std::vector<DeviceInfo> EndLocalSearch(std::unique_ptr<CLocalSearch> local,
                                       std::chrono::milliseconds wait) {
    std::vector<DeviceInfo> results;
    const bool finished = local->DoneEvent.Wait(wait) == WaitResult::Signalled;
    local->PostQuit(0);
    if (finished) {
        results = std::move(local->Results);
    } else {
        lateThreads.push_back(std::move(local));
    }
    return results;
}

}  // namespace

std::optional<SearchResult> RunDeviceSearch(const SearchRequest& request,
                                            const std::atomic<int32_t>& abort,
                                            const std::function<void()>& broadcastOver) {
    // The local printers are looked for alongside the whole network search.
    auto local = std::make_unique<CLocalSearch>(request.Models);
    if (!local->Start()) local->DoneEvent.Set();  // no thread: nothing to wait for, nothing found

    std::vector<DeviceInfo> found = BroadcastPhase(request);
    if (broadcastOver) broadcastOver();
    // After an abort the local search gets only a short look (the time-out's number taken as
    // milliseconds): its printers are not wanted any more.
    const std::chrono::milliseconds abortWait(request.TimeOut);
    if (abort != 0) {
        EndLocalSearch(std::move(local), abortWait);
        return std::nullopt;
    }

    if (request.UseIpOption == 1 && request.AddressNum != 0) {
        AddressWorkers workers = StartAddressPhase(request, found, abort);
        CollectAddressPhase(workers, found);
        for (std::unique_ptr<CIpSearch>& late : workers.Stragglers) {
            lateThreads.push_back(std::move(late));
        }
    }
    if (abort != 0) {
        EndLocalSearch(std::move(local), abortWait);
        return std::nullopt;
    }

    // From here on an abort changes nothing: the window gets what was found.
    CompleteNetworkFinds(found, request);
    for (const DeviceInfo& printer : EndLocalSearch(std::move(local), kLocalSearchWait)) {
        found.push_back(printer);
    }
    return found;
}

CDeviceSearch::CDeviceSearch(Hwnd window, SearchFunction search)
    : window_(window), search_(std::move(search)) {}

CDeviceSearch::~CDeviceSearch() {
    PostQuit(0);
    WaitFor(*this);
}

void CDeviceSearch::HandleThreadMessage(Message& message) {
    if (message.msg != WM_SEARCH_RUN) return;
    std::optional<SearchResult> result;
    if (const auto* request = reinterpret_cast<const SearchRequest*>(message.wparam)) {
        result =
            search_(*request, Abort, [this] { Looper::Post(window_, WM_SEARCH_BROADCAST_DONE); });
    }
    if (!result) {
        Looper::Post(window_, WM_SEARCH_DONE);
        return;
    }
    const auto count = static_cast<LParam>(result->size());
    // A failed post frees the list with its payload.
    Looper::Post(window_, WM_SEARCH_DONE, 0, count, MakePayload<SearchResult>(std::move(*result)));
}

}  // namespace pdv
