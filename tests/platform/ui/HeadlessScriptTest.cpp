/*
 * Tests the line-based headless script that drives dialogs. Parse turns one line into a command or
 * a fault message. HeadlessScriptRun loads a whole script and runs it on its own thread against
 * probe windows opened by the HeadlessTest fixture. A script waits for a window by its template
 * name before any command acts on it, writes dumps and the boxes and file dialogs it answers to an
 * output stream, and reports a failure as a line number with a message. The last tests cover Stop,
 * box defaults once the script has ended, and RunWithScript, which runs a program function beside
 * a script file.
 */
#include <algorithm>
#include <array>
#include <future>
#include <sstream>
#include <thread>

#include "UiFixtures.h"
#include "platform/ui/AddressField.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/headless/HeadlessScript.h"
#include "support/TempDir.h"

namespace pdv::test {
namespace {

using Verb = HeadlessScript::Command::Verb;
using std::chrono::milliseconds;

TEST(HeadlessScriptParse, LinesGiveTheirCommandOrNameTheirFault) {
    // Each case is one line with its expected fault or, when the fault is empty, its expected
    // verb, word and time; -1 is the time a command reports when its line gives none.
    struct Case {
        const char* line;
        const char* error;  // empty: the line is good
        Verb verb = Verb::Input;
        const char* word = "";
        long time = -1;
    };
    // A trailing number is taken as a time-out only where the verb allows one, and the rest
    // becomes the word with outer spaces trimmed, as "press Add printer 400" shows; type, check
    // and menu lines come back as Input commands carrying a UserInput.
    const Case cases[] = {
        {"wait IDD_DLG_RESULT", "", Verb::Wait, "IDD_DLG_RESULT"},
        {"wait IDD_DLG_RESULT 2500", "", Verb::Wait, "IDD_DLG_RESULT", 2500},
        {"wait", "wait needs a window's template name"},
        {"wait IDD_X soon", "a time-out in milliseconds expected, not \"soon\""},
        {"wait IDD_X 100 200", "a time-out in milliseconds expected, not \"100\""},
        {"wait IDD_X -5", "a time-out in milliseconds expected, not \"-5\""},
        {"timeout 3000", "", Verb::Timeout, "", 3000},
        {"timeout", "timeout needs a time in milliseconds"},
        {"sleep 20", "", Verb::Sleep, "", 20},
        {"sleep 2s", "sleep needs a time in milliseconds"},
        {"gone", "", Verb::Gone},
        {"gone 700", "", Verb::Gone, "", 700},
        {"dump", "", Verb::Dump},
        {"dump 1018", "dump takes nothing more"},
        {"close", "", Verb::Close},
        {"press &Close", "", Verb::Press, "&Close"},
        {"press  Add printer ", "", Verb::Press, "Add printer"},
        {"press Add printer 400", "", Verb::Press, "Add printer", 400},
        {"press", "press needs a button's text"},
        {"enabled &Close 300", "", Verb::Enabled, "&Close", 300},
        {"enabled", "enabled needs a button's text"},
        {"box yes", "", Verb::Box},
        {"box cancel 900", "", Verb::Box, "", 900},
        {"box maybe", "box needs ok, cancel, yes or no"},
        {"files cancel", "", Verb::Files},
        {"files /tmp/a.pdf /tmp/b.pdf 300", "", Verb::Files, "", 300},
        {"files a.pdf", "files needs cancel or absolute paths, not \"a.pdf\""},
        {"files", "files needs cancel or absolute paths"},
        {"type 1101 two words", "", Verb::Input},
        {"check 1401 2 on", "", Verb::Input},
        {"menu 4005", "", Verb::Input},
        {"menu", "menu needs a system-menu command number"},
        {"menu about", "menu needs a system-menu command number"},
        {"menu 0", "menu needs a system-menu command number"},
        {"menu 16 500", "menu needs a system-menu command number"},
        {"click", "a control id must follow \"click\""},
        {"launch IDD_X", "a control id must follow \"launch\""},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto command = HeadlessScript::Parse(c.line, error);
        EXPECT_EQ(error, c.error) << c.line;
        // A command comes back exactly when no fault is named, so a good line never carries an
        // error and a faulty one never yields a command.
        EXPECT_EQ(command.has_value(), *c.error == '\0') << c.line;
        if (!command) continue;
        EXPECT_EQ(command->verb, c.verb) << c.line;
        EXPECT_EQ(command->word, c.word) << c.line;
        EXPECT_EQ(command->time.count(), c.time) << c.line;
    }
    std::string error;
    // Comment and blank lines give no command and leave the error empty, which is how a caller
    // tells them apart from a faulty line.
    EXPECT_FALSE(HeadlessScript::Parse("  # a comment", error));
    EXPECT_FALSE(HeadlessScript::Parse("", error));
    EXPECT_EQ(error, "");
    // A trailing carriage return, as in a file with CRLF endings, is dropped, so the typed text
    // comes back as "two words" alone.
    const auto typed = HeadlessScript::Parse("type 1101 two words\r", error);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->input.kind, InputKind::Type);
    EXPECT_EQ(typed->input.control, 1101);
    EXPECT_EQ(typed->input.text, "two words");
    EXPECT_EQ(HeadlessScript::Parse("box no", error)->answer, DialogResult::No);
    const auto menu = HeadlessScript::Parse("menu 4005", error);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->input.kind, InputKind::SysCommand);
    EXPECT_EQ(menu->input.control, 0);
    EXPECT_EQ(menu->input.value, 4005);
}

