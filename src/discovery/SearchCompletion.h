#pragma once

#include <cstddef>
#include <vector>

#include "app/PrinterEntry.h"
#include "discovery/PrinterMibClient.h"
#include "discovery/SearchRequest.h"

namespace pdv {

// How many network finds are completed at once. A find costs about six round trips (status,
// hard disk, location, option flags), so 200 printers answering in 20 ms each take some 24 s one
// after the other and under a second 32 at a time; 32 threads and sockets are little beside the
// 255 address workers a search may already run, and a dead printer holds only its own worker.
inline constexpr std::size_t kCompletionWorkers = 32;

// Completes one network find with what the printer says of itself: Port as its dotted address,
// Status; when the status cannot be read the entry gets an empty ModelName and nothing more.
// Then HardDisk and Location; when the location cannot be read the ModelName is cleared too,
// otherwise OptionFlags and KindPort (network) are set.
void CompleteNetworkFind(const PrinterMibClient& client, DeviceInfo& device);

// Completes every entry of found, at most `workers` at a time (the calling thread is one of
// them), each with a client of its own asking with the request's time-out and community. Every
// entry ends as CompleteNetworkFind leaves it; the list keeps its order.
void CompleteNetworkFinds(std::vector<DeviceInfo>& found, const SearchRequest& request,
                          std::size_t workers = kCompletionWorkers);

}  // namespace pdv
