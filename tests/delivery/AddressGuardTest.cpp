// Whatever a target says, the engine never opens a connection to an address that names no
// single printer: the jobs would go to other hosts or to none.

#include <cstring>
#include <ostream>
#include <string>

#include "delivery/CPrintExeDlg.h"
#include "delivery/EngineFixture.h"

namespace pdv::test {
namespace {

struct Unaddressable {
    const char* name;
    uint8_t address[4];
};

void PrintTo(const Unaddressable& a, std::ostream* out) {
    *out << a.name;
}

class AddressGuard : public EngineFixture, public ::testing::WithParamInterface<Unaddressable> {};

TEST_P(AddressGuard, OpensNoLinkAndWaitsInThePrompt) {
    AddFile("a.pdf", PdfContent(100));
    std::memcpy(target.IpAddress, GetParam().address, 4);
    Start();
    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(driver.Text(*prompt, IDC_LAB_ERR_STRING), kCommunicationText);
    ASSERT_TRUE(driver.Click(*prompt, IDC_BTN_RETRY));  // a retry does not connect either
    ASSERT_TRUE(driver.Click(*prompt, IDCANCEL));
    ExpectRunEnds();
    EXPECT_EQ(Codes(), std::vector<uint16_t>{kResultCancelled});
    EXPECT_EQ(printer->State().openAttempts, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressGuard,
    ::testing::Values(Unaddressable{"ThisNetwork", {0, 0, 0, 0}},
                      Unaddressable{"LimitedBroadcast", {255, 255, 255, 255}},
                      Unaddressable{"Multicast", {224, 0, 0, 1}},
                      // The loopback network's own broadcast address (127.0.0.0/8).
                      Unaddressable{"LocalBroadcast", {127, 255, 255, 255}}),
    [](const ::testing::TestParamInfo<Unaddressable>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace pdv::test
