#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "app/PrinterEntry.h"
#include "discovery/SearchRequest.h"
#include "platform/base/FixedString.h"
#include "platform/looper/Event.h"
#include "platform/looper/Thread.h"

namespace pdv {

// The discovery at one address of the user's list, on a thread of its own. It searches in its
// start-up step, stores Results, sets Done and DoneEvent and then waits in its loop until told to
// quit. Its owner ends it (PostQuit) and destroys it; destruction waits for a search still
// running, which the client's time-out bounds.
class CIpSearch : public Thread {
  public:
    // The request must outlive the search.
    CIpSearch(std::span<const uint8_t, 4> address, const SearchRequest& request);
    ~CIpSearch() override;

    Event DoneEvent;
    std::atomic<int32_t> Done{0};
    // Read only once DoneEvent was set.
    std::vector<DeviceInfo> Results;
    int32_t ResultCount = 0;

    const char* Address() const { return address_.c_str(); }

  protected:
    bool InitInstance() override;

  private:
    const SearchRequest& request_;
    FixedString<16> address_;
};

}  // namespace pdv
