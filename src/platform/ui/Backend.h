#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pdv {

// Ids of the standard answers, with the values the window system gives them.
enum class DialogResult { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { None, Error, Warning, Question, Information };

struct MessageBoxRequest {
    std::string text;  // lines may be separated by "\r\n" or "\n"
    std::string caption;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    DialogResult defaultAnswer = DialogResult::None;  // None: the first button
};

// The only door to a screen. One backend serves the whole process; it is chosen at start.
class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string_view Name() const = 0;
    // Shows a modal box and returns the answer. Callable from any thread.
    virtual DialogResult ShowMessageBox(const MessageBoxRequest& request) = 0;
};

// The process's backend; a console backend until another is installed.
Backend& CurrentBackend();
// Installs a backend for the rest of the process (or until the next call) and returns the old one.
std::unique_ptr<Backend> InstallBackend(std::unique_ptr<Backend> backend);
// The backend named by PDV_UI ("qt", "console", "headless"), else the desktop's when a display is
// present, else the console.
std::unique_ptr<Backend> CreateBackendFromEnvironment();

// The answer a box gets when nobody can answer it.
DialogResult DefaultAnswer(const MessageBoxRequest& request);

}  // namespace pdv
