/*
 * Builds the windows and send threads of a print run from the application's settings. Every send
 * thread gets a launcher from one ProgressWindows object, created on first need and kept for the
 * whole run. WaitForWindowsLeftOpen waits on it only once a send thread was made.
 */
#include "delivery/DeliveryRunParts.h"

#include "app/CPrintApp.h"
#include "delivery/CPrintSend.h"
#include "delivery/CResultThread.h"
#include "delivery/PrinterEngineServices.h"

namespace pdv {

SendThreadFactory PrinterSenders() {
    return [](const SendTarget& target, const PrintSettings& settings, const FileList& files,
              ProgressLauncher progress) -> std::unique_ptr<Thread> {
        return std::make_unique<CPrintSend>(
            target, settings, files,
            PrinterEngineServices(settings.Setup ? *settings.Setup : SetupRecord{},
                                  std::move(progress)));
    };
}

std::unique_ptr<ResultWindowThread> DeliveryRunParts::MakeResultThread(int32_t autoClose) {
    return std::make_unique<CResultThread>(autoClose, app_.Setup.LanguagePath,
                                           app_.LiveProgressAutoClose, app_.Profile());
}

ProgressWindows& DeliveryRunParts::Progress() {
    if (!progress_)
        progress_ =
            std::make_unique<ProgressWindows>(app_.Setup.LanguagePath, app_.LiveProgressAutoClose);
    return *progress_;
}

std::unique_ptr<Thread> DeliveryRunParts::MakeSendThread(const SendTarget& target,
                                                         const PrintSettings& settings,
                                                         const FileList& files) {
    // With no factory, no thread is made and no progress window object is created.
    if (!makeSender_) return nullptr;
    return makeSender_(target, settings, files, Progress().Launcher());
}

void DeliveryRunParts::WaitForWindowsLeftOpen() {
    if (progress_) progress_->WaitAll();
}

}  // namespace pdv
