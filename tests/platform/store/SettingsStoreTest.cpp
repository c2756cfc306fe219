/*
 * Checks SettingsStore, which loads the settings file at a path when it is made, keeps Get and Set
 * of numbers, texts and binaries in memory, and writes them with Commit. Commit keeps values
 * another store committed after this one read the file. It writes through a PDV.conf.XXXXXX
 * temporary that is renamed over the file, so a failed or killed save leaves the old file whole. A
 * later save removes temporaries of killed saves. A file that exists but cannot be loaded is
 * reported through LoadProblem and ProblemError and is never replaced; fork provides the children
 * for size limits, dropped root and kills.
 */
#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "support/TempDir.h"

namespace pdv {
namespace {

using test::ReadFile;
using test::TempDir;

TEST(SettingsStore, RoundTripsEveryTypeThroughTheFile) {
    TempDir dir;
    const std::string file = dir / "Acme/PDV.conf";
    // The length 20 takes the literal's first 20 bytes, ending at ']' and leaving out its final
    // blank. It mixes a backslash, CR, LF, a tab, a control byte, '=' and brackets.
    const std::string awkward = std::string(" lead\\trail\n\r\tx\x01=[y] ", 20);
    const SettingsStore::Binary bytes = {0x00, 0xFF, 0x10, 0x00};
    {
        SettingsStore store(file);
        store.SetNumber("PDV", "Copies", 3);
        // -5 as uint32_t is 4294967291, and it must read back as that same number.
        store.SetNumber("PDV", "Negative", static_cast<uint32_t>(-5));
        store.SetText("PDV", "Paper Size", "A4");
        store.SetText("PDV\\Printer00", "Model Name", awkward);
        store.SetBinary("PDV", "EncPassword", bytes);
        // An empty binary is stored and reads back as empty, not as missing.
        store.SetBinary("PDV", "Empty", {});
        ASSERT_TRUE(store.Commit());
    }
    SettingsStore again(file);
    EXPECT_EQ(again.GetNumber("pdv", "copies"), 3u);
    EXPECT_EQ(again.GetNumber("PDV", "Negative"), static_cast<uint32_t>(-5));
    EXPECT_EQ(again.GetText("PDV", "PAPER SIZE"), "A4");
    EXPECT_EQ(again.GetText("PDV\\printer00", "Model Name"), awkward);
    EXPECT_EQ(again.GetBinary("PDV", "EncPassword"), bytes);
    EXPECT_EQ(again.GetBinary("PDV", "Empty"), SettingsStore::Binary{});
    // Another type or another key reads as missing.
    EXPECT_EQ(again.GetText("PDV", "Copies"), std::nullopt);
    EXPECT_EQ(again.GetNumber("PDV\\Printer00", "Copies"), std::nullopt);

    // The missing Acme folder is made with mode 0700, and the file gets mode 0600.
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((dir / "Acme").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SettingsStore, ReadsTheDocumentedFormatAsAnAdministratorWritesIt) {
    TempDir dir;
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
    // Blanks around '=' and after the type, a CR LF end and \x21 in a text all parse. A number
    // with trailing letters and an unknown type read as missing.
    SettingsStore store(file);
    EXPECT_EQ(store.GetNumber("PDV", "PrinterNum"), 1u);
    EXPECT_EQ(store.GetText("PDV", "ShowDialog"), "FALSE");
    EXPECT_EQ(store.GetNumber("PDV", "Broken"), std::nullopt);
    EXPECT_EQ(store.GetText("PDV", "Unknown"), std::nullopt);
    EXPECT_EQ(store.GetBinary("PDV", "Bin"), (SettingsStore::Binary{0x0a, 0x0b}));
    EXPECT_EQ(store.GetText("PDV\\Printer00", "Model Name"), "Acme LX500");
    EXPECT_EQ(store.GetText("PDV\\Printer00", "Location"), "  2nd floor!");
}

// Both stores read the file before either commits. The second Commit must keep Copies=2 from the
// first rather than write back the state it read, in which Copies was absent.
TEST(SettingsStore, CommitKeepsWhatOthersWroteSinceWeRead) {
    TempDir dir;
    const std::string file = dir / "PDV.conf";
    SettingsStore first(file);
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
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        // The soft and hard limits are 64 bytes, so a file with a 4096-byte value cannot be
        // written.
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        SettingsStore store(file);
        store.SetText("PDV", "Paper Size", std::string(4096, 'x'));
        const bool committed = store.Commit();
        const bool stillVisible = store.GetText("PDV", "Paper Size")->size() == 4096;
        // The exit status carries the result: 0 only if Commit failed and GetText still gives the
        // 4096-byte value.
        _exit(!committed && stillVisible ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The old file must be unchanged, and no temporary may remain beside it.
    EXPECT_EQ(ReadFile(file), before);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "PDV.conf") << "temporary file left behind";
}

// A file that exists but cannot be read is someone's settings all the same: the store says why,
// holds no values, and never replaces it, however often it is asked to save.
TEST(SettingsStore, LeavesAFileItCannotReadAsItIs) {
    using Problem = SettingsStore::Problem;
    struct Case {
        const char* title;
        std::function<std::string(const TempDir&)> make;  // gives the settings file's path
        Problem problem;
        int error;
    };
    const std::string settings = "[PDV]\nPrinterNum=number:2\n";
    // Each case names the Problem and errno it must cause. A folder gives Folder with EISDIR, a
    // named pipe gives NotAFile, and bytes with NULs or a UTF-16 byte-order mark give NotText. A
    // failing read gives ReadError with EIO; the other cases report 0.
    const Case cases[] = {
        {"a folder",
         [](const TempDir& d) {
             std::filesystem::create_directories(d / "PDV.conf/inside");
             return d / "PDV.conf";
         },
         Problem::Folder, EISDIR},
        {"a pipe",
         [](const TempDir& d) {
             mkfifo((d / "PDV.conf").c_str(), 0600);
             return d / "PDV.conf";
         },
         Problem::NotAFile, 0},
        {"binary data",
         [](const TempDir& d) {
             // The separate "\x7f" literal ends that hex escape before the E. The length 16 keeps
             // the NUL bytes that would otherwise end the string.
             return d.Write("PDV.conf", std::string("\x7f"
                                                    "ELF\x02\x01\x01\0\0\0[PDV]\n",
                                                    16));
         },
         Problem::NotText, 0},
        {"UTF-16 with its byte-order mark",
         [&](const TempDir& d) {
             std::string utf16 = "\xFF\xFE";
             // Each character is followed by a zero byte, the little-endian UTF-16 form of these
             // ASCII characters. The big-endian case below puts the zero byte first.
             for (char c : settings) utf16 += std::string{c, '\0'};
             return d.Write("PDV.conf", utf16);
         },
         Problem::NotText, 0},
        {"UTF-16 big-endian",
         [&](const TempDir& d) {
             std::string utf16 = "\xFE\xFF";
             for (char c : settings) utf16 += std::string{'\0', c};
             return d.Write("PDV.conf", utf16);
         },
         Problem::NotText, 0},
        // Reading this file at its start fails with an input/output error.
        {"an input/output error", [](const TempDir&) { return std::string("/proc/self/mem"); },
         Problem::ReadError, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TempDir dir;
        const std::string file = c.make(dir);
        struct stat before {};
        ASSERT_EQ(stat(file.c_str(), &before), 0);
        // Only a regular file inside the temporary folder has its bytes compared, so
        // /proc/self/mem is never read by ReadFile.
        const bool ours = S_ISREG(before.st_mode) && file.starts_with(dir.path());
        const std::string bytes = ours ? ReadFile(file) : "";

        SettingsStore store(file);
        EXPECT_EQ(store.LoadProblem(), c.problem);
        EXPECT_EQ(store.ProblemError(), c.error);
        // Reload fails just as loading did, and no value of the file becomes visible.
        EXPECT_FALSE(store.Reload());
        EXPECT_EQ(store.GetNumber("PDV", "PrinterNum"), std::nullopt);
        // Set still works in memory and the value reads back, yet every Commit refuses to write.
        ASSERT_TRUE(store.SetNumber("PDV", "PrinterNum", 0));
        EXPECT_EQ(store.GetNumber("PDV", "PrinterNum"), 0u);  // visible, but never written
        EXPECT_FALSE(store.Commit());
        EXPECT_FALSE(store.Commit());

        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        // The same inode and mode show the file was neither renamed over nor changed in place. A
        // new entry in the folder would mean a save had started.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (ours) {
            EXPECT_EQ(ReadFile(file), bytes);
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename(), "PDV.conf") << "a save was attempted";
    }
}

// Permission denied, also when the suite runs as root (which reads any file): then a child
// that has given up root tries it.
TEST(SettingsStore, LeavesAFileItMayNotReadAsItIs) {
    TempDir dir;
    const std::string file = dir.Write("PDV.conf", "[PDV]\nPrinterNum=number:2\n");
    // Mode 0 denies reading to every user but root.
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As root, the child first lets other users into the folder, then drops the group before
        // the user, since after setuid it could no longer change the group. Exit status 2 reports
        // that this failed.
        if (geteuid() == 0 &&
            (chmod(dir.path().c_str(), 0755) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        SettingsStore store(file);
        store.SetNumber("PDV", "PrinterNum", 0);
        const bool refused = store.LoadProblem() == SettingsStore::Problem::NoAccess &&
                             store.ProblemError() == EACCES && !store.Commit();
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Mode 0600 is restored so the file can be read and shown to be unchanged.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(ReadFile(file), "[PDV]\nPrinterNum=number:2\n");
}

// Saves killed before their rename leave "PDV.conf.XXXXXX" temporaries; the next save removes
// those, and nothing else: not other names, not another user's or a folder, and not the
// temporary of a save that is still running (it holds a lock on it).
TEST(SettingsStore, TheNextSaveRemovesTheTemporariesOfKilledSaves) {
    // The three leftovers have exactly six letters or digits after "PDV.conf.", the form of a
    // save's temporary.
    TempDir dir;
    const std::string file = dir.Write("PDV.conf", "[PDV]\nCopies=number:1\n");
    for (const char* left : {"PDV.conf.Ab3dE9", "PDV.conf.zzzzzz", "PDV.conf.000000"})
        dir.Write(left, "[PDV]\nCopies=number:");  // cut short by the kill
    // Each kept name misses that form in one way: five or seven characters, a '-', a three-letter
    // suffix, no dot, another base name or another name altogether.
    const char* kept[] = {"PDV.conf.Ab3dE",  "PDV.conf.Ab3dE90",  "PDV.conf.Ab-dE9", "PDV.conf.bak",
                          "PDV.confXAb3dE9", "Other.conf.Ab3dE9", "PDV.conf.tmp",    "notes.txt"};
    for (const char* name : kept) dir.Write(name, "mine");
    // This folder's suffix also has six letters, but it stays because it is no file.
    std::filesystem::create_directory(dir / "PDV.conf.folder");
    const std::string running = dir.Write("PDV.conf.Run123", "a save in progress");
    // An exclusive flock marks the running save's temporary as in use. The lock holds until the
    // descriptor is closed after Commit.
    const int held = open(running.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    SettingsStore store(file);
    store.SetNumber("PDV", "Copies", 2);
    ASSERT_TRUE(store.Commit());
    close(held);

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename());
    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert({"PDV.conf", "PDV.conf.folder", "PDV.conf.Run123"});
    // Only the three leftovers are gone.
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ReadFile(file), "[PDV]\nCopies=number:2\n");
}

TEST(SettingsStore, RefusedNamesLeaveNothingToSave) {
    TempDir dir;
    const std::string file = dir.Write("PDV.conf", "[PDV]\nCopies=number:1\n");
    // Each Set with a refused name or key path returns false and stores nothing, so Commit
    // succeeds and the file keeps its bytes.
    SettingsStore store(file);
    EXPECT_FALSE(store.SetNumber("PDV", "a=b", 1));
    EXPECT_FALSE(store.SetText("PDV\n[x]", "a", "b"));
    EXPECT_FALSE(store.SetBinary("PDV", "a\rb", {1}));
    EXPECT_EQ(store.GetNumber("PDV", "a=b"), std::nullopt);
    ASSERT_TRUE(store.Commit());
    EXPECT_EQ(ReadFile(file), "[PDV]\nCopies=number:1\n");
}

// A writer killed at random moments while it saves, again and again: every time, the file holds
// exactly one whole version, and the next save removes the temporary a killed save left.
TEST(SettingsStore, SurvivesAWriterKilledInTheMiddleOfASave) {
    TempDir dir;
    const std::string file = dir / "PDV.conf";
    // 200000 bytes of payload make each save long enough for kills to land during the write.
    constexpr size_t kPayload = 200000;
    // What a whole save of version n is, written out here rather than asked of the store.
    auto version = [](int n) {
        return "# Prindova settings. Format: [key path], then name=number:N, name=text:T or\n"
               "# name=binary:HEX. Written by the program; see its README.\n"
               "\n"
               "[PDV]\n"
               "Payload=text:" +
               std::string(kPayload, static_cast<char>('a' + n)) +
               "\nVersion=number:" + std::to_string(n) + "\n";
    };
    // A fixed seed gives the same kill delays on every run.
    std::mt19937 random(7);
    constexpr int kRounds = 12;
    int checked = 0;
    for (int round = 0; round < kRounds; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            // The child saves versions 0 to 25 in turn and never stops by itself. Each pass opens
            // a new store, so every Commit starts from the file the previous one left.
            for (int n = 0;; n = (n + 1) % 26) {
                SettingsStore store(file);
                store.SetText("PDV", "Payload", std::string(kPayload, static_cast<char>('a' + n)));
                store.SetNumber("PDV", "Version", static_cast<uint32_t>(n));
                // The parent kills only after one whole save, so every round has a file to check.
                if (store.Commit() && ready[1] >= 0) {
                    (void)!write(ready[1], "s", 1);
                    close(ready[1]);
                    // Setting the descriptor to -1 means the byte goes to the parent only once,
                    // after the first Commit that succeeds.
                    ready[1] = -1;
                }
            }
        }
        close(ready[1]);
        pollfd saved{ready[0], POLLIN, 0};
        // poll waits up to 20000 ms for that byte, and fails the round if the child never finishes
        // a save.
        const bool firstSave = poll(&saved, 1, 20000) == 1;  // the watchdog of this round
        close(ready[0]);
        // The kill comes 0 to 29999 microseconds after the first save, so it hits saves at
        // different points.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ASSERT_TRUE(firstSave) << "round " << round << ": no save finished within 20 s";
        const std::string text = ReadFile(file);
        SettingsStore store(file);
        const auto n = store.GetNumber("PDV", "Version");
        ASSERT_TRUE(n.has_value()) << "round " << round;
        ASSERT_LT(*n, 26u);
        // The file must equal one whole version, never a mix of two versions or one cut short.
        EXPECT_EQ(text, version(static_cast<int>(*n))) << "round " << round;
        ++checked;
    }
    EXPECT_EQ(checked, kRounds);

    // Whatever temporaries the kills left, one more save takes them all away.
    SettingsStore store(file);
    // One more save must remove every temporary the 12 kills left.
    store.SetNumber("PDV", "Version", 99);
    ASSERT_TRUE(store.Commit());
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "PDV.conf") << "temporary file left behind";
}

}  // namespace
}  // namespace pdv
