#pragma once

#include "app/SetupRecord.h"
#include "delivery/CPrintExeDlg.h"

namespace pdv {

// What a print run gives its engines: real printer links with the setup's pauses, the printer's
// vendor octets over SNMP, and the progress window from `launchProgress`.
EngineServices PrinterEngineServices(const SetupRecord& setup, ProgressLauncher launchProgress);

}  // namespace pdv
