#pragma once

#include <string>
#include <vector>

#include "app/SetupRecord.h"

namespace pdv {

// The command line's one switch: `PDV --print-now`, alone, asks the running program of the
// installation to end its main window and print at once. Any other command line is file names.
bool IsPrintNowCommand(const std::vector<std::string>& arguments);

// Where the running program of an installation listens for that command: named after the
// installation's lock name, so that each installation has its own. Empty when there is no place.
std::string PrintNowSocketPath(const SetupRecord& setup);

// Sends the command and says on standard error why it was not taken. The exit status of
// `PDV --print-now`: 0 when a running program took it, 1 otherwise.
int SendPrintNow(const SetupRecord& setup);

}  // namespace pdv
