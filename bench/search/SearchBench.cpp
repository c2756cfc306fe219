// The device search inside network namespaces made here (run as root):
//   build/bench/search/bench_search
// A client namespace runs the search; printer-sim answers for 200 printers in the peers'
// namespace. Each measure runs in a child process of its own, so its peak memory is its own; a
// sampler thread in the child notes the most threads the process had at once. Packets go only
// into the two namespaces.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "discovery/CDeviceSearch.h"
#include "discovery/NetworkSearch.h"
#include "discovery/SearchCompletion.h"
#include "support/ChildUsage.h"
#include "support/NetNamespaces.h"
#include "support/PrinterSim.h"

namespace {

using namespace pdv;
using Clock = std::chrono::steady_clock;

constexpr int kPrinters = 200;
constexpr int kTimeOut = 1;  // seconds, the broadcast's and the completion's

std::vector<ModelProfile> Models() {
    std::vector<ModelProfile> models(2);
    models[0].MachineName = "Acme RV230";
    models[1].MachineName = "Acme LX500";
    return models;
}

int ThreadsNow() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    }
    return 0;
}

// What one measure found: its time, its own check, and the most threads seen at once.
struct Outcome {
    double ms = 0;
    bool ok = false;
    int threads = 0;
    std::string note;
};

// Runs `measure` in the client's namespace of a child process and prints one table row.
void Row(const char* name, const std::string& clientNamespace, double goalMs,
         const std::function<Outcome()>& measure) {
    std::fflush(stdout);
    const bench::ChildUsage usage = bench::MeasureInChild([&] {
        std::atomic<bool> stop{false};
        std::atomic<int> peak{ThreadsNow()};
        std::thread sampler([&] {
            while (!stop) {
                peak = std::max(peak.load(), ThreadsNow());
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        Outcome outcome;
        test::NetNamespaces::RunIn(clientNamespace, [&] { outcome = measure(); });
        stop = true;
        sampler.join();
        std::printf("%-44s %9.0f ms  goal %6.0f ms  %-4s  threads %3d  %s", name, outcome.ms,
                    goalMs,
                    !outcome.ok            ? "FAIL"
                    : outcome.ms <= goalMs ? "met"
                                           : "over",
                    peak.load(), outcome.note.c_str());
        std::fflush(stdout);
        return outcome.ok ? 0 : 1;
    });
    std::printf("  peak %.1f MiB, CPU %.0f ms\n", usage.peakMiB, usage.cpuMs);
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

SearchRequest Request(const std::vector<ModelProfile>& models,
                      const std::vector<AddressRange>& addresses) {
    SearchRequest request;
    request.TimeOut = kTimeOut;
    request.UseIpOption = addresses.empty() ? 0 : 1;
    request.AddressNum = static_cast<uint16_t>(addresses.size());
    request.Addresses = addresses;
    request.ModelCount = static_cast<uint16_t>(models.size());
    request.Models = models;
    return request;
}

// Every printer completed as the program shows it: a model name, its location, its port.
bool AllComplete(const std::vector<DeviceInfo>& list) {
    return list.size() == kPrinters && std::all_of(list.begin(), list.end(), [](const auto& d) {
               return !d.ModelName.empty() && d.Location == "Bench room" && !d.Port.empty();
           });
}

Outcome Search(const SearchRequest& request, bool (*check)(const std::vector<DeviceInfo>&)) {
    const std::atomic<int32_t> abort{0};
    const auto start = Clock::now();
    const std::optional<SearchResult> found = RunDeviceSearch(request, abort, nullptr);
    Outcome outcome;
    outcome.ms = Since(start);
    outcome.ok = found && check(*found);
    outcome.note = found ? std::to_string(found->size()) + " delivered" : "none delivered";
    return outcome;
}

}  // namespace

int main() {
    if (const std::string why = test::NetNamespaces::Unavailable(); !why.empty()) {
        std::fprintf(stderr, "bench_search: %s\n", why.c_str());
        return 1;
    }
    // No local queues: the spooler the local search asks is a print server that is not there.
    setenv("CUPS_SERVER", "/nonexistent/pdv-bench-cups.sock", 1);
    test::NetNamespaces ns;
    if (!ns.ok() || !ns.AddPeerAddresses(10, 9 + kPrinters) ||
        !test::NetNamespaces::Ip(
            {"-n", ns.client(), "route", "add", "10.213.0.0/16", "dev", "vc"})) {
        std::fprintf(stderr, "bench_search: the namespaces could not be set up\n");
        return 1;
    }
    test::PrinterSim::Options options;
    options.networkNamespace = ns.peers();
    options.broadcastInterface = "vp";
    test::PrinterSim sim({{"fleet",
                           "10.213.0.10",
                           {{"count", std::to_string(kPrinters)},
                            {"description", "Acme LX500"},
                            {"location", "Bench room"},
                            {"disks", "3"},
                            {"options", "1, 2"}}}},
                         options);
    if (!sim.Ready()) {
        std::fprintf(stderr, "bench_search: printer-sim: %s\n", sim.Error().c_str());
        return 1;
    }
    const std::vector<ModelProfile> models = Models();
    const std::vector<AddressRange> none;
    const double timeOutMs = kTimeOut * 1000.0;
    std::printf("%d printers, time-out %d s, %zu completion workers\n", kPrinters, kTimeOut,
                kCompletionWorkers);

    // (a) The broadcast alone, answered by every printer.
    for (int round = 0; round < 3; ++round) {
        Row("broadcast, 200 answer", ns.client(), timeOutMs * 1.05, [&] {
            const SearchRequest request = Request(models, none);
            const auto start = Clock::now();
            const std::vector<DeviceInfo> found = BroadcastPhase(request);
            return Outcome{Since(start), found.size() == kPrinters, 0,
                           std::to_string(found.size()) + " found"};
        });
    }

    // (b) A whole search where nothing answers: the broadcast and 255 silent addresses.
    sim.Set("*", "answer-broadcast", "no");
    AddressRange silent{};
    const uint8_t from[4] = {10, 213, 1, 1}, to[4] = {10, 213, 1, 255};
    std::copy(from, from + 4, silent.StartAddress);
    std::copy(to, to + 4, silent.EndAddress);
    silent.UseEndAddress = 1;
    const std::vector<AddressRange> silentList = {silent};
    for (int round = 0; round < 2; ++round) {
        Row("search, 255 silent addresses", ns.client(), (timeOutMs + 3000) * 1.10, [&] {
            return Search(Request(models, silentList),
                          [](const std::vector<DeviceInfo>& list) { return list.empty(); });
        });
    }

    // (c) A whole search answered by every printer, each answer taking 20 ms.
    sim.Set("*", "answer-broadcast", "yes");
    sim.Set("*", "snmp-delay-ms", "20");
    for (int round = 0; round < 2; ++round) {
        Row("search, 200 answer in 20 ms each", ns.client(), timeOutMs + 2000,
            [&] { return Search(Request(models, none), AllComplete); });
    }
    // The same completion one printer after the other, as a yardstick.
    Row("  one after the other (yardstick)", ns.client(), timeOutMs + 2000, [&] {
        const SearchRequest request = Request(models, none);
        const auto start = Clock::now();
        std::vector<DeviceInfo> found = BroadcastPhase(request);
        PrinterMibClient client;
        client.TimeoutSec = request.TimeOut;
        for (DeviceInfo& printer : found) CompleteNetworkFind(client, printer);
        return Outcome{Since(start), AllComplete(found), 0,
                       std::to_string(found.size()) + " completed"};
    });
    return 0;
}
