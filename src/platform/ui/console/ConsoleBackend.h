#pragma once

#include <mutex>

#include "platform/ui/Backend.h"

namespace pdv {

// For terminals and scripts: a box is written to standard error, each of its lines as
// "<caption> [<icon>]: <line>". A question is asked on the terminal when there is one and
// otherwise takes its default answer, which is written as the line "<caption> [answer]: Yes".
class ConsoleBackend : public Backend {
public:
    std::string_view Name() const override { return "console"; }
    DialogResult ShowMessageBox(const MessageBoxRequest& request) override;

private:
    std::mutex mutex_;  // keeps the lines of one box together
};

}  // namespace pdv
