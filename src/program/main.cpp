#include <string>
#include <vector>

#include "platform/ui/BackendChoice.h"
#include "program/CPrintApp.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return pdv::RunWithChosenBackend(argv[0], [&arguments] {
        pdv::CPrintApp app;
        app.Callouts = pdv::SearchWindowCallouts();
        app.InitInstance(arguments);
        return app.ExitCode();
    });
}
