// Nothing drawn and nobody there but a script: only chosen when named.

#include "platform/ui/BackendChoice.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace pdv {
namespace {

BackendEntry Headless() {
    BackendEntry entry;
    entry.name = "headless";
    entry.unnamed = BackendEntry::Unnamed::Never;
    entry.run = InstallAndRun([] { return std::make_unique<HeadlessBackend>(); });
    return entry;
}

[[maybe_unused]] const bool registered = RegisterBackend(Headless());

}  // namespace
}  // namespace pdv
