// Throughput of posted messages between threads, and how late timers tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/looper/Event.h"
#include "platform/looper/Looper.h"
#include "platform/looper/Thread.h"
#include "platform/looper/WindowRegistry.h"

namespace pdv {
namespace {

using Clock = std::chrono::steady_clock;
constexpr MessageId kCount = WM_USER + 1;

// A thread with one window that counts messages and says when a batch is complete.
class Sink : public Thread, public Receiver {
  public:
    void HandleMessage(Message& message) override {
        if (++received_ == target_) batchDone.Set();
        benchmark::DoNotOptimize(message.wparam);
    }
    void Expect(std::size_t n) {
        received_ = 0;
        target_ = n;
    }

    Event ready, batchDone;
    Hwnd hwnd = 0;

  private:
    bool InitInstance() override {
        window_ = std::make_unique<WindowHandle>(*this);
        hwnd = window_->get();
        ready.Set();
        return true;
    }
    int ExitInstance() override {
        window_.reset();
        return 0;
    }
    // Set by the benchmark thread only while the sink is idle between batches; the event that
    // ends a batch orders the accesses.
    std::size_t received_ = 0;
    std::size_t target_ = 0;
    std::unique_ptr<WindowHandle> window_;
};

// Messages posted from `posters` threads to a window on another thread, and dispatched there.
void CrossThreadPostAndDispatch(benchmark::State& state) {
    const int posters = static_cast<int>(state.range(0));
    constexpr std::size_t kBatch = 100'000;
    Sink sink;
    sink.Start();
    sink.ready.Wait();
    // The sink is idle until the first post, so setting its target here is safe.
    for (auto _ : state) {
        sink.Expect(kBatch);
        std::vector<std::thread> threads;
        for (int p = 0; p < posters; ++p) {
            threads.emplace_back([&, p] {
                const std::size_t share = kBatch / posters + (p < int(kBatch % posters) ? 1 : 0);
                for (std::size_t i = 0; i < share; ++i) Looper::Post(sink.hwnd, kCount, i);
            });
        }
        for (auto& t : threads) t.join();
        sink.batchDone.Wait();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
    sink.PostQuit(0);
    WaitFor(sink);
}
BENCHMARK(CrossThreadPostAndDispatch)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on one thread: the cost of the queue and dispatch without wake-ups.
void SameThreadPostAndDispatch(benchmark::State& state) {
    constexpr std::size_t kBatch = 100'000;
    struct Counter : Receiver {
        void HandleMessage(Message&) override { ++received; }
        std::size_t received = 0;
    } counter;
    Looper looper;
    WindowHandle window(counter);
    for (auto _ : state) {
        counter.received = 0;
        for (std::size_t i = 0; i < kBatch; ++i) Looper::Post(window.get(), kCount, i);
        looper.RunUntil([&] { return counter.received == kBatch; });
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
}
BENCHMARK(SameThreadPostAndDispatch)->Unit(benchmark::kMillisecond);

// Lateness of each tick against its ideal time (set time + n intervals), on an idle loop.
void TimerLateness(benchmark::State& state) {
    const auto interval = std::chrono::milliseconds(state.range(0));
    const int ticks = static_cast<int>(state.range(1));
    std::vector<double> lateUs;
    for (auto _ : state) {
        struct Ticker : Receiver {
            void HandleMessage(Message&) override { at.push_back(Clock::now()); }
            std::vector<Clock::time_point> at;
        } ticker;
        Looper looper;
        WindowHandle window(ticker);
        const auto set = Clock::now();
        looper.SetTimer(window.get(), 1, interval);
        looper.RunUntil([&] { return ticker.at.size() == static_cast<std::size_t>(ticks); });
        for (int n = 0; n < ticks; ++n) {
            const auto ideal = set + (n + 1) * interval;
            lateUs.push_back(
                std::chrono::duration<double, std::micro>(ticker.at[n] - ideal).count());
        }
    }
    std::sort(lateUs.begin(), lateUs.end());
    state.counters["median_late_us"] = lateUs[lateUs.size() / 2];
    state.counters["worst_late_us"] = lateUs.back();
}
BENCHMARK(TimerLateness)
    ->Args({10, 100})
    ->Args({50, 20})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pdv

BENCHMARK_MAIN();
