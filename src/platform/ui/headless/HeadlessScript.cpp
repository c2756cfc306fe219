/*
 * Loads a line-based script into Commands, then runs them on a thread of its own while the program
 * runs on the calling thread, acting through short-lived HeadlessDriver objects over the shared
 * backend. Commands share state: timeout sets the default time-out for later waits, and wait sets
 * the window that later window commands act on. When the program ends, its thread calls Stop,
 * which fails any wait in progress. Run then releases the backend so held and later boxes take
 * default answers, and RunWithScript picks the exit status.
 */
#include "platform/ui/headless/HeadlessScript.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>
#include <utility>

#include "platform/ui/DialogDump.h"
#include "platform/ui/InputScript.h"
#include "platform/ui/TextChars.h"
#include "platform/ui/headless/HeadlessDriver.h"

namespace pdv {
namespace {

using Verb = HeadlessScript::Command::Verb;
using std::chrono::milliseconds;

// How often a press looks again for its button to be there and enabled.
constexpr milliseconds kPressPoll{20};

// Only spaces are stripped; tabs stay part of the text.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// A time in milliseconds; false unless the word is a whole non-negative number.
bool ToTime(std::string_view word, milliseconds& time) {
    long value = 0;
    // from_chars parses into a long, and the end check rejects trailing text: "250" gives 250 ms,
    // but "250ms" and "-5" are refused.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || word.empty() || value < 0)
        return false;
    time = milliseconds(value);
    return true;
}

// The optional time-out that ends a line; false when something else is there.
bool OptionalTimeout(std::string_view rest, milliseconds& time, std::string& error) {
    // NextWord takes the next word off rest. After the template of "wait Main 500" it yields
    // "500", and "wait Main 500 x" fails because text remains.
    const std::string_view word = NextWord(rest);
    if (word.empty()) return true;
    if (ToTime(word, time) && Trimmed(rest).empty()) return true;
    error = "a time-out in milliseconds expected, not \"" + std::string(word) + "\"";
    return false;
}

// One line per box: line breaks and tabs of its texts written as \n and \t.
std::string Escaped(std::string_view text) {
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR followed by LF is skipped, so CRLF yields one \n rather than two; a lone CR also
        // becomes \n.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' || text[i] == '\r')
            escaped += "\\n";
        else if (text[i] == '\t')
            escaped += "\\t";
        else
            escaped += text[i];
    }
    return escaped;
}

// Parse maps words back to answers through these names, so the names must stay distinct. None and
// any unlisted value give "none", which Parse never accepts.
const char* AnswerName(DialogResult answer) {
    switch (answer) {
        case DialogResult::Ok:
            return "ok";
        case DialogResult::Cancel:
            return "cancel";
        case DialogResult::Yes:
            return "yes";
        case DialogResult::No:
            return "no";
        case DialogResult::None:
            break;
    }
    return "none";
}

}  // namespace

HeadlessScript::HeadlessScript(HeadlessBackend& backend, std::ostream& out)
    : backend_(backend), out_(out) {
    // Because holding starts at construction, a box the program opens before the script reaches
    // its box line waits for it instead of taking its default answer.
    backend_.HoldUnscripted(true);
}