// Each test builds a fresh script on the fixture's backend that writes into out_, so a run's dumps
// and answer records are read back after it ends.
class HeadlessScriptRun : public HeadlessTest {
  protected:
    // Loads the script (it must be good) and runs it on a thread of its own.
    std::future<std::optional<HeadlessScript::Failure>> Start(const std::string& text) {
        script_ = std::make_unique<HeadlessScript>(*backend_, out_);
        std::istringstream in(text);
        EXPECT_FALSE(script_->Load(in).has_value()) << text;
        return std::async(std::launch::async, [this] { return script_->Run(); });
    }
    std::optional<HeadlessScript::Failure> Run(const std::string& text) {
        return Start(text).get();
    }

    std::ostringstream out_;
    std::unique_ptr<HeadlessScript> script_;
};

TEST_F(HeadlessScriptRun, OperatesTheWindowItWaitedFor) {
    // The list gets check boxes and three rows at init, so the script's check and select lines
    // have rows 2 and 1 to act on.
    const Hwnd hwnd = Open([](Probe& probe) {
        probe.onInit = [](Probe& p) {
            auto& list = *p.Get<ListView>(kList);
            list.SetExtendedStyle(lvstyle::kCheckBoxes | lvstyle::kFullRowSelect);
            list.InsertColumn(0, "Name", 80);
            for (const char* name : {"alpha", "beta", "gamma"})
                list.InsertRow(list.RowCount(), {name});
        };
    });
    // "press Print" finds the button labelled "&Print", "click 1201" toggles the check box, and
    // the dump written to out_ holds the window caption and the edit's text.
    const auto failure =
        Run("# fill in the probe, then read it\n"
            "wait IDD_PROBE 2000\n"
            "type 1101 Office printer\n"
            "check 1401 2 on\n"
            "select 1401 1\n"
            "click 1201\n"
            "type 1601 10.0.0.300\n"
            "dump\n"
            "press Print\n");
    ASSERT_FALSE(failure) << failure->line << ": " << failure->message;
    const std::string dump = out_.str();
    EXPECT_NE(dump.find("window \"Probe\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("text=\"Office printer\""), std::string::npos) << dump;
    EXPECT_EQ(Read(hwnd, [](const Dialog& d) { return d.Get<CheckBox>(kCheck)->IsChecked(); }),
              true);
    // An address part typed above 255 holds 255.
    EXPECT_EQ(Read(hwnd,
                   [](const Dialog& d) {
                       std::array<std::uint8_t, 4> numbers{};
                       d.Get<AddressField>(kAddress)->ReadAddress(numbers);
                       return numbers;
                   }),
              (std::array<std::uint8_t, 4>{10, 0, 0, 255}));
    EXPECT_EQ(
        Read(hwnd,
             [](const Dialog& d) {
                 const auto& list = *d.Get<ListView>(kList);
                 return std::vector<bool>{list.IsChecked(2), list.IsSelected(1), list.IsChecked(0)};
             }),
        (std::vector<bool>{true, true, false}));
    const auto events = Events(hwnd);
    EXPECT_NE(std::find(events.begin(), events.end(), CommandEvent(kPrint, CommandCode::Clicked)),
              events.end());
}

TEST_F(HeadlessScriptRun, MenuGivesTheWindowItsSystemMenuCommands) {
    // Two system-menu entries are added and every WM_SYSCOMMAND is logged with its wparam, so the
    // events show which menu numbers arrived and in what order.
    const Hwnd hwnd = Open([](Probe& probe) {
        probe.onInit = [](Probe& p) {
            p.AppendSystemMenu(16, "About...");
            p.AppendSystemMenu(4005, "Supported models...");
        };
        probe.onMessage = [](Probe& p, Message& m) {
            if (m.msg == WM_SYSCOMMAND)
                p.events.push_back("syscommand " + std::to_string(m.wparam));
        };
    });
    const auto failure = Run("wait IDD_PROBE\nmenu 4005\nmenu 16\n");
    ASSERT_FALSE(failure) << failure->line << ": " << failure->message;
    std::vector<std::string> commands;
    for (const auto& event : Events(hwnd))
        if (event.rfind("syscommand ", 0) == 0) commands.push_back(event);
    EXPECT_EQ(commands, (std::vector<std::string>{"syscommand 4005", "syscommand 16"}));
}

