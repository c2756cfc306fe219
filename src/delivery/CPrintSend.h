#pragma once

#include "app/FileList.h"
#include "app/PrintSettings.h"
#include "delivery/CPrintExeDlg.h"
#include "delivery/SendTarget.h"
#include "platform/looper/Thread.h"

namespace pdv {

// The send thread of one printer: runs the printer's engine window modally and ends with it.
// The settings and the file list are only read, and must outlive the thread.
class CPrintSend : public Thread {
  public:
    CPrintSend(const SendTarget& target, const PrintSettings& settings, const FileList& files,
               EngineServices services)
        : Thread([this] { return Work(); }),
          target_(target),
          settings_(settings),
          files_(files),
          services_(std::move(services)) {}
    ~CPrintSend() override { WaitFor(*this); }

  private:
    int Work() {
        CPrintExeDlg engine(target_, settings_, files_, services_);
        engine.DoModal();
        return 0;
    }

    SendTarget target_;
    const PrintSettings& settings_;
    const FileList& files_;
    EngineServices services_;
};

}  // namespace pdv
