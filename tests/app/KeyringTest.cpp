#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/PersistentSettings.h"
#include "platform/sys/Keyring.h"
#include "support/Installation.h"
#include "support/KeyringBus.h"

namespace pdv {
namespace {

using test::Installation;

// A session bus with an unlocked keyring of its own, one for all tests of this file: the keyring
// library keeps its connection to the first bus it met for the life of the process.
class KeyringSession : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        bus = new test::KeyringBus;
        for (const std::string& line : bus->environment) {
            const size_t eq = line.find('=');
            setenv(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str(), 1);
        }
    }
    static void TearDownTestSuite() {
        delete bus;
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void SetUp() override {
        if (!bus->Running()) GTEST_SKIP() << "no session bus with a keyring could be started";
    }
    static inline test::KeyringBus* bus = nullptr;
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
    EXPECT_EQ(store.GetText("PDV", "PasswordInKeyring"), "TRUE");
    EXPECT_EQ(Keyring::Lookup("TestCo"), "pdf-pass");

    PrintSettings loaded;
    ASSERT_EQ(profile.LoadSettings(loaded, live), 1);
    EXPECT_EQ(loaded.PasswordSet, 1);
    EXPECT_EQ(loaded.Password, "pdf-pass");

    s.PasswordSet = 0;
    ASSERT_TRUE(profile.SaveAllSettings(s));
    EXPECT_EQ(Keyring::Lookup("TestCo"), std::nullopt);
}

// The keyring is not asked at start once the last save had no password and the keyring said it
// holds none; a profile that does not say (one written before this was recorded) asks it.
TEST_F(KeyringSession, TheKeyringIsNotAskedOnceItSaidItHoldsNoPassword) {
    Installation install;
    install.Install();
    unsetenv("PDV_KEYRING");
    ASSERT_TRUE(Keyring::Store("TestCo", "older"));
    SettingsStore store(install.ProfileFile());
    PersistentSettings profile(store, ReadSetupRecord(install.folder / "install"), 1);
    int32_t live = 0;
    PrintSettings s;
    ASSERT_EQ(profile.LoadSettings(s, live), 1);
    EXPECT_EQ(s.Password, "older") << "a profile that does not say: the keyring is asked";

    // Saved without a password while no keyring answers: the keyring's may still be there.
    s.PasswordSet = 0;
    setenv("PDV_KEYRING", "off", 1);
    ASSERT_TRUE(profile.SaveAllSettings(s));
    unsetenv("PDV_KEYRING");
    EXPECT_EQ(store.GetText("PDV", "PasswordInKeyring"), "TRUE");
    PrintSettings unreachable;
    ASSERT_EQ(profile.LoadSettings(unreachable, live), 1);
    EXPECT_EQ(unreachable.Password, "older");

    // Saved without a password while the keyring answers: cleared there, and not asked again (a
    // secret that turns up there afterwards is not taken).
    ASSERT_TRUE(profile.SaveAllSettings(s));
    EXPECT_EQ(store.GetText("PDV", "PasswordInKeyring"), "FALSE");
    EXPECT_EQ(Keyring::Lookup("TestCo"), std::nullopt);
    ASSERT_TRUE(Keyring::Store("TestCo", "stray"));
    PrintSettings none;
    ASSERT_EQ(profile.LoadSettings(none, live), 1);
    EXPECT_EQ(none.PasswordSet, 0);
    EXPECT_EQ(none.Password, "");

    // A password saved again goes to the keyring and is asked for at the next start.
    s.PasswordSet = 1;
    s.Password = "newer";
    ASSERT_TRUE(profile.SaveAllSettings(s));
    EXPECT_EQ(store.GetText("PDV", "PasswordInKeyring"), "TRUE");
    PrintSettings again;
    ASSERT_EQ(profile.LoadSettings(again, live), 1);
    EXPECT_EQ(again.Password, "newer");
    Keyring::Clear("TestCo");
}

}  // namespace
}  // namespace pdv
