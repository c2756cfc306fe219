#pragma once

#include <string>
#include <string_view>

#include "app/ModelProfile.h"
#include "app/PrintSettings.h"
#include "platform/ui/Dialog.h"

namespace pdv {

class PersistentSettings;

inline constexpr int IDC_LIST_SUPPORT = 1098;
inline constexpr std::string_view kSupportModelSection = "SupportModel";

// The File column of a model: the names of its file types from the second one on, separated by
// ", " (the first type of a model only serves the file choosers).
std::string SupportedTypesText(const ModelProfile& model);

// The supported-model window: one row per model of the model table, with its version and the
// file types it prints. Its column widths come back at the next opening.
class CSupportModelDlg : public Dialog {
  public:
    // `working` (the main window's working copy) gives the language file and the model table;
    // without it the window shows only its template. `profile` may be null: nothing is then
    // read or saved. Both must outlive the window.
    CSupportModelDlg(const PrintSettings* working, PersistentSettings* profile,
                     Dialog* owner = nullptr);
    ~CSupportModelDlg() override;

    static DialogTemplate MakeTemplate();

  protected:
    bool OnInitDialog() override;
    void OnDestroy() override;

  private:
    const PrintSettings* working_;
    PersistentSettings* profile_;
    bool listed_ = false;  // the list has its columns
};

}  // namespace pdv
