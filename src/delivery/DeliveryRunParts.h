#pragma once

#include <functional>
#include <memory>

#include "app/PrintRun.h"
#include "delivery/CProgressThread.h"

namespace pdv {

class CPrintApp;

// Makes one printer's send thread, given the launcher of its progress window.
using SendThreadFactory =
    std::function<std::unique_ptr<Thread>(const SendTarget& target, const PrintSettings& settings,
                                          const FileList& files, ProgressLauncher progress)>;

// Send threads of the send engine on real printer links.
SendThreadFactory PrinterSenders();

// The windows of a print run and its send engines, for the application's way on. Texts come
// from the application's language file, the saved places from its profile, both read when the
// run starts.
class DeliveryRunParts : public PrintRunParts {
  public:
    DeliveryRunParts(CPrintApp& app, SendThreadFactory makeSender)
        : app_(app), makeSender_(std::move(makeSender)) {}

    std::unique_ptr<ResultWindowThread> MakeResultThread(int32_t autoClose) override;
    std::unique_ptr<Thread> MakeSendThread(const SendTarget& target, const PrintSettings& settings,
                                           const FileList& files) override;
    void WaitForWindowsLeftOpen() override;

  private:
    ProgressWindows& Progress();

    CPrintApp& app_;
    SendThreadFactory makeSender_;
    std::unique_ptr<ProgressWindows> progress_;
};

}  // namespace pdv
