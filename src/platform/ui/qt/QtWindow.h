#pragma once

#include <QWidget>
#include <map>
#include <memory>

#include "platform/ui/qt/ControlView.h"
#include "platform/ui/qt/Snapshot.h"

namespace pdv {

// The Qt window of one dialog, on Qt's thread. It shows what the model sends and posts what the
// person does to the dialog's handle, where the dialog's own thread applies it.
class QtWindow : public QWidget {
  public:
    // A window with an owner stays above it. The model's outer rectangle is the widget's frame
    // geometry (the window manager's frame included) and its client area the widget itself.
    QtWindow(const WindowSnapshot& state, QWidget* owner);
    // The window flags for a window of that style.
    static Qt::WindowFlags FlagsOf(unsigned style);
    ~QtWindow() override;

    Hwnd GetHwnd() const { return hwnd_; }
    const std::string& TemplateName() const { return templateName_; }
    void ApplyWindow(const WindowSnapshot& state);
    void ApplyControl(const ControlSnapshot& state);
    void RemoveControl(int id);
    QWidget* ControlWidget(int id) const;
    // False while a modal window of the same thread runs over it: its input is then dropped.
    bool TakesInput() const { return enabled_; }
    // Brings forward the window that runs modally over this one, if any.
    void RaiseBlockingWindow();
    void Post(UserInput input) const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void ApplyFlags(unsigned style);
    void ReportPlace();

    Hwnd hwnd_;
    std::string templateName_;
    std::map<int, std::unique_ptr<ControlView>> views_;
    QRect applied_;  // the outer rectangle the model gave last
    bool enabled_ = true;
    bool resizable_ = false;
    std::vector<SystemMenuItem> systemMenu_;
    bool systemClose_ = true;
};

}  // namespace pdv
