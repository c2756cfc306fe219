#pragma once

#include <vector>

#include "app/ModelProfile.h"
#include "app/PrinterEntry.h"
#include "platform/spool/PrintQueue.h"

namespace pdv {

// The spooler's queues as candidate records, in the spooler's order: name, location, device URI
// as the port, make and model as the driver, KindPort by whether the port names USB.
std::vector<DeviceInfo> ListSpoolerPrinters(PrintQueue& spooler);

// The local printers of supported models: queues on a port some model uses whose monitor reports
// a device ID naming that model exactly, with status and equipment from the monitor.
std::vector<DeviceInfo> SearchLocalPrinters(PrintQueue& spooler,
                                            const std::vector<ModelProfile>& models);

}  // namespace pdv