TEST_F(HeadlessScriptRun, PressAndEnabledWaitForTheButtonToBeEnabled) {
    struct Case {
        const char* script;
        bool clicked;
    };
    // Off starts disabled; press waits for it and then clicks it, while enabled only waits, so
    // only the press case must log a click.
    const Case cases[] = {{"wait IDD_PROBE\npress Off 5000\n", true},
                          {"wait IDD_PROBE\nenabled Off 5000\n", false}};
    for (const Case& c : cases) {
        const Hwnd hwnd = Open();
        auto running = Start(c.script);
        // The button comes on while the script is waiting for it.
        std::this_thread::sleep_for(milliseconds(100));
        // The button is enabled through a posted window task while the script is still inside its
        // 5000 ms wait.
        ASSERT_TRUE(
            PostWindowTask(hwnd, [](Dialog& d) { d.GetControl(kDisabledButton)->Enable(true); }));
        const auto failure = running.get();
        ASSERT_FALSE(failure) << failure->message;
        const auto events = Events(hwnd);
        EXPECT_EQ(std::find(events.begin(), events.end(),
                            CommandEvent(kDisabledButton, CommandCode::Clicked)) != events.end(),
                  c.clicked)
            << c.script;
        // Closing the probe before the next case lets that case's Open and wait find a fresh
        // window.
        modal_.reset();
    }
}

TEST_F(HeadlessScriptRun, FailuresNameTheLineAndWhatWentWrong) {
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"timeout 50\nwait IDD_NEVER\n", 2, "no window IDD_NEVER within 50 ms"},
        {"wait IDD_NEVER 30\n", 1, "no window IDD_NEVER within 30 ms"},
        {"click 1018\n", 1, "no window to act on: wait for one first"},
        {"wait IDD_PROBE\n\nclick 4242\n", 3, "no control 4242 in IDD_PROBE"},
        {"wait IDD_PROBE\npress Off 60\n", 2,
         "no enabled button \"Off\" in IDD_PROBE within 60 ms"},
        {"wait IDD_PROBE\nenabled Off 50\n", 2,
         "no enabled button \"Off\" in IDD_PROBE within 50 ms"},
        {"wait IDD_PROBE\npress Hidden 30\n", 2,
         "no enabled button \"Hidden\" in IDD_PROBE within 30 ms"},
        {"wait IDD_PROBE\ngone 40\n", 2, "the window IDD_PROBE still open after 40 ms"},
        {"box ok 30\n", 1, "no message box within 30 ms"},
    };
    // One probe stays open for all cases, while each Run builds a new script.
    Open();
    for (const Case& c : cases) {
        const auto failure = Run(c.script);
        ASSERT_TRUE(failure) << c.script;
        EXPECT_EQ(failure->line, c.line) << c.script;
        EXPECT_EQ(failure->message, c.message) << c.script;
    }
}

TEST_F(HeadlessScriptRun, AnswersTheBoxesTheWindowAsks) {
    const Hwnd hwnd = Open([](Probe& probe) {
        // The Print command opens a yes/no box inside the command handler, so the handler stays
        // blocked until the script answers, then logs the answer as an integer.
        probe.onCommand = [](Probe& p, const Command& command) {
            if (command.id != kPrint) return false;
            const DialogResult answer =
                MessageBox("Print both files?\nThey are large.", "Probe", MessageBoxButtons::YesNo,
                           MessageBoxIcon::Question, p.GetHwnd());
            p.events.push_back("answer " + std::to_string(static_cast<int>(answer)));
            return true;
        };
    });
    // The first box is answered no; click 1018 then presses Print again and the second box is
    // answered yes.
    const auto failure = Run("wait IDD_PROBE\npress Print\nbox no 2000\nclick 1018\nbox yes\n");
    ASSERT_FALSE(failure) << failure->line << ": " << failure->message;
    // Each answered box is one tab-separated record of caption, text with its newline written as
    // backslash-n, and the answer word.
    EXPECT_EQ(out_.str(),
              "box\tProbe\tPrint both files?\\nThey are large.\tno\n"
              "box\tProbe\tPrint both files?\\nThey are large.\tyes\n");
    std::vector<std::string> answers;
    for (const auto& event : Events(hwnd))
        if (event.rfind("answer ", 0) == 0) answers.push_back(event);
    EXPECT_EQ(answers, (std::vector<std::string>{"answer 7", "answer 6"}));
}

