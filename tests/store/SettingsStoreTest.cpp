/*
 * Tests SettingsStore against real files in a temporary folder. Values survive a save and a fresh
 * load, and a hand-written file in the text format reads back. A commit merges with what another
 * store saved after this one loaded. A failed write leaves the old file, and a save cut short by
 * SIGKILL never leaves a partial one. The last two tests run the store in a forked child, so the
 * resource limit or the kill hits only that child.
 */
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "support/TempDir.h"

namespace pdv {
namespace {

using test::ReadFile;
using test::TempDir;

TEST(SettingsStore, RoundTripsEveryTypeThroughTheFile) {
    TempDir dir;
    const std::string file = dir / "Acme/PDV.conf";
    // The value holds a leading space, a backslash, line breaks, a tab, a control byte, an equals
    // sign and brackets, which the file format must all escape to read back unchanged.
    const std::string awkward = std::string(" lead\\trail\n\r\tx\x01=[y] ", 20);
    const SettingsStore::Binary bytes = {0x00, 0xFF, 0x10, 0x00};
    {
        SettingsStore store(file);
        store.SetNumber("PDV", "Copies", 3);
        // Minus five wraps to 4294967291 in 32 bits, so the round trip checks that the top of the
        // unsigned range is kept.
        store.SetNumber("PDV", "Negative", static_cast<uint32_t>(-5));
        store.SetText("PDV", "Paper Size", "A4");
        store.SetText("PDV\\Printer00", "Model Name", awkward);
        store.SetBinary("PDV", "EncPassword", bytes);
        store.SetBinary("PDV", "Empty", {});
        ASSERT_TRUE(store.Commit());
    }
    SettingsStore again(file);
    // Section and key names match without regard to case, so "pdv" and "copies" find what was
    // stored under "PDV" and "Copies".
    EXPECT_EQ(again.GetNumber("pdv", "copies"), 3u);
    EXPECT_EQ(again.GetNumber("PDV", "Negative"), static_cast<uint32_t>(-5));
    EXPECT_EQ(again.GetText("PDV", "PAPER SIZE"), "A4");
    EXPECT_EQ(again.GetText("PDV\\printer00", "Model Name"), awkward);
    EXPECT_EQ(again.GetBinary("PDV", "EncPassword"), bytes);
    EXPECT_EQ(again.GetBinary("PDV", "Empty"), SettingsStore::Binary{});
    // Another type or another key reads as missing.
    EXPECT_EQ(again.GetText("PDV", "Copies"), std::nullopt);
    EXPECT_EQ(again.GetNumber("PDV\\Printer00", "Copies"), std::nullopt);

    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The file is readable by its owner only, and so is the Acme folder the store had to create
    // for it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((dir / "Acme").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SettingsStore, ReadsTheDocumentedFormatAsAnAdministratorWritesIt) {
    TempDir dir;
    // Spaces around the equals sign and after the type, a CRLF line end and a comment line are
    // accepted. A number with trailing junk and an unknown type read as missing.
    const std::string file = dir.Write("PDV.conf",
                                       "# pre-seeded\n"
                                       "[PDV]\n"
                                       "PrinterNum = number: 1\r\n"
                                       "ShowDialog=text:FALSE\n"
                                       "Broken=number:12x\n"
                                       "Unknown=float:1.5\n"
                                       "Bin=binary:0a 0B\n"
                                       "[PDV\\Printer00]\n"
                                       "Model Name=text:Acme LX500\n"
                                       "Location=text:  2nd floor\\x21\n");
    SettingsStore store(file);
    EXPECT_EQ(store.GetNumber("PDV", "PrinterNum"), 1u);
    EXPECT_EQ(store.GetText("PDV", "ShowDialog"), "FALSE");
    EXPECT_EQ(store.GetNumber("PDV", "Broken"), std::nullopt);
    EXPECT_EQ(store.GetText("PDV", "Unknown"), std::nullopt);
    EXPECT_EQ(store.GetBinary("PDV", "Bin"), (SettingsStore::Binary{0x0a, 0x0b}));
    EXPECT_EQ(store.GetText("PDV\\Printer00", "Model Name"), "Acme LX500");
    // Leading spaces of a text value are kept, and a backslash-x escape with two hex digits
    // becomes that single byte.
    EXPECT_EQ(store.GetText("PDV\\Printer00", "Location"), "  2nd floor!");
}

TEST(SettingsStore, CommitKeepsWhatOthersWroteSinceWeRead) {
    TempDir dir;
    const std::string file = dir / "PDV.conf";
    SettingsStore first(file);
    // Both stores load before either commits, so the second holds a snapshot without Copies, yet
    // its commit must keep the value the first saved.
    SettingsStore second(file);
    first.SetNumber("PDV", "Copies", 2);
    ASSERT_TRUE(first.Commit());
    second.SetText("PDV", "Paper Size", "Letter");
    ASSERT_TRUE(second.Commit());
    SettingsStore reader(file);
    EXPECT_EQ(reader.GetNumber("PDV", "Copies"), 2u);
    EXPECT_EQ(reader.GetText("PDV", "Paper Size"), "Letter");
}

TEST(SettingsStore, AFailedWriteLeavesTheOldFileAndKeepsTheChangesPending) {
    TempDir dir;
    const std::string file = dir / "PDV.conf";
    {
        SettingsStore store(file);
        store.SetText("PDV", "Paper Size", "A4");
        ASSERT_TRUE(store.Commit());
    }
    const std::string before = ReadFile(file);
    // A child with a file-size limit below the new file's size stands for a full disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the 64-byte limit fail with an error instead of
        // killing the child, so Commit can report the failure.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        SettingsStore store(file);
        store.SetText("PDV", "Paper Size", std::string(4096, 'x'));
        const bool committed = store.Commit();
        // After the failed commit the new value must still be readable in memory; the exit code
        // carries both checks, 0 meaning both held.
        const bool stillVisible = store.GetText("PDV", "Paper Size")->size() == 4096;
        _exit(!committed && stillVisible ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(file), before);
    // Only the settings file may remain: the failed save must not leave a temporary file behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "PDV.conf") << "temporary file left behind";
}

// A writer killed at random moments while it saves, again and again: every time, the file holds
// exactly one whole version.
TEST(SettingsStore, SurvivesAWriterKilledInTheMiddleOfASave) {
    TempDir dir;
    const std::string file = dir / "PDV.conf";
    auto version = [](int n) {
        SettingsStore::Entry big{"PDV", "Payload", std::string(200000, static_cast<char>('a' + n))};
        return SettingsStore::Format({big, {"PDV", "Version", static_cast<uint32_t>(n)}});
    };
    // The fixed seed makes the kill delays, 2 to 32 milliseconds, the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves without end, cycling n through 0 to 25 so that successive saves
            // differ in both payload letter and version.
            for (int n = 0;; n = (n + 1) % 26) {
                SettingsStore store(file);
                store.SetText("PDV", "Payload", std::string(200000, static_cast<char>('a' + n)));
                store.SetNumber("PDV", "Version", static_cast<uint32_t>(n));
                store.Commit();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 30000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::string text = ReadFile(file);
        if (text.empty()) continue;  // killed before its first save finished: no file yet
        SettingsStore store(file);
        const auto n = store.GetNumber("PDV", "Version");
        ASSERT_TRUE(n.has_value()) << "round " << round;
        // Whatever version the file claims, the whole file must equal that version's text, so a
        // torn or mixed write fails here.
        EXPECT_EQ(text, version(static_cast<int>(*n))) << "round " << round;
    }
}

}  // namespace
}  // namespace pdv
