#pragma once

#include "app/SetupRecord.h"
#include "delivery/CPrintExeDlg.h"

namespace pdv {

// What a print run gives its engines: real printer links with the setup's pauses and the
// printer's vendor octets over SNMP. The run adds its progress windows (launchProgress).
EngineServices PrinterEngineServices(const SetupRecord& setup);

}  // namespace pdv
