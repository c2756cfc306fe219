#pragma once

namespace pdv {

// Who is there to deal with what the program shows. Every window and the send engine ask the
// questions below instead of asking which backend runs, so that a new backend (or a script
// driving one) only has to say which of these it is.
enum class Attendance {
    Nobody,            // nobody answers: what asks ends by itself, a window that waits ends
    AnswersQuestions,  // a person answers boxes and prompts, but cannot operate windows
    OperatesWindows,   // windows are there to be clicked and typed into (a desktop, a test)
};

// Who attends the installed backend now.
Attendance PresentAttendance();
// Somebody answers a box or a prompt: what asks may wait for the answer.
bool PersonCanAnswer();
// Somebody operates windows: a window that only a person can end may wait for one.
bool PersonCanOperateWindows();

}  // namespace pdv
