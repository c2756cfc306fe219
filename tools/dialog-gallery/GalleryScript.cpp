/*
 * Feeds a script to a window one line at a time, posting each parsed action and stopping with the
 * line's number at the first parse error or refused action.
 */
#include "GalleryScript.h"

#include <string>
#include <utility>

namespace pdv::gallery {

bool RunScript(WindowDriver& driver, Hwnd hwnd, std::istream& script, std::ostream& errors) {
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
        std::string error;
        auto input = ParseScriptLine(line, error);
        if (!error.empty()) {
            errors << "script line " << number << ": " << error << "\n";
            return false;
        }
        // A line that parses without error but yields no action is skipped rather than posted.
        if (input && !driver.Post(hwnd, std::move(*input))) {
            errors << "script line " << number << ": the window did not take it\n";
            return false;
        }
    }
    return true;
}

}  // namespace pdv::gallery
