#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/PersistentSettings.h"
#include "platform/sys/Keyring.h"
#include "support/Installation.h"

namespace pdv {
namespace {

using test::Installation;

// A session bus with an unlocked keyring of its own, one for all tests of this file: the keyring
// library keeps its connection to the first bus it met for the life of the process.
class KeyringSession : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (std::system("command -v dbus-launch gnome-keyring-daemon >/dev/null 2>&1") != 0) return;
        home = new test::TempDir;
        const std::string command =
            std::string(PDV_SOURCE_DIR) + "/tests/support/keyring-session.sh " + home->path();
        FILE* out = popen(command.c_str(), "r");
        if (!out) return;
        char line[512];
        while (std::fgets(line, sizeof line, out)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            const size_t eq = text.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = text.substr(0, eq), value = text.substr(eq + 1);
            if (name == "DBUS_SESSION_BUS_PID")
                busPid = std::atoi(value.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        if (pclose(out) != 0) busPid = 0;
    }
    static void TearDownTestSuite() {
        // The keyring daemon leaves with its bus.
        if (busPid > 0) kill(busPid, SIGTERM);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        delete home;
    }
    void SetUp() override {
        if (busPid <= 0) GTEST_SKIP() << "no session bus with a keyring could be started";
    }
    static inline test::TempDir* home = nullptr;
    static inline int busPid = 0;
};

TEST_F(KeyringSession, KeepsTheSecretPerProfile) {
    unsetenv("PDV_KEYRING");
    ASSERT_TRUE(Keyring::Available());
    ASSERT_TRUE(Keyring::Store("CompanyA", "first secret"));
    ASSERT_TRUE(Keyring::Store("CompanyB", "second"));
    EXPECT_EQ(Keyring::Lookup("CompanyA"), "first secret");
    Keyring::Clear("CompanyA");
    EXPECT_EQ(Keyring::Lookup("CompanyA"), std::nullopt);
    EXPECT_EQ(Keyring::Lookup("CompanyB"), "second");
    setenv("PDV_KEYRING", "off", 1);
    EXPECT_EQ(Keyring::Lookup("CompanyB"), std::nullopt);
}

TEST_F(KeyringSession, ThePasswordGoesToTheKeyringAndNotIntoTheProfile) {
    Installation install;
    install.Install();
    unsetenv("PDV_KEYRING");
    SettingsStore store(install.ProfileFile());
    PersistentSettings profile(store, ReadSetupRecord(install.folder / "install"), 1);
    PrintSettings s;
    int32_t live = 0;
    ASSERT_EQ(profile.LoadSettings(s, live), 1);
    s.PasswordSet = 1;
    s.Password = "pdf-pass";
    ASSERT_TRUE(profile.SaveAllSettings(s));
    EXPECT_EQ(store.GetBinary("PDV", "EncPassword"), SettingsStore::Binary{});
    EXPECT_EQ(Keyring::Lookup("TestCo"), "pdf-pass");

    PrintSettings loaded;
    ASSERT_EQ(profile.LoadSettings(loaded, live), 1);
    EXPECT_EQ(loaded.PasswordSet, 1);
    EXPECT_EQ(loaded.Password, "pdf-pass");

    s.PasswordSet = 0;
    ASSERT_TRUE(profile.SaveAllSettings(s));
    EXPECT_EQ(Keyring::Lookup("TestCo"), std::nullopt);
}

}  // namespace
}  // namespace pdv
