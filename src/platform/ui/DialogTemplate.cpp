/*
 * Supplies the font a template uses unless a caller sets another.
 */
#include "platform/ui/DialogTemplate.h"

namespace pdv {

LogFont DialogTemplate::DefaultDialogFont() {
    LogFont font;
    font.faceName = "Sans";
    font.height = -16;
    font.weight = 400;
    return font;
}

}  // namespace pdv
