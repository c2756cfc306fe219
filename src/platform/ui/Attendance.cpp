/*
 * Each answer asks the current backend anew, so installing another backend changes the answers
 * from the next call on.
 */
#include "platform/ui/Attendance.h"

#include "platform/ui/Backend.h"

namespace pdv {

Attendance PresentAttendance() {
    return CurrentBackend().Attended();
}

bool PersonCanAnswer() {
    return PresentAttendance() != Attendance::Nobody;
}

bool PersonCanOperateWindows() {
    return PresentAttendance() == Attendance::OperatesWindows;
}

}  // namespace pdv