std::optional<HeadlessScript::Command> HeadlessScript::Parse(std::string_view line,
                                                             std::string& error) {
    // The error is cleared first so a caller can tell a skipped line (nothing, with an empty
    // error) from a bad one.
    error.clear();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view rest = line;
    const std::string_view verb = NextWord(rest);
    if (verb.empty() || verb.front() == '#') return std::nullopt;
    Command command;
    if (verb == "timeout" || verb == "sleep") {
        command.verb = verb == "timeout" ? Verb::Timeout : Verb::Sleep;
        // The time is required here; other verbs leave it at -1, which means the default time-out.
        if (!ToTime(NextWord(rest), command.time) || !Trimmed(rest).empty()) {
            error = std::string(verb) + " needs a time in milliseconds";
            return std::nullopt;
        }
        return command;
    }
    if (verb == "wait") {
        command.verb = Verb::Wait;
        command.word = NextWord(rest);
        if (command.word.empty()) {
            error = "wait needs a window's template name";
            return std::nullopt;
        }
        if (!OptionalTimeout(rest, command.time, error)) return std::nullopt;
        return command;
    }
    if (verb == "gone" || verb == "dump" || verb == "close") {
        command.verb = verb == "gone" ? Verb::Gone : verb == "dump" ? Verb::Dump : Verb::Close;
        if (command.verb == Verb::Gone) {
            if (!OptionalTimeout(rest, command.time, error)) return std::nullopt;
        } else if (!Trimmed(rest).empty()) {
            error = std::string(verb) + " takes nothing more";
            return std::nullopt;
        }
        return command;
    }
    if (verb == "press" || verb == "enabled") {
        command.verb = verb == "press" ? Verb::Press : Verb::Enabled;
        // A last word that is a number is the time-out, not part of the text.
        std::string_view text = Trimmed(rest);
        // Only a number after the last space counts. "press Page 2 500" gives the text "Page 2"
        // and 500 ms, but "press Page 2" reads 2 as the time-out and the text as "Page". "press 2"
        // has no space, so it presses "2".
        const std::size_t space = text.rfind(' ');
        if (space != std::string_view::npos && ToTime(text.substr(space + 1), command.time))
            text = Trimmed(text.substr(0, space));
        command.word = text;
        if (command.word.empty()) {
            error = std::string(verb) + " needs a button's text";
            return std::nullopt;
        }
        return command;
    }
    if (verb == "box") {
        command.verb = Verb::Box;
        const std::string_view answer = NextWord(rest);
        for (DialogResult known :
             {DialogResult::Ok, DialogResult::Cancel, DialogResult::Yes, DialogResult::No}) {
            // The word is compared against each known name; an unknown word leaves answer at None
            // and fails below.
            if (answer == AnswerName(known)) command.answer = known;
        }
        if (command.answer == DialogResult::None) {
            error = "box needs ok, cancel, yes or no";
            return std::nullopt;
        }
        if (!OptionalTimeout(rest, command.time, error)) return std::nullopt;
        return command;
    }
    if (verb == "files") {
        // Absolute paths or "cancel"; a last word that is a number is the time-out.
        command.verb = Verb::Files;
        std::vector<std::string> words;
        for (auto word = NextWord(rest); !word.empty(); word = NextWord(rest))
            words.emplace_back(word);
        // The size check keeps a lone number from being read as a time-out. "files 300" fails as a
        // non-absolute path, while "files cancel 300" cancels with 300 ms.
        if (words.size() > 1 && ToTime(words.back(), command.time)) words.pop_back();
        if (words == std::vector<std::string>{"cancel"}) {
            command.answer = DialogResult::Cancel;
            return command;
        }
        for (const std::string& word : words) {
            // Words are never empty here, so front is readable; "cancel" mixed with paths also
            // fails here.
            if (word.front() != '/') {
                error = "files needs cancel or absolute paths, not \"" + word + "\"";
                return std::nullopt;
            }
        }
        if (words.empty()) {
            error = "files needs cancel or absolute paths";
            return std::nullopt;
        }
        command.answer = DialogResult::Ok;
        command.input.files = std::move(words);
        return command;
    }
    auto input = ParseScriptLine(line, error);
    if (!input) return std::nullopt;
    command.input = std::move(*input);
    return command;
}

std::optional<HeadlessScript::Failure> HeadlessScript::Load(std::istream& script) {
    std::string line;
    // The count includes blank and comment lines, so a Failure names the line as it stands in the
    // file.
    for (int number = 1; std::getline(script, line); ++number) {
        std::string error;
        auto command = Parse(line, error);
        if (!error.empty()) return Failure{number, error};
        if (!command) continue;
        command->line = number;
        commands_.push_back(std::move(*command));
    }
    return std::nullopt;
}

std::optional<HeadlessScript::Failure> HeadlessScript::Run() {
    std::optional<Failure> failure;
    for (const Command& command : commands_) {
        std::string error = Execute(command);
        if (error.empty()) continue;
        std::lock_guard lock(mutex_);
        // Once Stop has been called, the command's own message is replaced by the program's end.
        if (stop_) error = "the program ended before the script did";
        failure = Failure{command.line, error};
        break;
    }
    // Release runs after success and failure alike, so boxes held for the script are answered on
    // either path.
    Release();
    return failure;
}

