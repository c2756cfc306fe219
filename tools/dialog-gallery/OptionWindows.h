#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "SearchWindows.h"
#include "app/ModelProfile.h"
#include "app/PrintSettings.h"

namespace pdv::gallery {

// The print options window, the version window and the supported-model window with sample
// contents (the sample models' tables, named in the language file's words). Nothing is saved.
class OptionSamples {
  public:
    explicit OptionSamples(std::string languageFile);

    // Whether `name` is the template of one of these windows.
    static bool Shows(std::string_view name);
    // The window of that template.
    std::unique_ptr<Dialog> Make(std::string_view name, std::function<void(Hwnd)> opened);

    // Once the window ended: its result, and for the options window the choices it left.
    void Report(const Dialog& window, DialogResult result, std::ostream& out) const;

  private:
    PrintSettings working_;
    ModelProfile offered_;
    std::vector<ModelProfile> models_;
};

}  // namespace pdv::gallery
