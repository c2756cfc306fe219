// SNMP benchmarks. Run as root (agents on UDP 161, network namespaces):
//   build/bench/snmp/bench_snmp
// Packets go only to loopback addresses and into namespaces made here.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "discovery/FakeAgent.h"
#include "discovery/NetworkSearch.h"
#include "discovery/PrinterMibClient.h"
#include "support/RunProgram.h"
#include "discovery/SnmpdPeer.h"
#include "discovery/snmp/SnmpCodec.h"
#include "support/NetNamespaces.h"

namespace {

using namespace pdv;

constexpr const char* kPeer = "127.77.4.1";

// The virtual printer both clients ask, started once and stopped when the program ends.
test::SnmpdPeer* Peer() {
    static const std::unique_ptr<test::SnmpdPeer> peer =
        std::make_unique<test::SnmpdPeer>(kPeer, "sysLocation Room 12, by the window\n");
    static const bool ready = peer->WaitReady();
    return ready ? peer.get() : nullptr;
}

// Whole process against whole process: our probe tool and net-snmp's snmpget, each started
// afresh for every sysLocation read.
void RunLocationClient(benchmark::State& state, std::vector<std::string> args) {
    if (!test::SnmpdPeer::Available() || !Peer()) {
        state.SkipWithError("needs root and snmpd");
        return;
    }
    for (auto _ : state) {
        const test::ProgramResult r = test::RunProgram(args);
        if (r.ExitCode != 0 || r.Output.find("Room 12") == std::string::npos) {
            state.SkipWithError("the client did not read the location");
            return;
        }
    }
}

void BM_LocationByProbeTool(benchmark::State& state) {
    RunLocationClient(state, {PDV_BINARY_DIR "/tools/pdv-probe/pdv-probe", "--location", kPeer});
}
BENCHMARK(BM_LocationByProbeTool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocationBySnmpget(benchmark::State& state) {
    // -Ov prints the value only; -m "" loads no MIB files, as our tool has none to load.
    RunLocationClient(state, {"/usr/bin/snmpget", "-v1", "-c", "public", "-m", "", "-Ov", kPeer,
                              "1.3.6.1.2.1.1.6.0"});
}
BENCHMARK(BM_LocationBySnmpget)->Unit(benchmark::kMillisecond)->UseRealTime();

// In-process: one query of ours against the same agent.
void BM_LocationQueryInProcess(benchmark::State& state) {
    if (!test::SnmpdPeer::Available() || !Peer()) {
        state.SkipWithError("needs root and snmpd");
        return;
    }
    PrinterMibClient client;
    char location[256];
    for (auto _ : state) {
        if (!client.QueryLocation(kPeer, location)) state.SkipWithError("no answer");
    }
}
BENCHMARK(BM_LocationQueryInProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A broadcast answered by N printers in a namespace, each from an address of its own, against
// the time-out of one second: the goal is the time-out plus little, however many answer.
void BM_BroadcastDiscovery(benchmark::State& state) {
    const int printers = static_cast<int>(state.range(0));
    if (!test::NetNamespaces::Unavailable().empty()) {
        state.SkipWithError(test::NetNamespaces::Unavailable().c_str());
        return;
    }
    test::NetNamespaces ns;
    if (!ns.ok() || !ns.AddPeerAddresses(10, 9 + printers)) {
        state.SkipWithError("namespaces could not be set up");
        return;
    }
    test::MibTree tree;
    tree[test::Oid("1.3.6.1.2.1.25.3.2.1.3.1")] = test::TextValue("Quorvane RV230 Office");
    tree[test::Oid("1.3.6.1.2.1.43.5.1.1.1.1")] = test::IntegerValue(1);
    std::unique_ptr<test::FakeAgent> agent;
    test::NetNamespaces::RunIn(ns.peers(), [&] {
        agent =
            std::make_unique<test::FakeAgent>("0.0.0.0", [&tree, printers](const SnmpMessage& r) {
                std::vector<test::Reply> replies;
                const test::Bytes answer = test::AnswerFromTree(tree, r)[0].Datagram;
                for (int i = 10; i < 10 + printers; ++i) {
                    replies.emplace_back(answer, "10.213.0." + std::to_string(i));
                }
                return replies;
            });
    });
    int found = 0;
    for (auto _ : state) {
        test::NetNamespaces::RunIn(ns.client(), [&] {
            PrinterMibClient client;
            client.TimeoutSec = 1;
            std::vector<PrinterAnswer> answers;
            found = client.FindPrintersByBroadcast(answers);
        });
        if (found != printers) state.SkipWithError("not every printer was found");
    }
    state.counters["printers"] = found;
    state.counters["timeout_s"] = 1;
}
BENCHMARK(BM_BroadcastDiscovery)
    ->Arg(40)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The address list of a search where nothing answers: 252 addresses of the client's network
// that nobody holds, one worker each, all at once. The goal is the workers' time-out (3 s) plus
// little, whatever the number of addresses.
void BM_AddressPhaseSilent(benchmark::State& state) {
    if (!test::NetNamespaces::Unavailable().empty()) {
        state.SkipWithError(test::NetNamespaces::Unavailable().c_str());
        return;
    }
    test::NetNamespaces ns;
    if (!ns.ok()) {
        state.SkipWithError("namespaces could not be set up");
        return;
    }
    AddressRange range{};
    const uint8_t start[4] = {10, 213, 0, 3}, end[4] = {10, 213, 0, 254};
    std::copy(start, start + 4, range.StartAddress);
    std::copy(end, end + 4, range.EndAddress);
    range.UseEndAddress = 1;
    std::vector<ModelProfile> models(1);
    models[0].MachineName = "RV230";
    SearchRequest request;
    request.UseIpOption = 1;
    request.AddressNum = 1;
    request.Addresses = std::span(&range, 1);
    request.Models = models;
    const std::atomic<int32_t> abort{0};
    std::size_t workers = 0, found = 0;
    double startMs = 0;
    for (auto _ : state) {
        test::NetNamespaces::RunIn(ns.client(), [&] {
            std::vector<DeviceInfo> list;
            const auto begin = std::chrono::steady_clock::now();
            AddressWorkers started = StartAddressPhase(request, list, abort);
            startMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                    .count();
            workers = started.Entries.at(0).size();
            CollectAddressPhase(started, list);
            found = list.size();
        });
        if (workers != 252 || found != 0) state.SkipWithError("unexpected search result");
    }
    state.counters["addresses"] = static_cast<double>(workers);
    state.counters["start_ms"] = startMs;  // starting every worker, of the last iteration
}
BENCHMARK(BM_AddressPhaseSilent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_EncodeDiscoveryRequest(benchmark::State& state) {
    SnmpPduArray request = SnmpAllocPdus(1, 2);
    request[0].PduType = kSnmpGetNextRequest;
    request[0].Community = "public";
    request[0].VarBinds[0].Oid = "1.3.6.1.2.1.25.3.2.1.3";
    request[0].VarBinds[1].Oid = "1.3.6.1.2.1.43";
    uint8_t buffer[kSnmpBufferSize];
    std::size_t length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeSnmpMessage(request[0], 41, buffer, length));
    }
}
BENCHMARK(BM_EncodeDiscoveryRequest);

void BM_DecodeAndConvertAnswer(benchmark::State& state) {
    const test::Bytes datagram = test::Response(
        test::Cat({test::Binding(test::OidContent(test::Oid("1.3.6.1.2.1.25.3.2.1.3.1")),
                                 test::TextValue("Quorvane RV230 Office")),
                   test::Binding(test::OidContent(test::Oid("1.3.6.1.2.1.43.5.1.1.1.1")),
                                 test::IntegerValue(1))}));
    SnmpPduArray response = SnmpAllocPdus(1, 2);
    for (auto _ : state) {
        SnmpMessage message;
        benchmark::DoNotOptimize(DecodeSnmpMessage(datagram, message));
        benchmark::DoNotOptimize(ConvertSnmpResponse(message, 0, response[0]));
    }
}
BENCHMARK(BM_DecodeAndConvertAnswer);

}  // namespace

BENCHMARK_MAIN();
