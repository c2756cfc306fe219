// Crafted TIFF files whose pages all name the same large strip arrays: the scan stays within
// its budget of bytes read and memory, frees what it drops, and the file goes whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "delivery/ByteSource.h"
#include "delivery/tiff/TiffScanner.h"
#include "support/CraftedTiff.h"

namespace pdv {
namespace {

// Counts every byte the scan reads.
class CountingSource final : public ByteSource {
  public:
    explicit CountingSource(const std::vector<uint8_t>& bytes) : inner_(bytes) {}
    uint64_t Size() const override { return inner_.Size(); }
    size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
        const size_t n = inner_.ReadAt(offset, out);
        read_ += n;
        return n;
    }
    uint64_t BytesRead() const { return read_; }

  private:
    MemorySource inner_;
    mutable uint64_t read_ = 0;
};

uint64_t HeldBytes(const TiffScanner& scanner) {
    uint64_t held = scanner.Pages().capacity() * sizeof(TiffPage);
    for (const TiffPage& page : scanner.Pages())
        held += page.segments.capacity() * sizeof(PageSegment) +
                page.entries.capacity() * sizeof(TiffEntry);
    return held;
}

struct CraftedCase {
    uint32_t pages;
    uint32_t strips;
    bool bigEndian;
};

TEST(TiffScanBudget, SharedStripArraysAreReadWithinTheBudgetAndDroppedPlansFreed) {
    const CraftedCase cases[] = {
        {300, 89'000, false},  // about 712 KB
        {300, 89'000, true},
        {2'000, 40'000, false},
        {2, 100'000, false},  // a few pages whose arrays stay within the budget: still split
    };
    for (const CraftedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages of " << c.strips << " strips"
                                        << (c.bigEndian ? ", MM" : ", II"));
        const std::vector<uint8_t> bytes = test::SharedStripsTiff(c.pages, c.strips, c.bigEndian);
        const CountingSource source(bytes);
        TiffScanner scanner;
        scanner.Scan(source);
        ASSERT_EQ(scanner.Pages().size(), c.pages);
        EXPECT_EQ(scanner.Counts().g4Pages, c.pages);
        // Directories are read a window each; everything else within the allowance.
        EXPECT_LE(source.BytesRead(), uint64_t{TiffScanner::kWindow} * c.pages + 8 +
                                          TiffScanner::ValueReadAllowance(bytes.size()));
        const uint64_t arrays = 8ull * c.strips;
        const bool withinBudget =
            arrays * c.pages <= TiffScanner::ValueReadAllowance(bytes.size()) &&
            (c.strips + 1ull) * c.pages <= TiffScanner::kMaxSegments;
        EXPECT_EQ(scanner.BudgetSpent(), !withinBudget);
        EXPECT_EQ(scanner.AllPagesDeliverable(), withinBudget);
        if (!withinBudget) {
            EXPECT_EQ(scanner.SplitTotal(), 0u);
            EXPECT_LE(HeldBytes(scanner), 2ull * c.pages * sizeof(TiffPage));
        }
    }
}

// An address-space limit means nothing under a sanitizer's shadow memory: that build leaves the
// test out rather than skipping it, since a skip there would fail the run.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PDV_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PDV_SHADOW_MEMORY 1
#endif
#endif

#ifndef PDV_SHADOW_MEMORY
// The 10 000-page file under an address-space limit in a child: a scan that held what it
// drops, or read the arrays for every page, runs out of memory or time there.
TEST(TiffScanBudget, TenThousandPagesScanWithinAFewMegabytes) {
    const std::vector<uint8_t> bytes = test::SharedStripsTiff(10'000, 50'000);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(60);  // watchdog: a scan that loops ends the child
        // What the process maps now, plus 128 MiB for the scan.
        unsigned long pagesMapped = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pagesMapped) != 1) pagesMapped = 0;
            std::fclose(statm);
        }
        const rlim_t limit = rlim_t{pagesMapped} * sysconf(_SC_PAGESIZE) + (rlim_t{128} << 20);
        const rlimit as{limit, limit};
        if (pagesMapped == 0 || setrlimit(RLIMIT_AS, &as) != 0) _exit(3);
        try {
            const MemorySource source(bytes);
            TiffScanner scanner;
            scanner.Scan(source);
            _exit(scanner.Pages().size() == 10'000 && !scanner.AllPagesDeliverable() ? 0 : 2);
        } catch (...) {
            _exit(1);  // out of memory
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status))
        << "the scan was killed (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: out of memory, 2: wrong result, 3: no limit set";
}
#endif

}  // namespace
}  // namespace pdv
