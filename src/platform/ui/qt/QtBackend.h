#pragma once

#include <QObject>
#include <QPointer>
#include <map>
#include <string>

#include "platform/ui/Backend.h"

class QDialog;
class QWidget;

namespace pdv {

class QtWindow;
class WindowFrameProbe;

// The desktop backend: real Qt Widgets windows on Qt's thread (the process's main thread),
// owned by the program's threads. Every call from a program thread is turned into a queued call
// on Qt's thread with a copy of what it needs; Qt's thread never waits for a program thread.
// Make it on Qt's thread once the QApplication exists, and install it before any window exists.
//
// With PDV_SNAPSHOT_DIR set, every window is also saved as "<template name>.png" in that folder
// each time it is shown, so that the windows of any run can be looked at afterwards.
class QtBackend : public Backend {
  public:
    QtBackend();
    ~QtBackend() override;

    std::string_view Name() const override { return "qt"; }

    void OpenMessageBox(const MessageBoxRequest& request, ModalId id, BoxReply reply) override;
    void OpenFileDialog(const FileDialogRequest& request, ModalId id, FileReply reply) override;
    void CloseModal(ModalId id) override;

    void WindowCreated(const Dialog& dialog) override;
    void WindowChanged(const Dialog& dialog, unsigned what) override;
    void ControlChanged(const Dialog& dialog, const Control& control,
                        const ControlChange& change) override;
    void WindowDestroyed(Hwnd hwnd) override;

    std::optional<FontMetrics> MeasureFont(const LogFont& font) const override;
    int TextWidth(const LogFont& font, std::string_view text) const override;
    // The window manager's frame, measured once from when the backend is made; the first call
    // waits for the measure when it has not ended yet.
    FrameMetrics Frame() const override;
    Rect WorkArea() const override;

    // Saves a picture of the window as PNG; callable from any thread. False when the window
    // is not there or the file cannot be written.
    bool SaveWindowPng(Hwnd hwnd, const std::string& path) const;

    // Qt's thread only: the window of a handle, and the widget of one of its controls.
    QtWindow* Window(Hwnd hwnd) const;
    // The visible window made from the named template; nullptr when there is none.
    QtWindow* FindWindow(std::string_view templateName) const;
    QWidget* ControlWidget(Hwnd hwnd, int id) const;

  private:
    class InputFilter;

    // Qt's thread only.
    std::map<Hwnd, QPointer<QtWindow>> windows_;
    std::map<ModalId, QPointer<QDialog>> modals_;
    std::unique_ptr<InputFilter> filter_;
    std::string snapshotDir_;
    std::unique_ptr<WindowFrameProbe> frame_;
};

}  // namespace pdv
