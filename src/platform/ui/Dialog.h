#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/looper/Looper.h"
#include "platform/looper/WindowRegistry.h"
#include "platform/ui/AddressField.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListView.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ValueControls.h"

namespace pdv {

// What changed in a window, as bits of the `what` of Backend::WindowChanged.
namespace wchange {
inline constexpr unsigned kTitle = 1u << 0;
inline constexpr unsigned kPlace = 1u << 1;
inline constexpr unsigned kVisible = 1u << 2;
inline constexpr unsigned kIcon = 1u << 3;
inline constexpr unsigned kSystemMenu = 1u << 4;
inline constexpr unsigned kEnabled = 1u << 5;
inline constexpr unsigned kFocus = 1u << 6;
inline constexpr unsigned kModal = 1u << 7;
inline constexpr unsigned kFont = 1u << 8;
}  // namespace wchange

struct SystemMenuItem {
    unsigned command = 0;  // 0: a separator
    std::string text;
};

// A dialog window: built from a template, living on the thread that creates it, receiving its
// messages there (posted messages, timers, user input) and telling its code through a few
// hooks. Derive to give a window its behaviour.
//
// Life: Create() makes the window (hidden) with its controls, measured with the dialog font,
// then runs OnInitDialog; DoModal() creates it when needed, shows it and runs a nested message
// loop on the calling thread until EndDialog (or WM_QUIT), then destroys the window; Destroy()
// ends a window made with Create (a derived class that overrides OnDestroy calls it in its own
// destructor, since the base destructor can no longer reach the override). While a modal run
// lasts, the owner window (same thread) takes no input.
class Dialog : public Receiver {
  public:
    explicit Dialog(DialogTemplate dialogTemplate, Dialog* owner = nullptr);
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // The template; change it before Create (a language file's font, say).
    DialogTemplate& Template() { return template_; }
    const DialogTemplate& Template() const { return template_; }

    bool Create();
    void Destroy();
    // Runs the window modally. None when the window could not be made or WM_QUIT ended the loop
    // (the quit is then passed on to the loop outside).
    DialogResult DoModal();
    // Ends the modal loop with `result` (the window stays until DoModal returns).
    void EndDialog(DialogResult result);
    bool IsModal() const { return modal_; }
    Hwnd GetHwnd() const { return handle_ ? handle_->get() : 0; }
    bool Exists() const { return GetHwnd() != 0; }

    // Window state.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string_view title);
    int Icon() const { return icon_; }
    void SetIcon(int icon);
    // Outer rectangle in screen pixels (the normal placement).
    const Rect& WindowRect() const { return windowRect_; }
    void MoveWindow(const Rect& outer);
    // Moves the window to the middle of the work area, its size unchanged.
    void CenterWindow();
    Rect ClientRect() const;  // (0, 0, width, height)
    bool IsVisible() const { return visible_; }
    // Shows or hides; a show hook that answers false keeps the window hidden, also when a modal
    // run shows it.
    void ShowWindow(bool show);
    void SetShowHook(std::function<bool()> allowShow) { showHook_ = std::move(allowShow); }
    bool IsWindowEnabled() const { return enabled_; }
    void EnableWindow(bool enabled);
    Dialog* Owner() const { return owner_; }

    // System menu.
    void AppendSystemMenu(unsigned command, std::string_view text);
    const std::vector<SystemMenuItem>& SystemMenu() const { return systemMenu_; }
    void EnableSystemClose(bool enabled);
    bool IsSystemCloseEnabled() const { return systemClose_; }

    // Controls.
    Control* GetControl(int id) const;
    template <class T>
    T* Get(int id) const {
        return dynamic_cast<T*>(GetControl(id));
    }
    const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
    // Adds a control at run time (after the template's ones in tab order); nullptr when the id
    // is taken. Its place is in client pixels.
    Control* AddControl(const ControlTemplate& control, const Rect& place);
    void RemoveControl(int id);

    // Focus and default button.
    int FocusedId() const { return focus_; }
    void SetFocus(int id);
    // The next (or previous) control in tab order that is visible, enabled and a tab stop.
    int NextTabControl(int from, bool backwards = false) const;
    // Moves the focus to the next (or previous) control in tab order.
    void NextDlgCtrl(bool backwards = false);
    int DefaultId() const { return defaultId_; }
    void SetDefaultId(int id);
    void CheckRadioButton(int first, int last, int checked);
    bool IsChecked(int id) const;  // check box or radio button

    // Font and units.
    const LogFont& Font() const { return template_.font; }
    const FontMetrics& Metrics() const { return metrics_; }
    Rect MapDialogRect(const DluRect& dlu) const { return DluToPixels(dlu, metrics_); }

    // Timers: WM_TIMER with wparam = id reaches OnMessage.
    bool SetTimer(TimerId id, std::chrono::milliseconds interval);
    bool KillTimer(TimerId id);

    // Tells the backend again about the whole window (after many silent changes).
    void Refresh();

  protected:
    // The hooks. OnInitDialog runs once the controls exist; false: the focus is set already.
    virtual bool OnInitDialog() { return true; }
    // Buttons, edits, drop-down lists; Enter and Esc as IDOK / IDCANCEL or the default button.
    // By default IDOK ends the dialog with Ok and IDCANCEL with Cancel.
    virtual void OnCommand(const Command& command);
    virtual void OnNotify(Notification& notification) { (void)notification; }
    // The close box, Alt+F4 and the system menu's Close; by default as IDCANCEL.
    virtual void OnClose();
    // Everything else: WM_USER messages, WM_TIMER, WM_SYSCOMMAND, WM_DROPFILES (payload
    // std::vector<std::string>), WM_SIZE.
    virtual void OnMessage(Message& message) { (void)message; }
    // Runs before the window goes; controls still exist.
    virtual void OnDestroy() {}

  private:
    friend class Control;
    void HandleMessage(Message& message) final;
    void HandleInput(const UserInput& input);
    void HandleKey(Control* target, const UserInput& key);
    void ReportControl(const Control& control, const ControlChange& change);
    void ReportWindow(unsigned what);
    void DeliverCommand(const Command& command);
    void DeliverNotify(Notification& notification);
    std::unique_ptr<Control> MakeControl(const ControlTemplate& control);

    DialogTemplate template_;
    Dialog* owner_;
    std::unique_ptr<WindowHandle> handle_;
    std::vector<std::unique_ptr<Control>> controls_;
    FontMetrics metrics_;
    std::string title_;
    int icon_ = 0;
    Rect windowRect_;
    bool visible_ = false;
    bool enabled_ = true;
    bool modal_ = false;
    bool ended_ = false;
    bool created_ = false;  // backend told; hooks may run
    DialogResult result_ = DialogResult::None;
    std::function<bool()> showHook_;
    std::vector<SystemMenuItem> systemMenu_;
    bool systemClose_ = true;
    int focus_ = 0;
    int defaultId_ = 0;
};

}  // namespace pdv
