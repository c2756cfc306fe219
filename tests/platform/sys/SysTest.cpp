/*
 * Tests the sys helpers: InstanceLock's one-holder rule and where its lock file goes, file-name
 * escaping, following shortcut links, the desktop folder variables, and identity lookups. The
 * SysTest fixture points XDG_RUNTIME_DIR at a fresh TempDir for each test, so lock files of
 * different tests never meet. Rival holders are lambdas run through InChild, and their int results
 * are compared with InstanceLock::Result values.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Identity.h"
#include "platform/sys/InstanceLock.h"
#include "support/InChild.h"
#include "support/TempDir.h"

namespace pdv {
namespace {

using test::InChild;
using test::TempDir;

class SysTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
    TempDir dir;
};

TEST_F(SysTest, InstanceLockAdmitsOneHolderAndDiesWithIt) {
    InstanceLock lock;
    ASSERT_EQ(lock.Acquire("PdvMutex"), InstanceLock::Result::Acquired);
    // Builds one closure per lock name, so the same check runs against "PdvMutex" and
    // "OtherMutex". The cast lets the Result come back as InChild's int.
    auto tryInChild = [](const char* name) {
        return [name] {
            InstanceLock other;
            return static_cast<int>(other.Acquire(name));
        };
    };
    EXPECT_EQ(InChild(tryInChild("PdvMutex")),
              static_cast<int>(InstanceLock::Result::HeldElsewhere));
    // Another installation's name is another lock.
    EXPECT_EQ(InChild(tryInChild("OtherMutex")), static_cast<int>(InstanceLock::Result::Acquired));
    lock.Release();
    EXPECT_EQ(InChild(tryInChild("PdvMutex")), static_cast<int>(InstanceLock::Result::Acquired));

    // A holder that dies without releasing does not block the next start.
    EXPECT_EQ(InChild([] {
                  InstanceLock held;
                  held.Acquire("PdvMutex");
                  // _exit ends the process at once without running destructors, so `held` never
                  // releases its lock. The `return 1` only gives the lambda an int type; reaching
                  // it would fail the check.
                  _exit(0);
                  return 1;
              }),
              0);
    // The same object that released the lock takes it again, which works only if the dead child's
    // hold is gone.
    EXPECT_EQ(lock.Acquire("PdvMutex"), InstanceLock::Result::Acquired);
}

TEST_F(SysTest, LockNamesCannotLeaveTheRuntimeFolder) {
    for (const std::string& name :
         std::vector<std::string>{"../../etc/evil", "a/b", ".hidden", std::string(255, '/')}) {
        const std::filesystem::path path = InstanceLock::PathFor(name);
        EXPECT_EQ(path.parent_path(), dir.path()) << name;
        EXPECT_LE(path.filename().string().size(), 255u) << name;
        InstanceLock lock;
        EXPECT_EQ(lock.Acquire(name), InstanceLock::Result::Acquired) << name;
    }
    // A literal "%2F" in a name must not give the same path as an escaped slash.
    EXPECT_NE(InstanceLock::PathFor("a/b"), InstanceLock::PathFor("a%2Fb"));
}

// Without a runtime folder of the session the lock lives in a folder of the user's own in the
// temporary folder, and only while that folder is still the user's alone.
TEST(InstanceLockWithoutRuntimeFolder, UsesAPrivateFolderOfTheUserAndChecksIt) {
    TempDir tmp;
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", tmp.path().c_str(), 1);
    // The private folder is "pdv-" plus the numeric user id, directly under TMPDIR.
    const std::filesystem::path own = tmp / ("pdv-" + std::to_string(getuid()));
    const std::filesystem::path path = InstanceLock::PathFor("PdvMutex");
    EXPECT_EQ(path.parent_path(), own);
    EXPECT_NE(path.filename().string().find(std::to_string(getuid())), std::string::npos)
        << "the lock's name does not say whose it is: " << path;
    {
        InstanceLock lock;
        EXPECT_EQ(lock.Acquire("PdvMutex"), InstanceLock::Result::Acquired);
        struct stat st {};
        ASSERT_EQ(lstat(own.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // 0700: only the owner may list, write or enter the folder.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, getuid());
    }
    // A folder anyone may write to, or a link put there in advance, is not taken.
    struct Trap {
        const char* title;
        std::function<void()> set;
    };
    // Each trap spoils the private folder before Acquire: it opens the folder to everyone
    // (perms::all is 0777), replaces it with a link to another folder, or replaces it with an
    // empty regular file.
    const Trap traps[] = {
        {"open to everyone",
         [&] { std::filesystem::permissions(own, std::filesystem::perms::all); }},
        {"a link",
         [&] {
             std::filesystem::remove_all(own);
             std::filesystem::create_directory(tmp / "elsewhere");
             std::filesystem::create_directory_symlink(tmp / "elsewhere", own);
         }},
        {"a file",
         [&] {
             std::filesystem::remove_all(own);
             tmp.Write(own.filename().string(), "");
         }},
    };
    for (const Trap& trap : traps) {
        SCOPED_TRACE(trap.title);
        // A fresh folder comes first so the permissions trap has one to change; the other traps
        // remove it again.
        std::filesystem::create_directory(own);
        trap.set();
        InstanceLock lock;
        EXPECT_EQ(lock.Acquire("PdvMutex"), InstanceLock::Result::Failed);
        const std::filesystem::path elsewhere = tmp / "elsewhere";
        // After the refused Acquire, "elsewhere" is missing or empty, so nothing was created
        // through the link.
        EXPECT_TRUE(!std::filesystem::exists(elsewhere) || std::filesystem::is_empty(elsewhere));
        std::filesystem::remove_all(own);
        std::filesystem::remove_all(elsewhere);
    }
    unsetenv("TMPDIR");
}

TEST(FileNames, EscapesEverythingThatCouldChangeAPath) {
    EXPECT_EQ(EscapeFileName("Acme Corp"), "Acme Corp");
    // Only the leading dot is escaped, as %2E, and the slash becomes %2F; the second dot stays.
    EXPECT_EQ(EscapeFileName("../x"), "%2E.%2Fx");
    // '%' itself becomes %25 and the line feed %0A, in uppercase hex.
    EXPECT_EQ(EscapeFileName("a%b\n"), "a%25b%0A");
}

TEST(Folders, ShortcutTargetFollowsLinksToTheEnd) {
    TempDir dir;
    const std::string target = dir.Write("docs/report.pdf", "%PDF");
    std::filesystem::create_symlink(target, dir / "link1");
    std::filesystem::create_symlink(dir / "link1", dir / "link2.lnk");
    std::filesystem::create_symlink(dir / "missing.pdf", dir / "dangling");
    // link2.lnk points to link1, which points to the target: both hops are followed.
    EXPECT_EQ(ShortcutTarget(dir / "link2.lnk"), target);
    EXPECT_EQ(ShortcutTarget(target), "");  // not a link
    EXPECT_EQ(ShortcutTarget(dir / "dangling"), "");
    EXPECT_EQ(ShortcutTarget(dir / "nothing"), "");
}

TEST(Folders, FollowTheDesktopVariablesAndIgnoreRelativeOnes) {
    setenv("XDG_DATA_HOME", "/data/home", 1);
    // A relative XDG_CONFIG_HOME is ignored, so ConfigFolder falls back to HOME plus "/.config".
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(AppDataFolder(), "/data/home");
    EXPECT_EQ(ConfigFolder(), "/home/someone/.config");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(AppDataFolder(), "/home/someone/.local/share");
    unsetenv("XDG_CONFIG_HOME");
    // The running program is this test binary, test_sys.
    EXPECT_EQ(std::filesystem::path(ProgramPath()).filename(), "test_sys");
}

TEST(Identity, ReadsUserHostAndAddress) {
    EXPECT_FALSE(LoggedOnUserName().empty());
    EXPECT_FALSE(ComputerHostName().empty());
    // Nothing here may reach a name server: a dotted address is answered without one, and a
    // name with a label longer than 63 characters is refused before any query is made.
    const auto address = FirstIPv4Address("127.0.0.1");
    ASSERT_TRUE(address.has_value());
    // Index 0 holds the first dotted number.
    EXPECT_EQ((*address)[0], 127);
    EXPECT_FALSE(FirstIPv4Address("").has_value());
    EXPECT_FALSE(FirstIPv4Address(std::string(64, 'x') + ".invalid").has_value());
}

}  // namespace
}  // namespace pdv
