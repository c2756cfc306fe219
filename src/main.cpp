/*
 * Builds the app inside RunWithChosenBackend, gives it delivery run parts with the printer
 * senders, starts it with the arguments after argv[0] and returns its exit code.
 */
#include <string>
#include <vector>

#include "app/CPrintApp.h"
#include "delivery/DeliveryRunParts.h"
#include "platform/ui/BackendChoice.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return pdv::RunWithChosenBackend(argv[0], [&arguments] {
        pdv::CPrintApp app;
        app.SetPrintRunParts(std::make_unique<pdv::DeliveryRunParts>(app, pdv::PrinterSenders()));
        app.InitInstance(arguments);
        return app.ExitCode();
    });
}
