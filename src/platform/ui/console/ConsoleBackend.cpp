/*
 * Reports dialogs on plain streams: boxes, prompts and answers go to the errors stream, progress
 * and list rows to the out stream, each as one escaped line written under mutex_. Questions, from
 * yes/no boxes and from windows styled as questions, wait in questions_. A keyboard thread writes
 * the front question's keys, reads typed lines through poll, and calls the front question's
 * answer. Ask and Withdraw wake that thread through the wake_ pipe. With no keyboard, boxes take
 * their default at once and question windows are only shown. lastProgress_ throttles progress per
 * window and control and is cleared when a window is destroyed.
 */
#include "platform/ui/console/ConsoleBackend.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/ui/Buttons.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TextChars.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ValueControls.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/console/ConsoleText.h"

namespace pdv {
namespace {

constexpr char kEnter = '\n';
constexpr char kEsc = 0x1B;
// On a terminal, progress is written at most this often; logs step by tenths instead.
constexpr auto kTerminalProgressEvery = std::chrono::seconds(1);

// None, and any value not listed, is shown as "message".
const char* IconWord(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Error:
            return "error";
        case MessageBoxIcon::Warning:
            return "warning";
        case MessageBoxIcon::Question:
            return "question";
        case MessageBoxIcon::Information:
            return "information";
        case MessageBoxIcon::None:
            break;
    }
    return "message";
}

// Any result other than Yes, No or Cancel, Ok and None included, is shown as "OK".
const char* AnswerWord(DialogResult answer) {
    switch (answer) {
        case DialogResult::Yes:
            return "Yes";
        case DialogResult::No:
            return "No";
        case DialogResult::Cancel:
            return "Cancel";
        default:
            return "OK";
    }
}

// The lines of a text, without their line ends.
std::vector<std::string_view> Lines(std::string_view text) {
    // For "a\r\nb\n" the loop gives {"a", "b"}: a final line end adds no empty line. An empty text
    // still gives one empty line.
    std::vector<std::string_view> lines;
    while (true) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (eol == std::string_view::npos || eol + 1 == text.size()) break;
        text.remove_prefix(eol + 1);
    }
    return lines;
}

// The key a button answers to: its mnemonic, else the first letter or digit of its text that no
// earlier button took.
char ButtonKey(std::string_view text, const std::vector<std::pair<char, std::string>>& taken) {
    // Keys are compared lowercased and must be a letter or digit; the taken list holds only the
    // keys of earlier buttons.
    const auto free = [&](char c) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return std::isalnum(static_cast<unsigned char>(c)) &&
               std::none_of(taken.begin(), taken.end(),
                            [c](const auto& k) { return k.first == c; });
    };
    // "&Save" gives 's'. For buttons "Save" then "Skip", the second finds 's' taken and takes 'k'.
    const size_t mark = text.find('&');
    if (mark != std::string_view::npos && mark + 1 < text.size() && free(text[mark + 1]))
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[mark + 1])));
    for (const char c : text) {
        if (free(c)) return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // 0 when no letter or digit is free, for example for "..."; the caller leaves that button
    // without a key.
    return 0;
}

// The key of a line a person typed: its first character, Enter for an empty line.
char KeyOfLine(std::string_view line) {
    // "Yes" gives 'y' and "NO" gives 'n'; only the first character counts, so "yesterday" also
    // answers y.
    if (line.empty()) return kEnter;
    if (line[0] == kEsc) return kEsc;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
}

// {'y',"Yes"},{'n',"No"},{'\n',"OK"} gives "y and Enter = Yes, n and Enter = No, Enter = OK".
std::string KeysText(const std::vector<std::pair<char, std::string>>& keys) {
    std::string text;
    for (const auto& [key, meaning] : keys) {
        if (!text.empty()) text += ", ";
        if (key == kEnter)
            text += "Enter";
        else if (key == kEsc)
            text += "Esc";
        else
            text += std::string(1, key) + " and Enter";
        text += " = " + meaning;
    }
    return text;
}

}  // namespace

// Prompts are written to the errors stream, so standard input is used as the keyboard only when
// standard error is a terminal too.
ConsoleOptions ConsoleOptions::Standard() {
    ConsoleOptions options;
    if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) options.keyboard = STDIN_FILENO;
    options.outIsTerminal = isatty(STDOUT_FILENO);
    return options;
}

