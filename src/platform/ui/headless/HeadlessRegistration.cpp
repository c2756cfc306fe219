// Nothing drawn and nobody there but a script: only chosen when named. PDV_SCRIPT names the file
// of a script that operates the windows (HeadlessScript.h).

#include "platform/ui/BackendChoice.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "platform/ui/headless/HeadlessScript.h"

namespace pdv {
namespace {

int RunHeadless(const char*, const ProgramRun& program) {
    auto backend = std::make_unique<HeadlessBackend>();
    HeadlessBackend& headless = *backend;
    InstallBackend(std::move(backend));
    const char* script = ProcessEnvironment()("PDV_SCRIPT");
    if (script == nullptr || *script == '\0') {
        headless.SetAttended(Attendance::Nobody);
        return program();
    }
    return RunWithScript(headless, script, program);
}

BackendEntry Headless() {
    BackendEntry entry;
    entry.name = "headless";
    entry.unnamed = BackendEntry::Unnamed::Never;
    entry.run = RunHeadless;
    return entry;
}

[[maybe_unused]] const bool registered = RegisterBackend(Headless());

}  // namespace
}  // namespace pdv
