/*
 * Tests how message boxes are answered when no person is present. The console backend writes each
 * box to standard error and takes the default answer. The headless backend records boxes and
 * answers them from a queued list. CaptureStandardError swaps both standard streams around one
 * call, so the console's output can be compared as text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/ui/MessageBox.h"
#include "platform/ui/console/ConsoleBackend.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "support/TempDir.h"

namespace pdv {
namespace {

// Runs fn with standard error (and standard input, from /dev/null: nobody to answer) redirected,
// and returns what was written.
template <typename Fn>
std::string CaptureStandardError(Fn fn) {
    test::TempDir dir;
    const std::string file = dir / "stderr";
    // The first flush keeps output written before the swap out of the file, and the second flush
    // pushes the box's output into the file before the original descriptors come back.
    std::fflush(stderr);
    const int savedErr = dup(STDERR_FILENO);
    const int savedIn = dup(STDIN_FILENO);
    FILE* out = std::fopen(file.c_str(), "w");
    FILE* in = std::fopen("/dev/null", "r");
    dup2(fileno(out), STDERR_FILENO);
    dup2(fileno(in), STDIN_FILENO);
    fn();
    std::fflush(stderr);
    dup2(savedErr, STDERR_FILENO);
    dup2(savedIn, STDIN_FILENO);
    close(savedErr);
    close(savedIn);
    std::fclose(out);
    std::fclose(in);
    return test::ReadFile(file);
}

// A box on the console without a person: it is answered before OpenMessageBox returns.
DialogResult AskConsole(ConsoleBackend& console, const MessageBoxRequest& request) {
    DialogResult answer = DialogResult::None;
    console.OpenMessageBox(request, 1, [&answer](DialogResult given) { answer = given; });
    return answer;
}

TEST(ConsoleBackend, WritesEachLineOfABoxWithCaptionAndIcon) {
    ConsoleBackend console;
    DialogResult answer = DialogResult::None;
    // Each CRLF-separated line gets its own "caption [error]: " prefix, and the trailing line
    // break adds no empty line.
    const std::string text = CaptureStandardError([&] {
        answer = AskConsole(console, {"Not supported:\r\n.../b.doc\r\n", "Prindova",
                                      MessageBoxButtons::Ok, MessageBoxIcon::Error});
    });
    EXPECT_EQ(answer, DialogResult::Ok);
    EXPECT_EQ(text, "Prindova [error]: Not supported:\nPrindova [error]: .../b.doc\n");
}

TEST(ConsoleBackend, AQuestionNobodyCanAnswerTakesItsDefault) {
    ConsoleBackend console;
    struct Case {
        DialogResult defaultAnswer;
        DialogResult expected;
        const char* word;
    };
    // A default of None falls back to Yes, a given default is kept, and the chosen answer is
    // written as its own line.
    for (const Case& c : {Case{DialogResult::None, DialogResult::Yes, "Yes"},
                          Case{DialogResult::No, DialogResult::No, "No"}}) {
        DialogResult answer = DialogResult::None;
        const std::string text = CaptureStandardError([&] {
            answer = AskConsole(console, {"Cancel printing?", "Prindova", MessageBoxButtons::YesNo,
                                          MessageBoxIcon::Question, c.defaultAnswer});
        });
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(text, std::string("Prindova [question]: Cancel printing?\nPrindova [answer]: ") +
                            c.word + "\n");
    }
}

TEST(HeadlessBackend, RecordsBoxesAndAnswersFromItsScript) {
    auto owned = std::make_unique<HeadlessBackend>();
    HeadlessBackend& headless = *owned;
    // The reference keeps the backend reachable after ownership passes to InstallBackend, which
    // hands back the previous backend for reinstalling at the end.
    auto previous = InstallBackend(std::move(owned));
    headless.ScriptAnswers({DialogResult::No});
    // The one queued answer goes to the first box; later boxes get Yes for YesNo and Ok for a
    // plain box.
    EXPECT_EQ(MessageBox("first", "T", MessageBoxButtons::YesNo, MessageBoxIcon::Question),
              DialogResult::No);
    EXPECT_EQ(MessageBox("second", "T", MessageBoxButtons::YesNo), DialogResult::Yes);
    EXPECT_EQ(MessageBox("third", "T"), DialogResult::Ok);
    const auto boxes = headless.TakeBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "first");
    EXPECT_EQ(boxes[0].icon, MessageBoxIcon::Question);
    // TakeBoxes leaves the record empty.
    EXPECT_TRUE(headless.Boxes().empty());
    InstallBackend(std::move(previous));
}

}  // namespace
}  // namespace pdv
