#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace pdv::gallery {

// Control ids of the sample dialog.
enum Id {
    kOk = IDOK,
    kCancel = IDCANCEL,
    kGroup = 1001,
    kNameLabel = 1002,
    kName = 1003,
    kCopies = 1004,
    kCopiesSpin = 1005,
    kCollate = 1006,
    kDelivery = 1007,
    kTandem = 1008,
    kProgress = 1009,
    kAdvance = 1010,
    kPaper = 1011,
    kPrinters = 1012,
    kCopiesPicture = 1013,
    kAddress = 1014,
    kPassword = 1015,
    kStatus = 1016,
};

inline constexpr const char* kSection = "IDD_GALLERY";

// One dialog with every control kind, laid out from section IDD_GALLERY of a language file, with
// a little behaviour so that scripted actions leave a visible state: Advance moves the bar by
// 10, Collate switches the picture, header clicks sort the printer list (again: the other way),
// and the status line counts checked printers and shows the copies.
class GalleryDialog : public Dialog {
  public:
    // `opened` is called on the dialog's thread once it is set up.
    GalleryDialog(std::string languageFile, bool needsPerson, std::function<void(Hwnd)> opened);

  protected:
    bool OnInitDialog() override;
    void OnCommand(const Command& command) override;
    void OnNotify(Notification& notification) override;

  private:
    void UpdateStatus();

    std::string languageFile_;
    std::function<void(Hwnd)> opened_;
    std::vector<std::vector<std::string>> printers_;
    int sortColumn_ = -1;
    int sortDirection_ = 1;
};

}  // namespace pdv::gallery
