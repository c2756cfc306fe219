/*
 * Substitutes one value into a language-file text in a single left-to-right scan.
 */
#include "app/PrintRunText.h"

namespace pdv {

std::string FillText(std::string_view format, std::string_view conversion, std::string_view value) {
    std::string out;
    out.reserve(format.size() + value.size());
    bool filled = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
        } else if (format.substr(i, 2) == "%%") {
            out += '%';
            ++i;
        } else if (!filled && format.substr(i, conversion.size()) == conversion) {
            out += value;
            // Moves i to the conversion's last character so the loop's increment passes it: with
            // "%d" and value "7", "x%d%d" gives "x7%d".
            i += conversion.size() - 1;
            filled = true;
        } else {
            out += '%';
        }
    }
    return out;
}

}  // namespace pdv
