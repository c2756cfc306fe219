#pragma once

#include <string_view>

#include "app/PrinterEntry.h"

namespace pdv {

// How the found printers are sorted: by a column (-1 none) and a direction (+1 ascending). One
// for the whole run, so that the next selection window sorts as the last one did.
struct FoundListSort {
    int column = -1;
    int direction = 1;
};
FoundListSort& FoundSort();

// The order of two found printers under a sort: negative when `a` comes first. Model and
// location compare as texts; ports of two network printers as addresses (10.0.0.2 before
// 10.0.0.10), other ports as texts and then by queue name; statuses by their texts, the higher
// text first. Printers that compare equal follow the direction, so a sort never reports them
// equal.
int CompareFound(const DeviceInfo& a, const DeviceInfo& b, const FoundListSort& sort,
                 std::string_view statusA, std::string_view statusB);

}  // namespace pdv