TEST_F(HeadlessScriptRun, AnswersTheOpenFileDialogsTheWindowOpens) {
    const Hwnd hwnd = Open([](Probe& probe) {
        // The handler opens a multi-select file dialog with two filters, starting at the second,
        // and after it closes logs its result, the chosen paths and the filter index.
        probe.onCommand = [](Probe& p, const Command& command) {
            if (command.id != kPrint) return false;
            FileDialogRequest request;
            request.filter = "PDF(*.pdf)|*.pdf; |TIFF(*.tif)|*.tif; |";
            request.filterIndex = 2;
            request.multiSelect = true;
            request.bufferSize = 4096;
            request.owner = p.GetHwnd();
            FileDialog chooser(request);
            std::string event = "files " + std::to_string(static_cast<int>(chooser.DoModal()));
            for (const std::string& path : chooser.Paths()) event += " " + path;
            event += " index " + std::to_string(chooser.FilterIndex());
            p.events.push_back(event);
            return true;
        };
    });
    // Both paths share one line before the optional time; click 1018 then opens the dialog again
    // and the script cancels it.
    const auto failure =
        Run("wait IDD_PROBE\npress Print\nfiles /tmp/a.pdf /tmp/b.tif 2000\nclick 1018\n"
            "files cancel\n");
    ASSERT_FALSE(failure) << failure->line << ": " << failure->message;
    // The record holds the program's filter string, then the chosen paths joined by spaces, or the
    // word cancel.
    EXPECT_EQ(out_.str(),
              "files\tPDF(*.pdf)|*.pdf; |TIFF(*.tif)|*.tif; |\t/tmp/a.pdf /tmp/b.tif\n"
              "files\tPDF(*.pdf)|*.pdf; |TIFF(*.tif)|*.tif; |\tcancel\n");
    std::vector<std::string> chosen;
    for (const auto& event : Events(hwnd))
        if (event.rfind("files ", 0) == 0) chosen.push_back(event);
    EXPECT_EQ(chosen, (std::vector<std::string>{"files 1 /tmp/a.pdf /tmp/b.tif index 2",
                                                "files 2 index 1"}));
}

TEST_F(HeadlessScriptRun, BoxesAfterTheScriptTakeTheirDefault) {
    // A script that only sets a time-out ends at once; a box opened on the backend afterwards,
    // with nothing queued, gets Yes, and does so before OpenMessageBox returns, since given is
    // read right after the call.
    ASSERT_FALSE(Run("timeout 100\n"));
    std::optional<DialogResult> given;
    backend_->OpenMessageBox({"Go on?", "Probe", MessageBoxButtons::YesNo}, 7,
                             [&given](DialogResult answer) { given = answer; });
    EXPECT_EQ(given, DialogResult::Yes);
}

TEST_F(HeadlessScriptRun, StopEndsAWaitAsTheProgramEnding) {
    auto running = Start("timeout 60000\nwait IDD_NEVER\n");
    std::this_thread::sleep_for(milliseconds(50));
    script_->Stop();
    const auto failure = running.get();  // the watchdog fails a wait that goes on
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->line, 2);
    EXPECT_EQ(failure->message, "the program ended before the script did");
}

TEST_F(HeadlessScriptRun, TheProgramRunsBesideItsScript) {
    TempDir dir;
    // The program shows the probe until the script presses Cancel.
    const auto program = [] {
        ModalThread window([] { return std::make_unique<Probe>(SampleTemplate()); });
        EXPECT_TRUE(window.Wait());
        return window.Result() == DialogResult::Cancel ? 5 : 0;
    };
    EXPECT_EQ(
        RunWithScript(*backend_, dir.Write("good", "wait IDD_PROBE\npress Cancel\n"), program), 5);
    // A program that ends first fails its script.
    EXPECT_EQ(
        RunWithScript(*backend_, dir.Write("long", "wait IDD_NEVER 60000\n"), [] { return 0; }),
        kScriptFailedStatus);
    // A "wait" without a name fails loading and a missing file fails opening; both give
    // kScriptFailedStatus even though the program returns 0.
    EXPECT_EQ(RunWithScript(*backend_, dir.Write("bad", "wait\n"), [] { return 0; }),
              kScriptFailedStatus);
    EXPECT_EQ(RunWithScript(*backend_, dir / "missing", [] { return 0; }), kScriptFailedStatus);
}

}  // namespace
}  // namespace pdv::test