// The out stream is replaced and its terminal test redone for it, but the keyboard is still
// decided from the process's standard input and error.
ConsoleBackend::ConsoleBackend(std::FILE* out)
    : ConsoleBackend([out] {
          ConsoleOptions options = ConsoleOptions::Standard();
          options.out = out;
          options.outIsTerminal = isatty(fileno(out));
          return options;
      }()) {}

ConsoleBackend::ConsoleBackend(ConsoleOptions options) : options_(std::move(options)) {
    // Without a keyboard there is no pipe and no thread; wake_ stays {-1, -1}.
    if (options_.keyboard < 0) return;
    // Non-blocking, so the keyboard thread's drain loop ends when the pipe is empty and a write
    // never stalls the caller.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        options_.keyboard = -1;  // nobody could ever be told to stop waiting: ask nobody
        return;
    }
    keyboard_ = std::thread([this] { KeyboardLoop(); });
}

// stopping_ is set under the lock and then a byte wakes poll, so the thread sees the flag on its
// next pass and returns. The descriptors are closed only after the join, so the thread never polls
// a closed one.
ConsoleBackend::~ConsoleBackend() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
    if (keyboard_.joinable()) keyboard_.join();
    for (const int fd : wake_) {
        if (fd >= 0) close(fd);
    }
}

