#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Backend.h"

namespace pdv {

// Where a console backend writes and whom it can ask.
struct ConsoleOptions {
    std::FILE* out = stdout;     // report lines
    std::FILE* errors = stderr;  // boxes, prompts, the run's summary
    // Descriptor a person answers on, -1 when nobody can answer. Read a line at a time.
    int keyboard = -1;
    // Progress comes once a second for a person watching a terminal, else on every tenth.
    bool outIsTerminal = false;
    std::function<std::chrono::steady_clock::time_point()> clock = [] {
        return std::chrono::steady_clock::now();
    };

    // The process's own streams: the keyboard is standard input when it and standard error are
    // both a terminal.
    static ConsoleOptions Standard();
};

// For terminals and scripts; nobody operates windows here. Every text written is escaped
// (ConsoleText.h), so a line is always one whole line of ours.
//
// Standard error:
//   <caption> [<icon>]: <line>       each line of a box
//   <title> [prompt]: <line>         each label of a window that asks (wstyle::kQuestion) when it
//                                    shows
//   <caption> [keys]: ...            the keys that answer, when a person can answer; the answer
//                                    is a key and Enter (Enter alone and Esc are keys too)
//   <caption> [answer]: <answer>     a question answered by its default, nobody being there
//   summary: ...                     notes of the run (Note, NoteStream::Errors)
// Questions are asked one at a time, in the order they came; the asking thread goes on with its
// loop meanwhile (the reply comes from the keyboard's thread). File dialogs are cancelled.
//
// Standard output, one line per event, fields separated by a tab:
//   progress<TAB><title><TAB><percent><TAB><labels...>
//       a progress bar reached another tenth (once a second on a terminal), with the window's
//       visible labels (a print's progress names its printer and file there)
//   row<TAB><title><TAB><row><TAB><texts...>
//       a list row was added or its texts changed (row counted from 0, one field per column)
//   notes of the run (Note, NoteStream::Out)
// When a window becomes visible its progress bars and list rows are reported as they stand.
// Windows that can only wait for a person (wstyle::kNeedsPerson) are closed at once.
class ConsoleBackend : public Backend {
  public:
    explicit ConsoleBackend(std::FILE* out = stdout);
    explicit ConsoleBackend(ConsoleOptions options);
    ~ConsoleBackend() override;
    std::string_view Name() const override { return "console"; }

    void OpenMessageBox(const MessageBoxRequest& request, ModalId id, BoxReply reply) override;
    void CloseModal(ModalId id) override;

    void WindowChanged(const Dialog& dialog, unsigned what) override;
    void ControlChanged(const Dialog& dialog, const Control& control,
                        const ControlChange& change) override;
    void WindowDestroyed(Hwnd hwnd) override;
    // Nobody operates windows here; a person at the keyboard answers questions.
    Attendance Attended() const override {
        return KeyboardThere() ? Attendance::AnswersQuestions : Attendance::Nobody;
    }
    void Note(NoteStream stream, std::string_view line) override;

  private:
    // A question waiting for the keyboard: a box's, or a window's buttons.
    struct Question {
        ModalId box = 0;  // 0: a window's
        Hwnd window = 0;
        std::string caption;
        std::vector<std::pair<char, std::string>> keys;  // key, what it answers
        std::function<void(char)> answer;                // the key read; '\n' Enter, 0x1B Esc
    };

    bool KeyboardThere() const { return options_.keyboard >= 0; }
    void ReportControl(const Dialog& dialog, const Control& control, int item);
    void ReportProgress(const Dialog& dialog, const Control& bar);
    void ShowQuestionWindow(const Dialog& dialog);
    void WriteLine(std::FILE* stream, const std::string& line);
    void Ask(Question question);
    void Withdraw(const std::function<bool(const Question&)>& which);
    void KeyboardLoop();

    ConsoleOptions options_;
    std::mutex mutex_;  // guards everything below and keeps the lines of one event together
    struct Progress {
        int percent = -1;
        std::chrono::steady_clock::time_point at;
    };
    std::map<std::pair<Hwnd, int>, Progress> lastProgress_;
    std::deque<Question> questions_;
    bool asking_ = false;  // the front question's keys were written
    bool stopping_ = false;
    int wake_[2] = {-1, -1};  // wakes the keyboard's thread when a question is withdrawn
    std::thread keyboard_;
};

}  // namespace pdv
