// The console serves wherever nothing better does: it needs nothing but the process's streams.

#include "platform/ui/BackendChoice.h"
#include "platform/ui/console/ConsoleBackend.h"

namespace pdv {
namespace {

BackendEntry Console() {
    BackendEntry entry;
    entry.name = "console";
    entry.unnamed = BackendEntry::Unnamed::LastResort;
    entry.run = InstallAndRun([] { return std::make_unique<ConsoleBackend>(); });
    return entry;
}

[[maybe_unused]] const bool registered = RegisterBackend(Console());

}  // namespace
}  // namespace pdv
