#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/Edit.h"

namespace pdv {

// What the language file allows in a department code: letters besides digits when its
// "Alphabet" is exactly "TRUE", and a length of "LimitText" characters when that is 1 to 500
// (8 otherwise).
struct DeptCodeRules {
    bool letters = false;
    std::size_t limit = 8;
};
DeptCodeRules ReadDeptCodeRules(const std::string& languageFile);

// What a pasted department code keeps: digits, and with `letters` the ASCII letters too.
std::string FilterDeptCode(std::string_view text, bool letters);

// The department code edit: typed characters pass when they are control characters, digits or
// ASCII letters (letters only reach the text when the rules allow them); a paste is taken and
// then the whole text is filtered.
class CDeptCodeEdit {
  public:
    static void Attach(Edit& edit, const DeptCodeRules& rules);
};

}  // namespace pdv
