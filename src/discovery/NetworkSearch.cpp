/*
 * Runs the network part of a device search in two phases and holds the helpers they share.
 * BroadcastPhase asks the local networks through PrinterMibClient and keeps only answers whose
 * description is a known model's name exactly. StartAddressPhase then starts one CIpSearch worker
 * per address of the user's list that the broadcast did not find. CollectAddressPhase waits for
 * those workers in list order and appends their finds, moving workers that overrun the wait into
 * Stragglers. The found list passes through all three steps and is what keeps duplicate addresses
 * out.
 */
#include "discovery/NetworkSearch.h"

#include <algorithm>
#include <cstring>

namespace pdv {

namespace {

// Linear scan, so when several models match the lowest index wins.
template <class Matches>
int FindModel(std::span<const ModelProfile> models, Matches&& matches) {
    for (std::size_t i = 0; i < models.size(); ++i) {
        if (matches(models[i].MachineName.view())) return static_cast<int>(i);
    }
    return -1;
}

// Devices are compared by their four address bytes only.
bool Holds(const std::vector<DeviceInfo>& found, std::span<const uint8_t, 4> address) {
    return std::any_of(found.begin(), found.end(), [&](const DeviceInfo& device) {
        return std::memcmp(device.IpAddress, address.data(), 4) == 0;
    });
}

}  // namespace

int FindModelExactly(std::span<const ModelProfile> models, std::string_view description) {
    return FindModel(models, [&](std::string_view name) { return name == description; });
}

int FindModelWithin(std::span<const ModelProfile> models, std::string_view description) {
    return FindModel(models, [&](std::string_view name) {
        return description.find(name) != std::string_view::npos;
    });
}

DeviceInfo MakeNetworkFind(const PrinterAnswer& answer, int modelIndex) {
    DeviceInfo device{};
    device.ModelName = answer.Description.view();
    std::memcpy(device.IpAddress, answer.Address, 4);
    device.ModelIndex = static_cast<uint16_t>(modelIndex);
    return device;
}

std::vector<std::array<uint8_t, 4>> EntryAddresses(const AddressRange& entry, std::size_t limit) {
    // A limit of 0 means the address budget is spent: the entry yields nothing, not even its
    // single address.
    if (limit == 0) return {};
    // Only 1 marks a range; any other value makes the entry its start address alone, and
    // EndAddress is not read.
    if (entry.UseEndAddress != 1) {
        const uint8_t* a = entry.StartAddress;
        return {{a[0], a[1], a[2], a[3]}};
    }
    std::vector<std::array<uint8_t, 4>> addresses;
    const uint32_t start = AddressNumber(entry.StartAddress);
    const uint32_t end = AddressNumber(entry.EndAddress);
    if (end < start) return addresses;
    const uint64_t last = start + std::min<uint64_t>(end - start, limit - 1);
    addresses.reserve(static_cast<std::size_t>(last - start) + 1);
    for (uint64_t n = start; n <= last; ++n) {
        addresses.push_back({static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                             static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    }
    return addresses;
}

std::vector<DeviceInfo> BroadcastPhase(const SearchRequest& request) {
    PrinterMibClient client;
    client.TimeoutSec = request.TimeOut;
    client.Community = request.Community;
    std::vector<PrinterAnswer> answers;
    client.FindPrintersByBroadcast(answers);
    std::vector<DeviceInfo> found;
    for (const PrinterAnswer& answer : answers) {
        // On the local networks only a description that is a model's very name is taken.
        const int model = FindModelExactly(request.Models, answer.Description.view());
        if (model >= 0) found.push_back(MakeNetworkFind(answer, model));
    }
    return found;
}

AddressWorkers StartAddressPhase(const SearchRequest& request, const std::vector<DeviceInfo>& found,
                                 const std::atomic<int32_t>& abort) {
    AddressWorkers workers;
    // Without the list option there are no entries and the collection has nothing to wait for.
    if (request.UseIpOption != 1) return workers;
    std::size_t left = kMaxSearchAddresses;
    // AddressNum bounds the entries used, but never beyond the span's size.
    for (const AddressRange& entry : request.Addresses.first(
             std::min<std::size_t>(request.AddressNum, request.Addresses.size()))) {
        if (abort != 0) break;
        // A slot vector is added for every entry visited, even one that gets no worker, so Entries
        // follows the list's order.
        std::vector<std::unique_ptr<CIpSearch>>& slots = workers.Entries.emplace_back();
        const std::vector<std::array<uint8_t, 4>> addresses = EntryAddresses(entry, left);
        // The budget is charged for all of the entry's addresses, even those skipped below.
        // Example: with 255 left, an entry of 300 addresses takes all 255 and every later entry
        // gets none.
        left -= addresses.size();
        // A single address the broadcast already found leaves the entry's slot vector empty.
        if (entry.UseEndAddress != 1 && Holds(found, entry.StartAddress)) continue;
        slots.resize(addresses.size());
        for (std::size_t i = 0; i < addresses.size() && abort == 0; ++i) {
            if (Holds(found, addresses[i])) continue;  // the broadcast found it already
            auto worker = std::make_unique<CIpSearch>(addresses[i], request);
            // A worker that fails to start is dropped, leaving its slot empty; the collection
            // skips empty slots.
            if (worker->Start()) slots[i] = std::move(worker);
        }
    }
    return workers;
}

void CollectAddressPhase(AddressWorkers& workers, std::vector<DeviceInfo>& found,
                         std::chrono::milliseconds wait) {
    for (std::vector<std::unique_ptr<CIpSearch>>& slots : workers.Entries) {
        for (std::unique_ptr<CIpSearch>& worker : slots) {
            if (!worker) continue;
            // The waits add up: workers are waited for one after another, each for up to wait.
            if (worker->DoneEvent.Wait(wait) != WaitResult::Signalled) {
                worker->PostQuit(0);
                // An overdue worker's results are not read; it is kept alive in Stragglers because
                // destroying it waits for its thread.
                workers.Stragglers.push_back(std::move(worker));
                continue;
            }
            for (const DeviceInfo& device : worker->Results) {
                // A device already in found, from the broadcast or an earlier worker, is not added
                // again.
                if (!Holds(found, device.IpAddress)) found.push_back(device);
            }
            worker->PostQuit(0);
            worker.reset();
        }
        slots.clear();
    }
    workers.Entries.clear();
}

}  // namespace pdv
