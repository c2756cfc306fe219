#include <string>
#include <vector>

#include "app/IniFile.h"
#include "app/SetupRecord.h"
#include "platform/ui/BackendChoice.h"
#include "program/CPrintApp.h"
#include "program/MenuCommand.h"
#include "program/PrintNow.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Registers or removes the file managers' menu entry; no window, no instance lock.
    if (pdv::IsMenuCommand(arguments)) return pdv::RunMenuCommand(arguments);
    // Tells the running program to print; no window of its own, whatever the backend.
    if (pdv::IsPrintNowCommand(arguments))
        return pdv::SendPrintNow(pdv::ReadSetupRecord(pdv::InstallFolder()));
    return pdv::RunWithChosenBackend(argv[0], [&arguments] {
        pdv::CPrintApp app;
        app.Callouts = pdv::SearchWindowCallouts();
        app.InitInstance(arguments);
        return app.ExitCode();
    });
}
