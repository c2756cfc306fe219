// Start-up on the sample installation, up to the point where the run would go on to the main
// window or the print run: setup and language files, lock, profile, model files, identity, the
// command line.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/IniFile.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "program/CPrintApp.h"

namespace {

void StartUpToTheWayOn(benchmark::State& state) {
    const std::string home =
        (std::filesystem::temp_directory_path() / ("pdv-bench-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(home);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("PDV_KEYRING", "off", 1);
    pdv::SetInstallFolder(std::string(PDV_SOURCE_DIR) + "/dist");
    pdv::InstallBackend(std::make_unique<pdv::HeadlessBackend>());
    const std::string samples = std::string(PDV_SOURCE_DIR) + "/samples/";
    const std::vector<std::string> files = {samples + "sample.pdf", samples + "sample-g4-le.tif",
                                            samples + "sample.jpg"};
    for (auto _ : state) {
        pdv::CPrintApp app;
        app.StopAfterStartUp();
        app.InitInstance(files);
        if (app.ExitCode() != 0) state.SkipWithError("start-up failed");
        benchmark::DoNotOptimize(app.Files.Count);
    }
    std::filesystem::remove_all(home);
}
BENCHMARK(StartUpToTheWayOn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