void HeadlessScript::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    backend_.StopWaits();
}

void HeadlessScript::Release() {
    backend_.SetAttended(Attendance::Nobody);
    // Holding ends before the drain, so a box opened during it is not held with nobody left to
    // answer it. Each held box gets its default answer, and each held file dialog a
    // default-constructed one.
    backend_.HoldUnscripted(false);
    while (auto box = backend_.WaitForHeldBox(milliseconds(0)))
        backend_.AnswerHeldBox(DefaultAnswer(*box));
    while (backend_.WaitForHeldFileDialog(milliseconds(0)))
        backend_.AnswerHeldFileDialog(FileDialogAnswer{});
}

bool HeadlessScript::Sleep(milliseconds time) {
    std::unique_lock lock(mutex_);
    // wait_for with a predicate returns whether stop_ was set, so true means the full time passed
    // unstopped.
    return !stopped_.wait_for(lock, time, [this] { return stop_; });
}

std::string HeadlessScript::Execute(const Command& command) {
    // A time of -1 selects the current default. After "timeout 2000", "wait Main" waits 2000 ms
    // and "wait Main 100" waits 100.
    const milliseconds timeout = command.time.count() >= 0 ? command.time : timeout_;
    if (command.verb == Verb::Timeout) {
        timeout_ = command.time;
        return {};
    }
    if (command.verb == Verb::Sleep) return Sleep(command.time) ? "" : "stopped";
    if (command.verb == Verb::Wait) {
        const auto hwnd = HeadlessDriver(backend_, timeout).WaitForWindow(command.word);
        if (!hwnd)
            return "no window " + command.word + " within " + std::to_string(timeout.count()) +
                   " ms";
        window_ = *hwnd;
        windowName_ = command.word;
        return {};
    }
    // Boxes and file dialogs are answered without a current window; every later verb needs one set
    // by wait.
    if (command.verb == Verb::Box) return Answer(command.answer, timeout);
    if (command.verb == Verb::Files) return AnswerFiles(command, timeout);
    if (window_ == 0) return "no window to act on: wait for one first";
    switch (command.verb) {
        case Verb::Gone:
            if (HeadlessDriver(backend_, timeout).WaitForClose(window_)) return {};
            return "the window " + windowName_ + " still open after " +
                   std::to_string(timeout.count()) + " ms";
        case Verb::Dump: {
            // An empty result from Inspect is taken to mean the window is gone.
            const auto dump =
                HeadlessDriver(backend_, timeout_).Inspect(window_, [](const Dialog& dialog) {
                    return DumpDialog(dialog);
                });
            if (!dump) return "the window " + windowName_ + " is gone";
            out_ << *dump << std::flush;
            return {};
        }
        case Verb::Press:
            return Press(command.word, timeout, true);
        case Verb::Enabled:
            return Press(command.word, timeout, false);
        case Verb::Close:
            return Post(UserInput::Of(InputKind::Close));
        default:
            return Post(command.input);
    }
}

std::string HeadlessScript::Press(const std::string& text, milliseconds timeout, bool click) {
    // A person waits for the button to be there and enabled, as for a window.
    HeadlessDriver driver(backend_, timeout_);
    // The deadline is checked after each look, so even a time-out of 0 inspects once before
    // failing.
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto id = driver.Inspect(window_, [&text](const Dialog& dialog) {
            for (const auto& control : dialog.Controls()) {
                if (control->Kind() == ControlKind::Button && control->IsVisible() &&
                    control->IsEnabled() && ShownText(control->Text()) == text)
                    return control->Id();
            }
            // Id 0 stands for no button matched yet.
            return 0;
        });
        if (!id) return "the window " + windowName_ + " is gone";
        if (*id != 0) return click ? Post(UserInput::Of(InputKind::Click, *id)) : std::string();
        if (std::chrono::steady_clock::now() >= until)
            return "no enabled button \"" + text + "\" in " + windowName_ + " within " +
                   std::to_string(timeout.count()) + " ms";
        // Polls every kPressPoll; a Stop during the pause ends the press.
        if (!Sleep(kPressPoll)) return "stopped";
    }
}

