/*
 * Turns each user action into a UserInput posted to a window, then waits until the window's thread
 * has handled it. The wait is an Inspect call whose task does nothing, so a true answer means the
 * window's queue had drained up to and past the input. Reads such as Dump and Text also run on the
 * window's thread through Inspect, and give an empty string when the window is gone or too slow.
 * ModalThread builds a dialog on a thread of its own, runs it modally and keeps its result for
 * Wait and Result.
 */
#include "platform/ui/WindowDriver.h"

#include "platform/ui/DialogDump.h"

namespace pdv {

bool WindowDriver::Sync(Hwnd hwnd) {
    // The task's work is irrelevant: it can only run after the window's thread handled every
    // message posted before it. The result is false when the post fails, the time-out passes, or
    // the window drops the task and breaks the promise.
    return Inspect(hwnd, [](const Dialog&) { return true; }).has_value();
}

// IsWindow is only asked after Sync fails, so a window that still exists but did not answer in
// time gives false. A window that vanished while handling the input gives true.
bool WindowDriver::Post(Hwnd hwnd, UserInput input) {
    // A window that closes on this input is as good as one that handled it.
    return PostUserInput(hwnd, std::move(input)) && (Sync(hwnd) || !WindowRegistry::IsWindow(hwnd));
}

bool WindowDriver::Click(Hwnd hwnd, int id) {
    return Post(hwnd, UserInput::Of(InputKind::Click, id));
}

// The row goes in the item slot; the header's default of -1 passes on unchanged.
bool WindowDriver::DoubleClick(Hwnd hwnd, int id, int row) {
    return Post(hwnd, UserInput::Of(InputKind::DoubleClick, id).WithItem(row));
}

bool WindowDriver::Type(Hwnd hwnd, int id, std::string_view text) {
    return Post(hwnd, UserInput::Of(InputKind::Type, id).WithText(std::string(text)));
}

bool WindowDriver::Paste(Hwnd hwnd, int id, std::string_view text) {
    return Post(hwnd, UserInput::Of(InputKind::Paste, id).WithText(std::string(text)));
}

bool WindowDriver::Key(Hwnd hwnd, int id, int key, bool shift) {
    return Post(hwnd, UserInput::Of(InputKind::Key, id).WithValue(key).WithOn(shift));
}

bool WindowDriver::Focus(Hwnd hwnd, int id) {
    return Post(hwnd, UserInput::Of(InputKind::Focus, id));
}

bool WindowDriver::ClickRow(Hwnd hwnd, int id, int row, bool extend) {
    return Post(hwnd, UserInput::Of(InputKind::Click, id).WithItem(row).WithOn(extend));
}

bool WindowDriver::CheckRow(Hwnd hwnd, int id, int row, bool on) {
    return Post(hwnd, UserInput::Of(InputKind::CheckRow, id).WithItem(row).WithOn(on));
}

// The rows are moved into the input, so the caller's vector is consumed.
bool WindowDriver::SelectRows(Hwnd hwnd, int id, std::vector<int> rows) {
    return Post(hwnd, UserInput::Of(InputKind::SelectRows, id).WithItems(std::move(rows)));
}

bool WindowDriver::SelectItem(Hwnd hwnd, int id, int index) {
    return Post(hwnd, UserInput::Of(InputKind::SelectItem, id).WithItem(index));
}

bool WindowDriver::Spin(Hwnd hwnd, int id, int delta) {
    return Post(hwnd, UserInput::Of(InputKind::Spin, id).WithValue(delta));
}

bool WindowDriver::ClickColumn(Hwnd hwnd, int id, int column) {
    return Post(hwnd, UserInput::Of(InputKind::ColumnClick, id).WithItem(column));
}

// Close and SysCommand carry no control id; the input is for the window itself.
bool WindowDriver::Close(Hwnd hwnd) {
    return Post(hwnd, UserInput::Of(InputKind::Close));
}

// The command travels in the int value field; SC_CLOSE (0xF060) fits without change.
bool WindowDriver::SysCommand(Hwnd hwnd, unsigned command) {
    return Post(hwnd, UserInput::Of(InputKind::SysCommand).WithValue(static_cast<int>(command)));
}

bool WindowDriver::DropFiles(Hwnd hwnd, std::vector<std::string> files) {
    return Post(hwnd, UserInput::Of(InputKind::DropFiles).WithFiles(std::move(files)));
}

std::string WindowDriver::Dump(Hwnd hwnd) {
    // A gone or slow window and a dialog that dumps to nothing both give an empty string.
    return Inspect(hwnd, [](const Dialog& d) { return DumpDialog(d); }).value_or(std::string());
}

std::string WindowDriver::Text(Hwnd hwnd, int id) {
    return Inspect(hwnd,
                   [id](const Dialog& d) {
                       // An unknown control id gives an empty string, the same as a gone window.
                       const Control* control = d.GetControl(id);
                       return control ? control->Text() : std::string();
                   })
        .value_or(std::string());
}

ModalThread::ModalThread(std::function<std::unique_ptr<Dialog>()> make)
    : thread_([this, make = std::move(make)] {
          auto dialog = make();
          // A null dialog from make skips DoModal and leaves the result None.
          result_ = dialog ? dialog->DoModal() : DialogResult::None;
          return 0;
      }) {
    // result_ is declared before thread_, so it is initialised before the thread can write it.
    thread_.Start();
}

// A dialog still running ends as with WM_QUIT; the thread is joined by its own destructor.
ModalThread::~ModalThread() {
    thread_.PostQuit(0);
}

bool ModalThread::Wait(std::chrono::milliseconds timeout) {
    // Any outcome other than Signalled, a time-out included, counts as not finished.
    return WaitFor(thread_, timeout) == WaitResult::Signalled;
}

}  // namespace pdv
