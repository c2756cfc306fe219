#include "platform/sys/ReadOnlyFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/Watchdog.h"

namespace pdv {
namespace {

using test::TempDir;

std::string ReadAt(const ReadOnlyFile& file, uint64_t offset, std::size_t length) {
    std::string out(length, '\0');
    const std::size_t got =
        file.ReadAt(offset, {reinterpret_cast<uint8_t*>(out.data()), out.size()});
    out.resize(got);
    return out;
}

// The open flags of every descriptor of this process onto path (from /proc), so that a test
// sees what the system holds, not what the class says of itself.
std::vector<long> DescriptorFlagsOnto(const std::string& path) {
    std::vector<long> flags;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) != path) continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key;
        while (info >> key) {
            if (key != "flags:") continue;
            std::string octal;
            info >> octal;
            flags.push_back(std::stol(octal, nullptr, 8));
        }
    }
    return flags;
}

TEST(ReadOnlyFile, ReadsByPositionWithoutASharedOffset) {
    TempDir dir;
    const std::string content = "0123456789abcdefghij";
    const std::string path = dir.Write("doc.bin", content);
    const ReadOnlyFile file = ReadOnlyFile::Open(path);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), content.size());
    const struct {
        uint64_t offset;
        std::size_t length;
        const char* expected;
    } cases[] = {
        {0, 4, "0123"},   {10, 6, "abcdef"},
        {2, 3, "234"},     // back again: no read moved anything for the next
        {16, 10, "ghij"},  // short at the end
        {20, 5, ""},      {1000, 5, ""},
        {0, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadAt(file, c.offset, c.length), c.expected)
            << "at " << c.offset << " for " << c.length;
    }
    // A second reader of the same document sees the same bytes, whatever the first read.
    const ReadOnlyFile other = file.Duplicate();
    ASSERT_TRUE(other.IsOpen());
    EXPECT_EQ(ReadAt(file, 5, 5), "56789");
    EXPECT_EQ(ReadAt(other, 0, 5), "01234");
    EXPECT_EQ(ReadAt(file, 10, 2), "ab");
}

TEST(ReadOnlyFile, OnlyARegularFileHasASize) {
    const test::Watchdog watchdog;  // an open that waits for a pipe's writer would hang here
    TempDir dir;
    const std::string empty = dir.Write("empty.bin", "");
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        const char* title;
        std::string path;
        bool opens;
        std::optional<uint64_t> size;
    } cases[] = {
        {"a regular file", dir.Write("doc.bin", "12345"), true, 5},
        {"an empty file", empty, true, 0},
        {"a folder", dir.path(), true, std::nullopt},
        {"a named pipe without a writer", pipe, true, std::nullopt},
        {"a device", "/dev/null", true, std::nullopt},
        {"no file", dir / "missing", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ReadOnlyFile file = ReadOnlyFile::Open(c.path);
        EXPECT_EQ(file.IsOpen(), c.opens);
        EXPECT_EQ(file.Size(), c.size);
        file.Close();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Size(), std::nullopt);
    }
    // The size is the file's as it is now.
    const ReadOnlyFile grows = ReadOnlyFile::Open(empty);
    std::ofstream(empty, std::ios::binary | std::ios::app) << "more";
    EXPECT_EQ(grows.Size(), 4u);
}

// The descriptor is read-only, is not passed to a program started meanwhile, and goes with the
// object that holds it: closed, moved out or destroyed.
TEST(ReadOnlyFile, HoldsOneReadOnlyDescriptorClosedOnExec) {
    TempDir dir;
    const std::string path = dir.Write("doc.bin", "data");
    {
        ReadOnlyFile file = ReadOnlyFile::Open(path);
        ASSERT_TRUE(file.IsOpen());
        ReadOnlyFile copy = file.Duplicate();
        const std::vector<long> flags = DescriptorFlagsOnto(path);
        ASSERT_EQ(flags.size(), 2u);
        for (long f : flags) {
            EXPECT_EQ(f & O_ACCMODE, O_RDONLY);
            EXPECT_NE(f & O_CLOEXEC, 0) << "a started program would inherit the document";
        }
        copy.Close();
        EXPECT_EQ(DescriptorFlagsOnto(path).size(), 1u);

        ReadOnlyFile moved = std::move(file);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(ReadAt(moved, 0, 4), "data");
        EXPECT_EQ(DescriptorFlagsOnto(path).size(), 1u);
    }
    EXPECT_TRUE(DescriptorFlagsOnto(path).empty()) << "the descriptor outlived its file";
}

TEST(ReadOnlyFile, FollowsALinkOnlyWhenAllowed) {
    TempDir dir;
    const std::string target = dir.Write("doc.bin", "data");
    const std::string link = dir / "link.bin";
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(ReadOnlyFile::Open(link).Size(), 4u);
    EXPECT_FALSE(ReadOnlyFile::Open(link, ReadOnlyFile::Links::kRefuse).IsOpen());
    EXPECT_TRUE(ReadOnlyFile::Open(target, ReadOnlyFile::Links::kRefuse).IsOpen());
}

}  // namespace
}  // namespace pdv
