#include <string>
#include <vector>

#include "app/CPrintApp.h"
#include "platform/ui/Backend.h"

int main(int argc, char** argv) {
    pdv::InstallBackend(pdv::CreateBackendFromEnvironment());
    pdv::CPrintApp app;
    app.InitInstance(std::vector<std::string>(argv + 1, argv + argc));
    return app.ExitCode();
}
