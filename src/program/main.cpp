#include <string>
#include <vector>

#include "platform/ui/qt/UiMain.h"
#include "program/CPrintApp.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return pdv::RunWithUserInterface(argv[0], [&arguments] {
        pdv::CPrintApp app;
        app.InitInstance(arguments);
        return app.ExitCode();
    });
}
