#include "discovery/SearchCompletion.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

#include "platform/looper/Thread.h"
#include "platform/net/Ipv4Address.h"

namespace pdv {

void CompleteNetworkFind(const PrinterMibClient& client, DeviceInfo& device) {
    device.Port = FormatIPv4(device.IpAddress);
    const std::string address(device.Port.view());
    if (!client.QueryStatus(device.ModelName.view(), address, device.Status)) {
        device.ModelName = "";
        return;
    }
    device.HardDisk = client.HasHardDisk(address);
    char location[decltype(DeviceInfo::Location)::capacity()];
    const int located = client.QueryLocation(address, location);
    device.Location = location;
    if (!located) {
        device.ModelName = "";
        return;
    }
    device.OptionFlags = client.QueryOptionFlags(address);
    device.KindPort = kKindNetwork;
}

void CompleteNetworkFinds(std::vector<DeviceInfo>& found, const SearchRequest& request,
                          std::size_t workers) {
    // Each entry is taken by exactly one worker, which alone writes it; the list itself does not
    // change until every worker has ended.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        PrinterMibClient client;
        client.TimeoutSec = request.TimeOut;
        client.Community = request.Community;
        for (std::size_t i = next++; i < found.size(); i = next++) {
            CompleteNetworkFind(client, found[i]);
        }
        return 0;
    };
    std::vector<std::unique_ptr<Thread>> helpers;
    const std::size_t extra = std::min(std::max<std::size_t>(workers, 1), found.size());
    for (std::size_t i = 1; i < extra; ++i) {
        auto helper = std::make_unique<Thread>(work);
        if (helper->Start()) helpers.push_back(std::move(helper));
    }
    work();  // also when no helper could be started, so every entry is completed
    for (const std::unique_ptr<Thread>& helper : helpers) WaitFor(*helper);
}

}  // namespace pdv
