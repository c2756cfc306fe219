#include "platform/ui/console/ConsoleBackend.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/ui/Dialog.h"

namespace pdv {
namespace {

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

// A field of an output line: tabs and line breaks would split the line, so they become blanks.
std::string FieldText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return out;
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
        std::fprintf(stderr, "%s%.*s\n", prefix.c_str(), static_cast<int>(line.size()),
                     line.data());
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

void ConsoleBackend::OpenMessageBox(const MessageBoxRequest& request, ModalId id, BoxReply reply) {
    (void)id;
    reply(ShowMessageBox(request));
}

void ConsoleBackend::WriteLine(const std::string& line) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void ConsoleBackend::ReportControl(const Dialog& dialog, const Control& control, int item) {
    const std::string title = FieldText(dialog.Title());
    if (const auto* bar = dynamic_cast<const ProgressBar*>(&control)) {
        const int percent = bar->Percent();
        auto [last, added] = lastPercent_.try_emplace({dialog.GetHwnd(), control.Id()}, percent);
        if (!added && last->second == percent) return;
        last->second = percent;
        WriteLine("progress\t" + title + "\t" + std::to_string(percent));
        return;
    }
    const auto* list = dynamic_cast<const ListView*>(&control);
    if (!list) return;
    const int first = item >= 0 ? item : 0;
    const int end = item >= 0 ? std::min(item + 1, list->RowCount()) : list->RowCount();
    for (int row = first; row < end; ++row) {
        std::string line = "row\t" + title + "\t" + std::to_string(row);
        for (int column = 0; column < std::max(list->ColumnCount(), 1); ++column)
            line += "\t" + FieldText(list->ItemText(row, column));
        WriteLine(line);
    }
}

void ConsoleBackend::WindowChanged(const Dialog& dialog, unsigned what) {
    if (!(what & wchange::kVisible) || !dialog.IsVisible()) return;
    std::lock_guard lock(mutex_);
    for (const auto& control : dialog.Controls()) {
        if (control->IsVisible()) ReportControl(dialog, *control, -1);
    }
}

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

void ConsoleBackend::WindowDestroyed(Hwnd hwnd) {
    std::lock_guard lock(mutex_);
    std::erase_if(lastPercent_, [hwnd](const auto& entry) { return entry.first.first == hwnd; });
}

}  // namespace pdv
