#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Backend.h"

namespace pdv {

struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;  // "*.pdf"
};

// The description|patterns| pairs of a filter text; an unpaired last description is dropped.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

// Bytes the chosen names take in the window system's answer buffer: one path and its NUL, or
// for several names the folder, each name and a NUL after each, and a closing NUL.
std::size_t AnswerBufferBytes(const std::vector<std::string>& paths);

// The open-file dialog, run modally on the calling thread (its loop keeps running).
class FileDialog {
  public:
    explicit FileDialog(FileDialogRequest request) : request_(std::move(request)) {}

    // Ok with the chosen paths; Cancel when cancelled or when the names do not fit the buffer
    // (nothing is chosen then); None when WM_QUIT ended the wait.
    DialogResult DoModal();
    const std::vector<std::string>& Paths() const { return answer_.paths; }
    int FilterIndex() const { return answer_.filterIndex; }
    const FileDialogRequest& Request() const { return request_; }

  private:
    FileDialogRequest request_;
    FileDialogAnswer answer_;
};

}  // namespace pdv
