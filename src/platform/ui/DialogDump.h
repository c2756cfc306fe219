#pragma once

#include <string>

namespace pdv {

class Dialog;
class Control;

// A stable text of a window's state, one line per control in tab order, for comparing the same
// scripted actions across backends and for test failure messages:
//   window "<title>" visible=<0|1> enabled=<0|1> focus=<id> default=<id>
//   <id> <kind> text="<text>" enabled=<0|1> visible=<0|1> [place=x,y,wxh] <kind-specific fields>
// List views add one line per column and per row. A password edit shows its length, never its
// text. Places (client pixels) depend on the backend's fonts, so they are left out unless asked.
std::string DumpDialog(const Dialog& dialog, bool withPlaces = false);
std::string DumpControl(const Control& control, bool withPlaces = false);

}  // namespace pdv
