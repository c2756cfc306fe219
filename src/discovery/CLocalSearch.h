#pragma once

#include <span>
#include <vector>

#include "app/ModelProfile.h"
#include "app/PrinterEntry.h"
#include "platform/looper/Event.h"
#include "platform/looper/Thread.h"
#include "platform/spool/PrintQueue.h"

namespace pdv {

// The spooler's queues as candidate records, in the spooler's order: name, location, device URI
// as the port, make and model as the driver, KindPort by whether the port names USB.
std::vector<DeviceInfo> ListSpoolerPrinters(PrintQueue& spooler);

// The local printers of supported models: queues on a port some model uses whose monitor reports
// a device ID naming that model exactly, with status and equipment from the monitor.
std::vector<DeviceInfo> SearchLocalPrinters(PrintQueue& spooler,
                                            std::span<const ModelProfile> models);

// The local search on a thread of its own. Started by the search coordinator, it searches in its
// start-up step, stores Results, sets DoneEvent and then waits in its loop until told to quit.
// Its owner ends it (PostQuit) and destroys it; destruction waits for a search still running,
// which the monitor wake's time limit bounds.
class CLocalSearch : public Thread {
  public:
    // The search keeps its own copy of the model table: a coordinator that stops waiting for it
    // leaves it to finish alone, after the caller's table may be gone.
    explicit CLocalSearch(std::span<const ModelProfile> models)
        : models_(models.begin(), models.end()) {}
    ~CLocalSearch() override;

    Event DoneEvent;
    // Read only once DoneEvent was set.
    std::vector<DeviceInfo> Results;
    int32_t ResultCount = 0;

  protected:
    bool InitInstance() override;

  private:
    const std::vector<ModelProfile> models_;
};

}  // namespace pdv
