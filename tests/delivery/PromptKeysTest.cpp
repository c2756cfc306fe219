// The retry prompt's own keys: Enter, Esc and the close box stop the printer's run as Cancel
// does; only Retry retries.

#include <functional>
#include <ostream>
#include <string>

#include "delivery/CPrintExeDlg.h"
#include "delivery/EngineFixture.h"
#include "platform/ui/WindowMessages.h"

namespace pdv::test {
namespace {

struct PromptKey {
    const char* name;
    std::function<bool(HeadlessDriver&, Hwnd)> press;
};

// Names the case in test output, instead of its bytes.
void PrintTo(const PromptKey& key, std::ostream* out) {
    *out << key.name;
}

class PromptKeys : public EngineFixture, public ::testing::WithParamInterface<PromptKey> {};

TEST_P(PromptKeys, StopTheRunAndReportEveryFileCancelled) {
    AddFile("a.pdf", PdfContent(100));
    AddFile("b.pdf", PdfContent(100));
    printer->SetReachable(false);
    Start();
    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(GetParam().press(driver, *prompt));
    ExpectRunEnds();
    EXPECT_EQ(Codes(), (std::vector<uint16_t>{kResultCancelled, kResultCancelled}));
    EXPECT_TRUE(printer->State().jobs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PromptKeys,
    ::testing::Values(
        PromptKey{"Enter", [](HeadlessDriver& d, Hwnd w) { return d.Key(w, 0, vk::kReturn); }},
        PromptKey{"Esc", [](HeadlessDriver& d, Hwnd w) { return d.Key(w, 0, vk::kEscape); }},
        PromptKey{"CloseBox", [](HeadlessDriver& d, Hwnd w) { return d.Close(w); }}),
    [](const ::testing::TestParamInfo<PromptKey>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pdv::test
