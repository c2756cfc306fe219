#pragma once

#include <chrono>
#include <condition_variable>
#include <istream>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/BackendChoice.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace pdv {

// A script that operates the program's windows on the headless backend, one command a line, as a
// person would (the README describes the language). It runs on a thread of its own beside the
// program. Every wait has a time-out; a command that fails or times out ends the script with the
// line that failed.
//
// From its making until it ends, the backend holds message boxes open for the script to answer.
class HeadlessScript {
  public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    struct Failure {
        int line = 0;
        std::string message;
    };

    // `out` receives the dumps and the boxes the script answers.
    HeadlessScript(HeadlessBackend& backend, std::ostream& out);

    // Reads the whole script; the first bad line fails before anything runs.
    std::optional<Failure> Load(std::istream& script);
    // Runs the commands in order; nothing when all were done. Afterwards boxes are no longer held:
    // an open one, and any later one, takes its default answer.
    std::optional<Failure> Run();
    // Ends the run: a wait in progress, and every later one, fails at once.
    void Stop();

    struct Command {
        enum class Verb {
            Timeout,
            Wait,
            Gone,
            Dump,
            Press,
            Enabled,
            Close,
            Box,
            Files,
            Sleep,
            Input
        };
        Verb verb = Verb::Input;
        int line = 0;
        std::string word;                    // Wait: template name; Press: button text
        std::chrono::milliseconds time{-1};  // the time-out or sleep; -1: the default time-out
        DialogResult answer = DialogResult::None;  // Box; Files: Ok with input.files, or Cancel
        UserInput input;
    };
    // Parses one line; nothing for blank and comment lines, else the command or an error text.
    static std::optional<Command> Parse(std::string_view line, std::string& error);

  private:
    // What went wrong, empty when the command was done.
    std::string Execute(const Command& command);
    // Waits for an enabled button of that text; clicks it when `click` is set.
    std::string Press(const std::string& text, std::chrono::milliseconds timeout, bool click);
    std::string Post(UserInput input);
    std::string Answer(DialogResult answer, std::chrono::milliseconds timeout);
    std::string AnswerFiles(const Command& command, std::chrono::milliseconds timeout);
    // Sleeps unless stopped; false when stopped.
    bool Sleep(std::chrono::milliseconds time);
    void Release();

    HeadlessBackend& backend_;
    std::ostream& out_;
    std::vector<Command> commands_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    Hwnd window_ = 0;
    std::string windowName_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
};

// The exit status of a program whose script failed.
constexpr int kScriptFailedStatus = 3;

// Runs the program with the script of the file at `path` driving it. A failure of the script ends
// the program at once with kScriptFailedStatus and a line on standard error naming the script's
// line; so does a program that ends before its script did.
int RunWithScript(HeadlessBackend& backend, const std::string& path, const ProgramRun& program);

}  // namespace pdv
