/*
 * Each wait forwards to the matching HeadlessBackend wait, passing the time-out given at
 * construction. HeadlessScript builds a driver per command so it can vary that time-out.
 */
#include "platform/ui/headless/HeadlessDriver.h"

namespace pdv {

std::optional<Hwnd> HeadlessDriver::WaitForWindow(std::string_view templateName) {
    return backend_.WaitForVisibleWindow(templateName, timeout_);
}

bool HeadlessDriver::WaitForClose(Hwnd hwnd) {
    return backend_.WaitForDestroyed(hwnd, timeout_);
}

std::optional<MessageBoxRequest> HeadlessDriver::WaitForBox() {
    return backend_.WaitForHeldBox(timeout_);
}

std::optional<FileDialogRequest> HeadlessDriver::WaitForFileDialog() {
    return backend_.WaitForHeldFileDialog(timeout_);
}

}  // namespace pdv
