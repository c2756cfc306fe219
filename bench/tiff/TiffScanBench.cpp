// Opens and scans one file per child process, as a print run does, and prints the child's peak
// memory (ru_maxrss) and CPU and wall time. A child that only starts gives the floor that every
// figure includes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "delivery/CSendFile.h"
#include "support/ChildUsage.h"
#include "support/CraftedTiff.h"

namespace {

// One row of the bench. An empty path makes the child return at once, so that row measures only
// the cost of starting a child.
struct Case {
    const char* name;
    std::string path;
};

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void Run(const Case& c, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        // The lambda runs in the forked child, and its return value becomes the child's exit code.
        // The row is printed whatever that code is.
        const pdv::bench::ChildUsage usage = pdv::bench::MeasureInChild([&] {
            if (c.path.empty()) return 0;
            pdv::CSendFile file;
            if (!file.Open(c.path.c_str(), 0)) return 1;
            const uint32_t pages =
                file.Counts().g4Pages + file.Counts().jpegPages + file.Counts().otherPages;
            // An exit status carries only 8 bits, so the page count is capped at 255.
            return pages > 0xFF ? 0xFF : static_cast<int>(pages);
        });
        // The file size is read in the parent after the child has ended. The floor row has no file
        // and shows 0.
        const double kib =
            c.path.empty() ? 0 : static_cast<double>(std::filesystem::file_size(c.path)) / 1024;
        std::printf("%-26s %8.0f KiB  peak %7.1f MiB  cpu %8.1f ms  wall %8.1f ms\n", c.name, kib,
                    usage.peakMiB, usage.cpuMs, usage.wallMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Without an argument there are 3 rounds. A non-numeric argument gives 0 from atoi, so no
    // rounds run.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    // mkdtemp rewrites the XXXXXX in place, so the name must be a writable array.
    char folder[] = "/tmp/pdv-tiff-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string dir = folder;
    Write(dir + "/300.tif", pdv::test::SharedStripsTiff(300, 89'000));
    Write(dir + "/10000.tif", pdv::test::SharedStripsTiff(10'000, 50'000));
    Write(dir + "/10000-wide.tif", pdv::test::SharedStripsTiff(10'000, 130'000));
    const Case cases[] = {
        {"floor (no file)", ""},
        {"sample-mixed.tif", PDV_SOURCE_DIR "/samples/sample-mixed.tif"},
        {"300 pages", dir + "/300.tif"},
        {"10 000 pages", dir + "/10000.tif"},
        {"10 000 pages, wide arrays", dir + "/10000-wide.tif"},
    };
    for (const Case& c : cases) Run(c, rounds);
    // Only the three generated files are removed. That leaves the folder empty for rmdir, and the
    // sample file stays.
    for (const char* name : {"/300.tif", "/10000.tif", "/10000-wide.tif"})
        std::remove((dir + name).c_str());
    rmdir(folder);
    return 0;
}
