/*
 * Orders two found printers for the list under the one sort object FoundSort keeps for the whole
 * process. The sort's column picks which fields are compared, and the result's sign is then scaled
 * by the sort's direction.
 */
#include "ui/FoundListSort.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace pdv {
namespace {

// strcoll compares by the current C locale's collation rather than by raw bytes. The copies into
// std::string are needed because a string_view need not end with a null.
int CompareTexts(std::string_view a, std::string_view b) {
    return std::strcoll(std::string(a).c_str(), std::string(b).c_str());
}

int ComparePorts(const DeviceInfo& a, const DeviceInfo& b) {
    if (a.IsNetwork() && b.IsNetwork()) {
        // Network addresses are compared as unsigned numbers, so their order does not follow the
        // digits as text.
        const uint32_t first = AddressNumber(a.IpAddress);
        const uint32_t second = AddressNumber(b.IpAddress);
        return first < second ? -1 : first > second ? 1 : 0;
    }
    // When one or neither printer is a network printer, the port text decides first and the queue
    // name breaks ties.
    const int byPort = CompareTexts(a.Port.view(), b.Port.view());
    return byPort != 0 ? byPort : CompareTexts(a.PrinterName.view(), b.PrinterName.view());
}

}  // namespace

FoundListSort& FoundSort() {
    // This function-local static is created on the first call and then shared by every caller.
    static FoundListSort sort;
    return sort;
}

int CompareFound(const DeviceInfo& a, const DeviceInfo& b, const FoundListSort& sort,
                 std::string_view statusA, std::string_view statusB) {
    int order = 0;
    switch (sort.column) {
        case 0:
            order = CompareTexts(a.ModelName.view(), b.ModelName.view());
            break;
        case 1:
            order = CompareTexts(a.Location.view(), b.Location.view());
            break;
        case 2:
            order = ComparePorts(a, b);
            break;
        case 3:
            // The second text first: the first click lists the higher texts at the top.
            if (a.Status != b.Status)
                order = std::strcmp(std::string(statusB).c_str(), std::string(statusA).c_str());
            break;
        default:
            break;
    }
    // A tie, or column -1 or an unknown column, returns the direction itself, so this function
    // never returns 0.
    if (order == 0) return sort.direction;
    // The sign is made ±1 before scaling: a strcoll result of 5 with direction -1 gives -1.
    return (order < 0 ? -1 : 1) * sort.direction;
}

}  // namespace pdv
