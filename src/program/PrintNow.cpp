/*
 * Sends the print-now request over a command socket whose path comes from the installation's lock
 * name, and maps each send result to an exit status with a reason on standard error.
 */
#include "program/PrintNow.h"

#include <cstdio>

#include "platform/net/CommandSocket.h"

namespace pdv {

bool IsPrintNowCommand(const std::vector<std::string>& arguments) {
    return arguments.size() == 1 && arguments[0] == "--print-now";
}

std::string PrintNowSocketPath(const SetupRecord& setup) {
    // Without a setup record or lock name there is nothing to name the socket after, so no path is
    // made.
    if (!setup.Present || setup.MutexName.empty()) return {};
    return CommandSocket::PathFor(std::string(setup.MutexName.view()));
}

int SendPrintNow(const SetupRecord& setup) {
    const auto fail = [](const std::string& why) {
        std::fprintf(stderr, "PDV --print-now: %s\n", why.c_str());
        return 1;
    };
    // Checked here first so an unreadable setup gets its own reason; after this, an empty path can
    // only mean CommandSocket::PathFor found no place.
    if (!setup.Present || setup.MutexName.empty())
        return fail("the installation's setup file cannot be read");
    const std::string path = PrintNowSocketPath(setup);
    if (path.empty()) return fail("this user has no runtime folder to find the program in");
    switch (CommandSocket::SendPrintNow(path)) {
        case CommandSocket::SendResult::Taken:
            return 0;
        case CommandSocket::SendResult::NoProgram:
            return fail("no running program of this installation waits for it (" + path + ")");
        case CommandSocket::SendResult::NotOurs:
            return fail(path + " belongs to another user; nothing was sent");
        case CommandSocket::SendResult::NotTaken:
            // NotTaken, like any result not listed, falls through to the last failure below.
            break;
    }
    return fail("the running program did not take it (its main window is not open)");
}

}  // namespace pdv
