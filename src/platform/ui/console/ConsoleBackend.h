#pragma once

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "platform/ui/Backend.h"

namespace pdv {

// For terminals and scripts; nobody operates windows here.
//
// Boxes go to standard error, each of their lines as "<caption> [<icon>]: <line>". A question is
// asked on the terminal when there is one (the asking thread waits for the answer) and otherwise
// takes its default answer, written as the line "<caption> [answer]: Yes". File dialogs are
// cancelled at once.
//
// Visible windows report on standard output, one line per event, fields separated by a tab (tabs
// and line breaks inside texts become blanks):
//   progress<TAB><window title><TAB><percent>       a progress bar moved to another whole percent
//   row<TAB><window title><TAB><row><TAB><texts...>  a list row was added or its texts changed
//                                                    (row counted from 0, one field per column)
// When a window becomes visible its progress bars and list rows are reported as they stand.
// Windows that can only wait for a person (wstyle::kNeedsPerson) are closed at once.
class ConsoleBackend : public Backend {
  public:
    explicit ConsoleBackend(std::FILE* out = stdout) : out_(out) {}
    std::string_view Name() const override { return "console"; }

    // Synchronous form of a box.
    DialogResult ShowMessageBox(const MessageBoxRequest& request);
    void OpenMessageBox(const MessageBoxRequest& request, ModalId id, BoxReply reply) override;

    void WindowChanged(const Dialog& dialog, unsigned what) override;
    void ControlChanged(const Dialog& dialog, const Control& control,
                        const ControlChange& change) override;
    void WindowDestroyed(Hwnd hwnd) override;
    bool CanOperateWindows() const override { return false; }

  private:
    void ReportControl(const Dialog& dialog, const Control& control, int item);
    void WriteLine(const std::string& line);

    std::mutex mutex_;  // keeps the lines of one box together; guards the map
    std::FILE* out_;
    std::map<std::pair<Hwnd, int>, int> lastPercent_;
};

}  // namespace pdv
