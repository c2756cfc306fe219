#include "platform/ui/console/ConsoleBackend.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace pdv {
namespace {

const char* IconWord(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Error: return "error";
        case MessageBoxIcon::Warning: return "warning";
        case MessageBoxIcon::Question: return "question";
        case MessageBoxIcon::Information: return "information";
        case MessageBoxIcon::None: break;
    }
    return "message";
}

const char* AnswerWord(DialogResult answer) {
    switch (answer) {
        case DialogResult::Yes: return "Yes";
        case DialogResult::No: return "No";
        case DialogResult::Cancel: return "Cancel";
        default: return "OK";
    }
}

// Asks on the controlling terminal; nothing when there is none or it gives no clear answer.
DialogResult AskTerminal(const std::string& prefix) {
    if (!isatty(STDIN_FILENO) || !isatty(STDERR_FILENO)) return DialogResult::None;
    std::fprintf(stderr, "%s [y/n]? ", prefix.c_str());
    std::fflush(stderr);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) return DialogResult::None;
    if (line[0] == 'y' || line[0] == 'Y') return DialogResult::Yes;
    if (line[0] == 'n' || line[0] == 'N') return DialogResult::No;
    return DialogResult::None;
}

}  // namespace

DialogResult ConsoleBackend::ShowMessageBox(const MessageBoxRequest& request) {
    std::lock_guard lock(mutex_);
    const std::string prefix = request.caption + " [" + IconWord(request.icon) + "]: ";
    std::string_view text = request.text;
    while (true) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::fprintf(stderr, "%s%.*s\n", prefix.c_str(), static_cast<int>(line.size()), line.data());
        if (eol == std::string_view::npos || eol + 1 == text.size()) break;
        text.remove_prefix(eol + 1);
    }
    DialogResult answer = DialogResult::Ok;
    if (request.buttons == MessageBoxButtons::YesNo) {
        answer = AskTerminal(request.caption);
        if (answer == DialogResult::None) {
            answer = DefaultAnswer(request);
            std::fprintf(stderr, "%s [answer]: %s\n", request.caption.c_str(), AnswerWord(answer));
        }
    }
    std::fflush(stderr);
    return answer;
}

}  // namespace pdv
