/*
 * Parses filter texts, sizes chosen names the way the window system's answer buffer holds them,
 * and runs the open-file dialog through RunModal and the current backend. DoModal resets the
 * stored answer before it waits, so after any result but Ok, Paths() is empty and FilterIndex()
 * has its default-constructed value. A backend answer is kept only when it was chosen, is not
 * empty, has one path unless the request allows several, and fits request_.bufferSize.
 */
#include "platform/ui/FileDialog.h"

#include "platform/ui/ModalWait.h"

namespace pdv {

// Example: "PDF|*.pdf; *.PDF|All|*.*|" gives ("PDF", {"*.pdf", "*.PDF"}) and ("All", {"*.*"}). A
// pair needs a closing bar, so a trailing "All|*.*" without one is dropped whole.
std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
    std::vector<FileFilter> pairs;
    while (true) {
        const std::size_t bar = filter.find('|');
        if (bar == std::string_view::npos) break;
        const std::size_t next = filter.find('|', bar + 1);
        if (next == std::string_view::npos) break;
        FileFilter pair{std::string(filter.substr(0, bar)), {}};
        std::string_view patterns = filter.substr(bar + 1, next - bar - 1);
        // Blanks around each pattern are trimmed and empty patterns (";;") are skipped. A pair
        // whose patterns are all empty is still kept, with no patterns.
        while (!patterns.empty()) {
            const std::size_t end = patterns.find(';');
            std::string_view pattern = patterns.substr(0, end);
            while (!pattern.empty() && pattern.front() == ' ') pattern.remove_prefix(1);
            while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
            if (!pattern.empty()) pair.patterns.emplace_back(pattern);
            if (end == std::string_view::npos) break;
            patterns.remove_prefix(end + 1);
        }
        pairs.push_back(std::move(pair));
        filter.remove_prefix(next + 1);
    }
    return pairs;
}

// Worked example: "/d/a.pdf" and "/d/bb.pdf" give folder 2, then 2+1+1 = 4, plus 5+1 and 6+1, for
// 17. The folder comes from the first path only. An empty list takes one byte, and a single path
// takes its size plus two.
std::size_t AnswerBufferBytes(const std::vector<std::string>& paths) {
    if (paths.empty()) return 1;
    if (paths.size() == 1) return paths.front().size() + 2;
    // Several names share their folder: folder NUL name NUL ... NUL.
    const std::string& first = paths.front();
    const std::size_t slash = first.rfind('/');
    const std::size_t folder = slash == std::string::npos ? 0 : slash;
    std::size_t bytes = folder + 1 + 1;
    for (const std::string& path : paths)
        bytes += path.size() - std::min(path.size(), folder + 1) + 1;
    return bytes;
}

DialogResult FileDialog::DoModal() {
    answer_ = FileDialogAnswer{};
    const auto answer = RunModal<FileDialogAnswer>([&](ModalId id, FileReply reply) {
        CurrentBackend().OpenFileDialog(request_, id, std::move(reply));
    });
    // No answer means the modal wait ended without a reply from the backend.
    if (!answer) return DialogResult::None;
    if (!answer->chosen || answer->paths.empty()) return DialogResult::Cancel;
    // A single-select request that still receives several paths counts as cancelled.
    if (!request_.multiSelect && answer->paths.size() > 1) return DialogResult::Cancel;
    // Names that overflow the answer buffer fail the whole dialog, as with the window system.
    if (AnswerBufferBytes(answer->paths) > request_.bufferSize) return DialogResult::Cancel;
    answer_ = *answer;
    return DialogResult::Ok;
}

}  // namespace pdv
