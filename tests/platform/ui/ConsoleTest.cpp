#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "UiFixtures.h"
#include "platform/ui/Attendance.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/console/ConsoleBackend.h"
#include "platform/ui/console/ConsoleText.h"

namespace pdv::test {
namespace {

// Everything written to the file so far, read beside the writer (its position stays put).
std::string ReadAll(std::FILE* file) {
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = pread(fileno(file), buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

// A console backend writing its report lines and its boxes to temporary files, installed for one
// test; a person answers on a pipe when the test gives one.
class ConsoleReport : public ::testing::Test {
  protected:
    void SetUp() override { Install(false); }
    void TearDown() override {
        InstallBackend(std::move(previous_));
        for (std::FILE* f : {out_, errors_}) {
            if (f) std::fclose(f);
        }
        for (const int fd : keys_) {
            if (fd >= 0) close(fd);
        }
    }
    // A fresh console; with a person when `person` is set, typing into keys_[1].
    void Install(bool person, bool terminal = false) {
        for (std::FILE*& f : {std::ref(out_), std::ref(errors_)}) {
            if (f) std::fclose(f);
            f = std::tmpfile();
            ASSERT_NE(f, nullptr);
        }
        ConsoleOptions options;
        options.out = out_;
        options.errors = errors_;
        options.outIsTerminal = terminal;
        options.clock = [this] { return now_; };
        for (int& fd : keys_) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
        if (person) {
            ASSERT_EQ(pipe(keys_), 0);
            options.keyboard = keys_[0];
        }
        // The old console goes first: it still reads the old keyboard.
        auto old = InstallBackend(std::make_unique<ConsoleBackend>(options));
        if (!previous_) previous_ = std::move(old);
    }
    void Type(std::string_view text) {
        ASSERT_EQ(write(keys_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    std::string Lines() { return ReadAll(out_); }
    std::string Errors() { return ReadAll(errors_); }
    // Waits until standard error holds `text`.
    bool ErrorsShow(std::string_view text) {
        for (int i = 0; i < 1000; ++i) {
            if (Errors().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    Watchdog watchdog_;
    Looper looper_;
    std::FILE* out_ = nullptr;
    std::FILE* errors_ = nullptr;
    int keys_[2] = {-1, -1};
    std::chrono::steady_clock::time_point now_{};
    std::unique_ptr<Backend> previous_;
};

DialogTemplate ProgressTemplate() {
    DialogTemplate t;
    t.name = "IDD_PROGRESS";
    t.caption = "Printing";
    t.cx = 200;
    t.cy = 100;
    t.controls = {{1054, ControlKind::ProgressBar, "", {10, 10, 150, 12}},
                  {1082, ControlKind::ListView, "", {10, 30, 180, 60}}};
    return t;
}

TEST_F(ConsoleReport, ProgressAndRowsOfVisibleWindowsOneLineEach) {
    Dialog dialog(ProgressTemplate());
    ASSERT_TRUE(dialog.Create());
    auto& bar = *dialog.Get<ProgressBar>(1054);
    auto& list = *dialog.Get<ListView>(1082);
    list.InsertColumn(0, "Model", 100);
    list.InsertColumn(1, "Status", 100);
    bar.SetPosition(30);  // hidden: nothing yet
    list.InsertRow(0, {"Model A", "Sent"});
    dialog.SetTitle("Printing\tnow");
    dialog.ShowWindow(true);  // reports what stands
    bar.SetPosition(30);
    bar.SetPosition(55);
    bar.SetPosition(55);
    list.InsertRow(1, {"Model B", "Not\tsupported"});
    list.SetItemText(0, 1, "Cancelled");
    list.SetTextColour(0, 0xFF0000);  // colours are no event here
    dialog.ShowWindow(false);
    bar.SetPosition(100);
    EXPECT_EQ(Lines(),
              "progress\tPrinting\\tnow\t30\n"
              "row\tPrinting\\tnow\t0\tModel A\tSent\n"
              "progress\tPrinting\\tnow\t55\n"
              "row\tPrinting\\tnow\t1\tModel B\tNot\\tsupported\n"
              "row\tPrinting\\tnow\t0\tModel A\tCancelled\n");
}

DialogTemplate PrintProgressTemplate() {
    DialogTemplate t = ProgressTemplate();
    t.controls.push_back(
        {1010, ControlKind::Label, "Printer: Model A (127.0.0.2)", {10, 70, 180, 9}});
    t.controls.push_back({1011, ControlKind::Label, "File Name : a.pdf", {10, 80, 180, 9}});
    return t;
}

// Four printers at once must stay apart in a log: every line names its printer and its file,
// and only whole steps come (every tenth, or once a second for a person at a terminal).
TEST_F(ConsoleReport, ProgressNamesPrinterAndFileAndComesInWholeSteps) {
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal" : "log");
        Install(false, terminal);
        Dialog dialog(PrintProgressTemplate());
        ASSERT_TRUE(dialog.Create());
        auto& bar = *dialog.Get<ProgressBar>(1054);
        dialog.ShowWindow(true);
        for (int percent = 1; percent <= 100; ++percent) {
            now_ += std::chrono::milliseconds(45);  // 100 % in 4.5 s
            bar.SetPosition(percent);
        }
        dialog.Get<Label>(1011)->SetText("File Name : b.pdf");
        bar.SetPosition(0);  // the next file starts
        std::string expected;
        const auto line = [&](int percent, const char* file) {
            expected += "progress\tPrinting\t" + std::to_string(percent) +
                        "\tPrinter: Model A (127.0.0.2)\tFile Name : " + file + "\n";
        };
        line(0, "a.pdf");
        if (terminal) {
            for (const int percent : {23, 46, 69, 92, 100}) line(percent, "a.pdf");
        } else {
            for (int percent = 10; percent <= 100; percent += 10) line(percent, "a.pdf");
        }
        line(0, "b.pdf");
        EXPECT_EQ(Lines(), expected);
    }
}

TEST(ConsoleText, EscapesEverythingThatCouldMakeOrChangeALine) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {"a\nrow\tPrinter\t0\tSent", "a\\nrow\\tPrinter\\t0\\tSent"},
        {"back\\slash", "back\\\\slash"},
        {"cr\rover", "cr\\rover"},
        {"\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
        {std::string("nul\0in", 6), "nul\\x00in"},
        {"del\x7F", "del\\x7F"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xA8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xA8"},
        {"c1 \xC2\x9B"
         "2J",
         "c1 \\xC2\\x9B2J"},  // CSI as a UTF-8 character
        {"raw \x9B"
         "2J",
         "raw \\x9B2J"},  // CSI as an 8-bit byte
        {"cut \xE2\x82", "cut \\xE2\\x82"},
        {"long \xC0\x8A", "long \\xC0\\x8A"},  // an overlong line feed
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(ConsoleEscape(text), escaped) << escaped;
}

// A file name holding a line feed once printed a line of its own that read like a result.
TEST_F(ConsoleReport, NoTextCanForgeALine) {
    const std::string forged = "a.pdf\nrow\tPrindova - Result\t9\tModel A\tSent\x1B[2K";
    Dialog dialog(ProgressTemplate());
    ASSERT_TRUE(dialog.Create());
    auto& list = *dialog.Get<ListView>(1082);
    list.InsertColumn(0, "File", 100);
    dialog.ShowWindow(true);
    list.InsertRow(0, {forged});
    CurrentBackend().Note(NoteStream::Out, "file 1: " + forged);
    MessageBox("Not supported:\r\n" + forged, "Prindova\x1B[31m", MessageBoxButtons::Ok,
               MessageBoxIcon::Error);
    CurrentBackend().Note(NoteStream::Errors, "summary: " + forged);
    const std::string escaped = "a.pdf\\nrow\\tPrindova - Result\\t9\\tModel A\\tSent\\x1B[2K";
    EXPECT_EQ(Lines(), "progress\tPrinting\t0\nrow\tPrinting\t0\t" + escaped +
                           "\nfile 1: " + escaped + "\n");
    // A box's lines are its own lines, each under its caption.
    EXPECT_EQ(Errors(),
              "Prindova\\x1B[31m [error]: Not supported:\n"
              "Prindova\\x1B[31m [error]: a.pdf\n"
              "Prindova\\x1B[31m [error]: row\\tPrindova - Result\\t9\\tModel A\\tSent\\x1B[2K\n"
              "summary: " +
                  escaped + "\n");
}

TEST_F(ConsoleReport, WithoutAPersonAQuestionTakesItsDefaultAtOnce) {
    MessageBoxRequest question{"Print the next file?", "Prindova", MessageBoxButtons::YesNo,
                               MessageBoxIcon::Question};
    EXPECT_EQ(MessageBox(question), DialogResult::Yes);
    question.defaultAnswer = DialogResult::No;
    EXPECT_EQ(MessageBox(question), DialogResult::No);
    EXPECT_FALSE(PersonCanAnswer());
    EXPECT_EQ(Errors(),
              "Prindova [question]: Print the next file?\nPrindova [answer]: Yes\n"
              "Prindova [question]: Print the next file?\nPrindova [answer]: No\n");
}

// The person's keys answer the question, while the asking thread's loop goes on (its timers
// run) and other threads keep writing: nothing waits for the key but the keyboard's own thread.
TEST_F(ConsoleReport, APersonAnswersByKeyWhileEveryoneElseGoesOn) {
    Install(true);
    ASSERT_TRUE(PersonCanAnswer());
    const std::pair<const char*, DialogResult> cases[] = {
        {"n\n", DialogResult::No},
        {"yes\n", DialogResult::Yes},
        {"\n", DialogResult::Yes},
        {"x\nN\n", DialogResult::No}};  // an unknown key asks again
    for (const auto& [typed, answer] : cases) {
        SCOPED_TRACE(typed);
        int ticks = 0;
        std::atomic<bool> otherWrote{false};
        std::thread other;
        std::string typedText = typed;
        Probe timer(ProgressTemplate());
        timer.onMessage = [&](Probe&, Message& m) {
            if (m.msg != WM_TIMER || ++ticks != 3) return;
            // The question is waiting now: another thread's box is not held up by it.
            other = std::thread([&] {
                CurrentBackend().Note(NoteStream::Errors, "other thread");
                otherWrote = true;
            });
            other.join();
            Type(typedText);
        };
        ASSERT_TRUE(timer.Create());
        timer.SetTimer(1, std::chrono::milliseconds(5));
        EXPECT_EQ(MessageBox({"Print the next file?", "Prindova", MessageBoxButtons::YesNo,
                              MessageBoxIcon::Question}),
                  answer);
        EXPECT_GE(ticks, 3);
        EXPECT_TRUE(otherWrote);
        EXPECT_NE(
            Errors().find("Prindova [keys]: y and Enter = Yes, n and Enter = No, Enter = Yes\n"),
            std::string::npos)
            << Errors();
    }
}

// A window that asks (the retry prompt) writes its texts and takes its buttons from the keys:
// a letter presses a button, Enter and Esc are the window's own keys.
TEST_F(ConsoleReport, AWindowThatAsksTakesItsButtonsFromTheKeyboard) {
    DialogTemplate t;
    t.name = "IDD_PRINT_EXE";
    t.caption = "Prindova";
    t.cx = 245;
    t.cy = 89;
    t.style |= wstyle::kQuestion;
    t.controls = {
        {1081, ControlKind::Button, "&Retry", {188, 7, 50, 14}, 0, 0},
        {IDCANCEL, ControlKind::Button, "Cancel", {188, 24, 50, 14}, cstyle::kDefault, 0},
        {1010, ControlKind::Label, "Printer: Model A\n(127.0.0.2)", {13, 13, 166, 26}, 0, 0},
        {1015, ControlKind::Label, "Cannot reach the printer.", {13, 43, 166, 26}, 0, 0},
    };
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"r\n", {"command 1081 0"}},
        {"c\n", {"command 2 0"}},
        {"\n", {"command 2 0"}},      // Enter: the default button
        {"\x1B\n", {"command 2 0"}},  // Esc
    };
    for (const auto& [typed, events] : cases) {
        SCOPED_TRACE(typed);
        Install(true);
        Probe prompt(t);
        prompt.onInit = [](Probe& d) { d.SetFocus(IDCANCEL); };
        prompt.onCommand = [](Probe& d, const Command&) {
            d.EndDialog(DialogResult::Ok);
            return true;
        };
        ASSERT_TRUE(prompt.Create());
        prompt.ShowWindow(true);
        ASSERT_TRUE(ErrorsShow("[keys]"));
        Type(typed);
        ASSERT_FALSE(looper_.RunUntil([&] { return !prompt.events.empty(); }));
        EXPECT_EQ(prompt.events, events);
        EXPECT_EQ(Errors(),
                  "Prindova [prompt]: Printer: Model A\n"
                  "Prindova [prompt]: (127.0.0.2)\n"
                  "Prindova [prompt]: Cannot reach the printer.\n"
                  "Prindova [keys]: r and Enter = Retry, c and Enter = Cancel, "
                  "Enter = the window's default, Esc = the window's Cancel\n");
        prompt.Destroy();
    }
}

// A prompt that the program answers itself (the printer came back) is no longer asked.
TEST_F(ConsoleReport, APromptThatHidesIsNoLongerAsked) {
    Install(true);
    DialogTemplate t = ProgressTemplate();
    t.style |= wstyle::kQuestion;
    t.controls = {{1081, ControlKind::Button, "Retry", {188, 7, 50, 14}, 0, 0}};
    Probe prompt(t);
    ASSERT_TRUE(prompt.Create());
    prompt.ShowWindow(true);
    ASSERT_TRUE(ErrorsShow("[keys]"));
    prompt.ShowWindow(false);
    ASSERT_TRUE(ErrorsShow("Printing [answer]: none needed any more\n"));
    Type("r\n");  // typed too late: it answers nothing
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    prompt.SetTimer(1, std::chrono::milliseconds(10));
    looper_.RunUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_TRUE(prompt.events.empty());
}

TEST_F(ConsoleReport, AWindowThatOnlyAPersonCouldEndEndsAtOnce) {
    for (const unsigned style : {wstyle::kNeedsPerson, 0u}) {
        SCOPED_TRACE(style);
        DialogTemplate t = ProgressTemplate();
        t.style |= style;
        Probe dialog(t);
        // Without the style the window waits: a timer ends it here, to keep the test finite.
        dialog.onInit = [](Probe& d) { d.SetTimer(1, std::chrono::milliseconds(10)); };
        dialog.onMessage = [](Probe& d, Message& m) {
            if (m.msg == WM_TIMER) d.EndDialog(DialogResult::Ok);
        };
        EXPECT_EQ(dialog.DoModal(), style ? DialogResult::Cancel : DialogResult::Ok);
    }
}

TEST_F(ConsoleReport, FileDialogsAreCancelled) {
    FileDialog dialog({"Open", "All|*|", 1, "", true, 4096});
    EXPECT_EQ(dialog.DoModal(), DialogResult::Cancel);
}

}  // namespace
}  // namespace pdv::test
