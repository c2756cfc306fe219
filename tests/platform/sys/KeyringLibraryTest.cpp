#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sys/Keyring.h"
#include "platform/sys/SecretLibrary.h"

namespace pdv {
namespace {

// A session bus address nothing here connects to: it only lets the keyring count as reachable.
class KeyringLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) savedBus_ = bus;
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pdv-test-bus", 1);
        unsetenv("PDV_KEYRING");
    }
    void TearDown() override {
        if (savedBus_) {
            setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_->c_str(), 1);
        } else {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }
    std::optional<std::string> savedBus_;
};

// Without the keyring's client library (not installed, or a file lacking its functions) there
// is no keyring, even with a session bus: every call fails as when no keyring answers.
TEST_F(KeyringLibraryTest, WithoutTheClientLibraryThereIsNoKeyring) {
    for (const char* soname : {"libsecret-pdv-missing.so.0", "libc.so.6"}) {
        SCOPED_TRACE(soname);
        const SecretLibrary client(soname);
        EXPECT_FALSE(client.loaded);
        EXPECT_FALSE(Keyring::Available(&client));
        EXPECT_FALSE(Keyring::Store("CompanyA", "secret", &client));
        EXPECT_EQ(Keyring::Lookup("CompanyA", &client), std::nullopt);
        Keyring::Clear("CompanyA", &client);
    }
    // The program's own library has every function, so with a bus the keyring may answer.
    EXPECT_TRUE(SecretLibrary::Shared().loaded);
    EXPECT_TRUE(Keyring::Available());
    setenv("PDV_KEYRING", "off", 1);
    EXPECT_FALSE(Keyring::Available());
    unsetenv("PDV_KEYRING");
}

}  // namespace
}  // namespace pdv
