// Reading and saving the user's settings file, and reading an installation's INI file, at sizes
// far beyond a real profile: the time must grow with the size, not with its square.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/store/IniDocument.h"
#include "platform/store/IniReader.h"
#include "platform/store/SettingsDocument.h"
#include "platform/store/SettingsStore.h"

namespace {

// A folder of its own for the files of one benchmark, removed at the end.
class Folder {
  public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pdv-bench-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string file = path_ + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

  private:
    std::string path_;
};

// values settings in sections of 100, as a profile with very many printers would hold them.
std::string SettingsText(int64_t values) {
    std::string text = "# many values\n";
    for (int64_t i = 0; i < values; ++i) {
        if (i % 100 == 0) text += "\n[PDV\\Printer" + std::to_string(i / 100) + "]\n";
        text +=
            "Value" + std::to_string(i % 100) + "=text:value number " + std::to_string(i) + "\n";
    }
    return text;
}

std::string IniText(int64_t keys) {
    std::string text = "; many keys\n";
    for (int64_t i = 0; i < keys; ++i) {
        if (i % 100 == 0) text += "\n[Section" + std::to_string(i / 100) + "]\n";
        text += "Key" + std::to_string(i % 100) + " = value number " + std::to_string(i) + "\n";
    }
    return text;
}

// Opening the store: reading and parsing the whole file, then one look-up of every value.
void LoadSettingsFile(benchmark::State& state) {
    Folder folder;
    const std::string file = folder.Write("PDV.conf", SettingsText(state.range(0)));
    for (auto _ : state) {
        pdv::SettingsStore store(file);
        int64_t found = 0;
        for (int64_t i = 0; i < state.range(0); ++i)
            found += store
                         .GetText("PDV\\Printer" + std::to_string(i / 100),
                                  "Value" + std::to_string(i % 100))
                         .has_value();
        if (found != state.range(0)) state.SkipWithError("values missing");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LoadSettingsFile)->Arg(20000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The parse alone, from text in memory.
void ParseSettingsText(benchmark::State& state) {
    const std::string text = SettingsText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(pdv::SettingsDocument(text).Modified());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ParseSettingsText)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond);

// One save into the large file: merge with what is on disk, write, flush, rename.
void SaveOneValue(benchmark::State& state) {
    Folder folder;
    const std::string file = folder.Write("PDV.conf", SettingsText(state.range(0)));
    pdv::SettingsStore store(file);
    uint32_t n = 0;
    for (auto _ : state) {
        store.SetNumber("PDV", "Copies", ++n);
        if (!store.Commit()) state.SkipWithError("save failed");
    }
}
BENCHMARK(SaveOneValue)->Arg(100000)->Unit(benchmark::kMillisecond);

// The installation's INI reader on a file of as many keys, parsed from its text.
void ParseIniFile(benchmark::State& state) {
    const std::string text = IniText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(pdv::IniDocument(text).MemoryUsed());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ParseIniFile)->Arg(20000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same file read key by key through the cached reader, as the model loader reads.
void ReadEveryIniKey(benchmark::State& state) {
    Folder folder;
    const std::string file = folder.Write("a.ini", IniText(state.range(0)));
    for (auto _ : state) {
        int64_t found = 0;
        for (int64_t i = 0; i < state.range(0); ++i)
            found += !pdv::IniReadString(file, "Section" + std::to_string(i / 100),
                                         "Key" + std::to_string(i % 100), 256)
                          .empty();
        if (found != state.range(0)) state.SkipWithError("keys missing");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReadEveryIniKey)->Arg(100000)->Unit(benchmark::kMillisecond);

// A 100 MB settings file: about 2.6 million values.
void LoadHundredMegabytes(benchmark::State& state) {
    Folder folder;
    const std::string file = folder.Write("PDV.conf", SettingsText(2'600'000));
    for (auto _ : state) {
        pdv::SettingsStore store(file);
        benchmark::DoNotOptimize(store.GetText("PDV\\Printer0", "Value0"));
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}
BENCHMARK(LoadHundredMegabytes)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
