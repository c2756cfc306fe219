#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "SearchWindows.h"
#include "app/FileList.h"
#include "app/ModelProfile.h"
#include "app/PrintSettings.h"
#include "app/SetupRecord.h"

namespace pdv::gallery {

// The main window on sample contents: the sample installation's models (from its folder), three
// files and three printers of those models, the last one unchecked. Nothing is saved, the
// selection window's search is the sample search, and Help only says what it would open.
class MainSamples {
  public:
    static constexpr std::string_view kWindow = "IDD_PRINDOVA_DIALOG";

    // `installation`: a folder with the setup and model files; `files`: the files listed (at
    // most ten are taken); `out` gets what Help would open.
    MainSamples(std::string installation, std::string languageFile,
                const std::vector<std::string>& files, std::ostream& out);

    std::unique_ptr<Dialog> Make(std::function<void(Hwnd)> opened);
    // Once the window ended: its result, the files it leaves and the working copy's choices.
    void Report(const Dialog& window, DialogResult result, std::ostream& out) const;

  private:
    SetupRecord setup_;
    std::vector<ModelProfile> models_;
    PrintSettings saved_;
    FileList files_{};
    std::ostream& out_;
};

}  // namespace pdv::gallery
