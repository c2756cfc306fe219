#pragma once

#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Styles.h"

namespace pdv {

// One control of a template: places are in dialog units of the template's font.
struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    std::string text;
    DluRect place;
    unsigned style = 0;  // cstyle:: bits
    int image = 0;       // picture image or button icon resource; 0 for none
};

// A dialog as built into the program; the language file's section adjusts it at run time.
struct DialogTemplate {
    std::string name;  // the template's resource name (IDD_...), also its language section
    std::string caption;
    int cx = 0;  // client size in dialog units
    int cy = 0;
    unsigned style = wstyle::kPopup | wstyle::kCaption | wstyle::kSystemMenu | wstyle::kModalFrame;
    LogFont font = DefaultDialogFont();
    int icon = 0;                           // window icon resource; 0 for none
    std::vector<ControlTemplate> controls;  // also the tab order

    static LogFont DefaultDialogFont();
};

}  // namespace pdv