std::string HeadlessScript::Post(UserInput input) {
    HeadlessDriver driver(backend_, timeout_);
    // A control named by the input is checked first, so the failure can say whether the window or
    // the control is missing.
    if (input.control != 0) {
        const int id = input.control;
        const auto exists = driver.Inspect(
            window_, [id](const Dialog& dialog) { return dialog.GetControl(id) != nullptr; });
        if (!exists) return "the window " + windowName_ + " is gone";
        if (!*exists) return "no control " + std::to_string(id) + " in " + windowName_;
    }
    if (!driver.Post(window_, std::move(input)))
        return "the window " + windowName_ + " did not take it";
    return {};
}

std::string HeadlessScript::Answer(DialogResult answer, milliseconds timeout) {
    const auto box = HeadlessDriver(backend_, timeout).WaitForBox();
    if (!box) return "no message box within " + std::to_string(timeout.count()) + " ms";
    // One tab-separated line per answered box gives caption, text and answer, escaped so embedded
    // line breaks keep it on one line.
    out_ << "box\t" << Escaped(box->caption) << "\t" << Escaped(box->text) << "\t"
         << AnswerName(answer) << "\n"
         << std::flush;
    backend_.AnswerHeldBox(answer);
    return {};
}

std::string HeadlessScript::AnswerFiles(const Command& command, milliseconds timeout) {
    const auto request = HeadlessDriver(backend_, timeout).WaitForFileDialog();
    if (!request) return "no open-file dialog within " + std::to_string(timeout.count()) + " ms";
    FileDialogAnswer answer;
    answer.chosen = command.answer == DialogResult::Ok;
    answer.paths = command.input.files;
    // The request's filter index is passed back unchanged. For the printed line, chosen paths are
    // joined with spaces: "files /a /b" prints /a /b, and a cancel prints cancel.
    answer.filterIndex = request->filterIndex;
    std::string chosen = "cancel";
    if (answer.chosen) {
        chosen.clear();
        for (const std::string& path : answer.paths) chosen += (chosen.empty() ? "" : " ") + path;
    }
    out_ << "files\t" << Escaped(request->filter) << "\t" << Escaped(chosen) << "\n" << std::flush;
    backend_.AnswerHeldFileDialog(std::move(answer));
    return {};
}

int RunWithScript(HeadlessBackend& backend, const std::string& path, const ProgramRun& program) {
    const auto report = [&path](const HeadlessScript::Failure& failure) {
        std::cerr << "PDV: script " << path << " line " << failure.line << ": " << failure.message
                  << "\n";
    };
    std::ifstream in(path);
    if (!in) {
        std::cerr << "PDV: cannot read the script " << path << "\n";
        return kScriptFailedStatus;
    }
    HeadlessScript script(backend, std::cout);
    if (auto bad = script.Load(in)) {
        report(*bad);
        return kScriptFailedStatus;
    }
    std::mutex mutex;
    bool programEnded = false;
    std::optional<HeadlessScript::Failure> failure;
    // programEnded and failure, guarded by mutex, decide which thread reports: the driver thread
    // while the program still runs, the calling thread once it has ended.
    std::thread driver([&] {
        auto failed = script.Run();
        std::lock_guard lock(mutex);
        if (failed && !programEnded) {
            // The program may be waiting for what never happens: end it here.
            report(*failed);
            std::cout.flush();
            std::fflush(nullptr);
            // _Exit skips destructors and exit handlers, so output is flushed by hand first.
            // Without this, a program waiting for input the script will never give would hang.
            std::_Exit(kScriptFailedStatus);
        }
        failure = std::move(failed);
    });
    const int status = program();
    {
        std::lock_guard lock(mutex);
        programEnded = true;
    }
    // Calling Stop once the program returns fails any wait or sleep still in progress, so join
    // does not block until a time-out.
    script.Stop();
    driver.join();
    if (failure) {
        report(*failure);
        return kScriptFailedStatus;
    }
    return status;
}

}  // namespace pdv
