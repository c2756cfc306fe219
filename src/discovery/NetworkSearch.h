#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "app/ModelProfile.h"
#include "app/PrinterEntry.h"
#include "discovery/CIpSearch.h"
#include "discovery/PrinterMibClient.h"
#include "discovery/SearchRequest.h"

namespace pdv {

// The most addresses one search visits, as many as the search settings let the user list: a
// stored list beyond that (edited by hand) is searched up to the bound, not with millions of
// workers.
inline constexpr std::size_t kMaxSearchAddresses = 255;

// How long the collection waits for one address worker before it gives up on it.
inline constexpr std::chrono::milliseconds kAddressWorkerWait = std::chrono::seconds(100);

// The workers of the address list: for each entry of the list, in order, one slot per address
// of the entry; an empty slot means no worker was started for that address.
struct AddressWorkers {
    std::vector<std::vector<std::unique_ptr<CIpSearch>>> Entries;
    // Workers that did not finish in time: told to quit and left alone; destroying them waits
    // for their threads, so the owner drops these only once the search result is delivered.
    std::vector<std::unique_ptr<CIpSearch>> Stragglers;
};

// The index of the first model whose name is the description exactly, or contained in it
// (both case-sensitive); -1 when none is.
int FindModelExactly(std::span<const ModelProfile> models, std::string_view description);
int FindModelWithin(std::span<const ModelProfile> models, std::string_view description);

// A found network printer: its description as model name, its address and its model; every
// other field zero, for the completion to fill.
DeviceInfo MakeNetworkFind(const PrinterAnswer& answer, int modelIndex);

// The addresses one entry of the list stands for, in order: the single StartAddress, or every
// address from StartAddress to EndAddress inclusive as 32-bit numbers (so a range carries over
// into the third number and beyond), at most limit of them; a range that ends before it starts
// stands for none.
std::vector<std::array<uint8_t, 4>> EntryAddresses(const AddressRange& entry,
                                                   std::size_t limit = kMaxSearchAddresses);

// The broadcast: every printer on the local networks whose description is a model's name
// exactly, waiting request.TimeOut seconds for answers. The found list, in order of answer.
std::vector<DeviceInfo> BroadcastPhase(const SearchRequest& request);

// Starts one worker per address of the user's list (when the request asks for the list) that
// found does not hold already, for the first kMaxSearchAddresses addresses of the list. Once
// abort is set no further worker is started.
AddressWorkers StartAddressPhase(const SearchRequest& request, const std::vector<DeviceInfo>& found,
                                 const std::atomic<int32_t>& abort);

// Waits for the workers entry after entry and slot after slot, each at most wait, and appends
// their finds to found in that order, every address once. Every worker is told to quit.
void CollectAddressPhase(AddressWorkers& workers, std::vector<DeviceInfo>& found,
                         std::chrono::milliseconds wait = kAddressWorkerWait);

}  // namespace pdv