// Each line is flushed at once, so a reader of the stream sees whole events as they happen.
void ConsoleBackend::WriteLine(std::FILE* stream, const std::string& line) {
    std::fputs(line.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void ConsoleBackend::Note(NoteStream stream, std::string_view line) {
    std::lock_guard lock(mutex_);
    WriteLine(stream == NoteStream::Out ? options_.out : options_.errors, ConsoleEscape(line));
}

// The box is printed before any answer. Boxes other than YesNo are answered Ok at once, and a
// YesNo box with no keyboard gets its default answer, printed as [answer]. Otherwise the question
// is queued and this returns without waiting; the reply comes later from the keyboard thread.
void ConsoleBackend::OpenMessageBox(const MessageBoxRequest& request, ModalId id, BoxReply reply) {
    const std::string caption = ConsoleEscape(request.caption);
    {
        std::lock_guard lock(mutex_);
        const std::string prefix = caption + " [" + IconWord(request.icon) + "]: ";
        for (const std::string_view line : Lines(request.text))
            WriteLine(options_.errors, prefix + ConsoleEscape(line));
    }
    if (request.buttons != MessageBoxButtons::YesNo) return reply(DialogResult::Ok);
    const DialogResult fallback = DefaultAnswer(request);
    if (!KeyboardThere()) {
        {
            std::lock_guard lock(mutex_);
            WriteLine(options_.errors, caption + " [answer]: " + AnswerWord(fallback));
        }
        return reply(fallback);
    }
    Question question;
    question.box = id;
    question.caption = caption;
    question.keys = {{'y', "Yes"}, {'n', "No"}, {kEnter, AnswerWord(fallback)}};
    // Only y, n and Enter reach this: unknown keys are turned away by the loop, and a closed
    // keyboard answers Enter, which gives the fallback.
    question.answer = [reply = std::move(reply), fallback](char key) {
        reply(key == 'y' ? DialogResult::Yes : key == 'n' ? DialogResult::No : fallback);
    };
    Ask(std::move(question));
}

// Removes the box's queued question so no answer is read for a box that is already closed.
void ConsoleBackend::CloseModal(ModalId id) {
    Withdraw([id](const Question& q) { return q.box == id; });
}

// Callers hold mutex_ and have checked that the control is a progress bar.
void ConsoleBackend::ReportProgress(const Dialog& dialog, const Control& control) {
    const int percent = static_cast<const ProgressBar&>(control).Percent();
    const auto now = options_.clock();
    // A new (window, control) pair starts with percent -1, so its first report never matches and
    // is always written.
    auto [last, added] = lastProgress_.try_emplace({dialog.GetHwnd(), control.Id()});
    const Progress before = last->second;
    if (!added && before.percent == percent) return;
    // Whole steps only: a tenth further (or back) on a log, once a second for a person watching,
    // and always the start and the end.
    const bool edge = percent == 0 || percent == 100 || percent < before.percent;
    const bool step = options_.outIsTerminal ? now - before.at >= kTerminalProgressEvery
                                             : percent / 10 != before.percent / 10;
    if (!added && !edge && !step) return;
    // Only written values are recorded, so the next step is measured from the last line written,
    // not from the last value seen.
    last->second = Progress{percent, now};
    std::string line =
        "progress\t" + ConsoleEscape(dialog.Title()) + "\t" + std::to_string(percent);
    for (const auto& label : dialog.Controls()) {
        if (label->Kind() == ControlKind::Label && label->IsVisible() && !label->Text().empty())
            line += "\t" + ConsoleEscape(label->Text());
    }
    WriteLine(options_.out, line);
}

// An item of -1 writes every row. A row number writes only that row, and a number at or past
// RowCount writes nothing.
void ConsoleBackend::ReportControl(const Dialog& dialog, const Control& control, int item) {
    if (control.Kind() == ControlKind::ProgressBar) return ReportProgress(dialog, control);
    const auto* list = dynamic_cast<const ListView*>(&control);
    if (!list) return;
    const std::string title = ConsoleEscape(dialog.Title());
    const int first = item >= 0 ? item : 0;
    const int end = item >= 0 ? std::min(item + 1, list->RowCount()) : list->RowCount();
    for (int row = first; row < end; ++row) {
        std::string line = "row\t" + title + "\t" + std::to_string(row);
        // A list with no columns still writes the text of column 0.
        for (int column = 0; column < std::max(list->ColumnCount(), 1); ++column)
            line += "\t" + ConsoleEscape(list->ItemText(row, column));
        WriteLine(options_.out, line);
    }
}

// Only changes of visibility are reported. A window that becomes visible reports the current state
// of all its visible controls, or asks its question.
void ConsoleBackend::WindowChanged(const Dialog& dialog, unsigned what) {
    if (!(what & wchange::kVisible)) return;
    const Hwnd hwnd = dialog.GetHwnd();
    if (!dialog.IsVisible()) {
        // A window that asked and hid again was answered by the program itself.
        if (dialog.Template().style & wstyle::kQuestion)
            Withdraw([hwnd](const Question& q) { return q.window == hwnd; });
        return;
    }
    if (dialog.Template().style & wstyle::kQuestion) return ShowQuestionWindow(dialog);
    std::lock_guard lock(mutex_);
    for (const auto& control : dialog.Controls()) {
        if (control->IsVisible()) ReportControl(dialog, *control, -1);
    }
}

// Labels are printed as prompt lines even with no keyboard. Each enabled button with text gets the
// first free key and is remembered with its control id.
void ConsoleBackend::ShowQuestionWindow(const Dialog& dialog) {
    Question question;
    question.window = dialog.GetHwnd();
    question.caption = ConsoleEscape(dialog.Title());
    std::vector<std::pair<char, int>> buttons;
    {
        std::lock_guard lock(mutex_);
        for (const auto& control : dialog.Controls()) {
            if (!control->IsVisible() || control->Text().empty()) continue;
            if (control->Kind() == ControlKind::Label) {
                for (const std::string_view line : Lines(control->Text()))
                    WriteLine(options_.errors,
                              question.caption + " [prompt]: " + ConsoleEscape(line));
            } else if (control->Kind() == ControlKind::Button && control->IsEnabled()) {
                const char key = ButtonKey(control->Text(), question.keys);
                if (!key) continue;
                question.keys.emplace_back(key, ConsoleEscape(ShownText(control->Text())));
                buttons.emplace_back(key, control->Id());
            }
        }
    }
    if (!KeyboardThere()) return;
    // Enter and Esc are the window's own keys: the window decides what they do.
    question.keys.emplace_back(kEnter, "the window's default");
    question.keys.emplace_back(kEsc, "the window's Cancel");
    const Hwnd hwnd = question.window;
    // A button's key posts a click. Any other key, Enter included, posts Return unless it is Esc.
    // The post does not wait for the window.
    question.answer = [hwnd, buttons](char key) {
        for (const auto& [k, id] : buttons) {
            if (k == key) {
                PostUserInput(hwnd, UserInput::Of(InputKind::Click, id));
                return;
            }
        }
        const int vkey = key == kEsc ? vk::kEscape : vk::kReturn;
        PostUserInput(hwnd, UserInput::Of(InputKind::Key).WithValue(vkey));
    };
    Ask(std::move(question));
}

// The wake byte lets the keyboard thread leave poll and write the new question's keys.
void ConsoleBackend::Ask(Question question) {
    {
        std::lock_guard lock(mutex_);
        questions_.push_back(std::move(question));
    }
    (void)!write(wake_[1], "x", 1);
}

// Only the first matching question is removed. The person is told only when it was the one whose
// keys were on screen. The wake makes the thread go on to the next question.
void ConsoleBackend::Withdraw(const std::function<bool(const Question&)>& which) {
    {
        std::lock_guard lock(mutex_);
        const auto found = std::find_if(questions_.begin(), questions_.end(), which);
        if (found == questions_.end()) return;
        if (found == questions_.begin() && asking_) {
            WriteLine(options_.errors, found->caption + " [answer]: none needed any more");
            asking_ = false;
        }
        questions_.erase(found);
    }
    (void)!write(wake_[1], "x", 1);
}

// The keyboard's own thread: it asks the front question, waits for a line without holding the
// lock, and gives the key to whoever asked. Nobody's loop waits for it.
void ConsoleBackend::KeyboardLoop() {
    // typed keeps a partial line across reads until its line end arrives.
    std::string typed;
    bool closed = false;
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            // asking_ makes the keys of the front question print once, not on every pass.
            if (!questions_.empty() && !asking_) {
                const Question& front = questions_.front();
                WriteLine(options_.errors, front.caption + " [keys]: " + KeysText(front.keys));
                asking_ = true;
            }
            // Without a keyboard any more, every question takes what Enter gives.
            while (closed && !questions_.empty()) {
                Question front = std::move(questions_.front());
                questions_.pop_front();
                asking_ = false;
                if (front.answer) front.answer(kEnter);
            }
        }
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {options_.keyboard, POLLIN, 0}};
        // After the keyboard closes, only the wake pipe is polled. With no time-out, a failed poll
        // is simply tried again.
        if (poll(fds, closed ? 1 : 2, -1) < 0) continue;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        // A hang-up or error also leads to a read, which then returns 0 or fails and marks the
        // keyboard closed.
        if (closed || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[256];
        const ssize_t got = read(options_.keyboard, buffer, sizeof buffer);
        if (got <= 0) {
            closed = true;
            continue;
        }
        typed.append(buffer, static_cast<size_t>(got));
        size_t eol;
        // After "y\nn" arrives, 'y' is used and "n" waits for its own line end.
        while ((eol = typed.find('\n')) != std::string::npos) {
            const char key = KeyOfLine(std::string_view(typed).substr(0, eol));
            typed.erase(0, eol + 1);
            std::function<void(char)> answer;
            {
                std::lock_guard lock(mutex_);
                // Lines typed while nothing is queued are dropped.
                if (questions_.empty()) continue;  // typed while nothing was asked
                const Question& front = questions_.front();
                const bool known = std::any_of(front.keys.begin(), front.keys.end(),
                                               [key](const auto& k) { return k.first == key; });
                // Clearing asking_ makes the next pass print the keys again for the same question.
                if (!known) {
                    asking_ = false;  // asked again
                    continue;
                }
                answer = std::move(questions_.front().answer);
                questions_.pop_front();
                asking_ = false;
            }
            // Outside the lock: the answer posts to a window or wakes the asking loop.
            if (answer) answer(key);
        }
    }
}

// Hidden windows and controls write nothing. Progress needs a state change, and a list row needs
// an items change that names a row.
void ConsoleBackend::ControlChanged(const Dialog& dialog, const Control& control,
                                    const ControlChange& change) {
    if (!dialog.IsVisible() || !control.IsVisible()) return;
    const bool progress =
        control.Kind() == ControlKind::ProgressBar && (change.what & change::kState);
    // A row is reported when it is added or re-texted; removals and sorting are not events here.
    const bool row = control.Kind() == ControlKind::ListView && (change.what & change::kItems) &&
                     change.item >= 0;
    if (!progress && !row) return;
    std::lock_guard lock(mutex_);
    ReportControl(dialog, control, change.item);
}

// Withdraw takes the lock itself, so it runs before this method takes it.
void ConsoleBackend::WindowDestroyed(Hwnd hwnd) {
    Withdraw([hwnd](const Question& q) { return q.window == hwnd; });
    std::lock_guard lock(mutex_);
    std::erase_if(lastProgress_, [hwnd](const auto& entry) { return entry.first.first == hwnd; });
}

}  // namespace pdv
