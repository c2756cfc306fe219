#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/looper/Message.h"
#include "platform/ui/Attendance.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace pdv {

class Dialog;
class Control;
struct ControlChange;

// Ids of the standard answers, with the values the window system gives them.
enum class DialogResult { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { None, Error, Warning, Question, Information };

struct MessageBoxRequest {
    std::string text;  // lines may be separated by "\r\n" or "\n"
    std::string caption;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    DialogResult defaultAnswer = DialogResult::None;  // None: the first button
    Hwnd owner = 0;                                   // the window it belongs to, 0 for none
};

// The open-file dialog. The filter is pairs of description and patterns, each ended by "|"
// ("PDF(*.pdf)|*.pdf; |"); patterns are separated by ";" and blanks.
struct FileDialogRequest {
    std::string title;
    std::string filter;
    int filterIndex = 1;  // 1-based pair shown first
    std::string defaultExtension;
    bool multiSelect = false;
    std::size_t bufferSize = 260;  // bytes the chosen names may take, as the window system counts
    Hwnd owner = 0;
};

struct FileDialogAnswer {
    bool chosen = false;  // false: cancelled
    std::vector<std::string> paths;
    int filterIndex = 1;
};

// Where a line about the run goes: what was taken and done, or the account at its end.
enum class NoteStream { Out, Errors };

using ModalId = std::uint64_t;
using BoxReply = std::function<void(DialogResult)>;
using FileReply = std::function<void(FileDialogAnswer)>;

// The only door to a screen. One backend serves the whole process; it is chosen at start
// (BackendChoice.h), where every backend registers itself.
//
// Contract. The dialog model owns all state; a backend draws it and reports what a person does.
// - Windows: WindowCreated, WindowChanged, ControlChanged and WindowDestroyed are called on the
//   window's own thread, one window's calls in order. The Dialog and Control references are
//   valid only during the call: copy what is needed (for a list change, the row `item` or, when
//   it is -1, all rows). WindowCreated comes with every control in place, before OnInitDialog;
//   the window is hidden until WindowChanged reports wchange::kVisible.
// - Input: a backend never changes a control itself. It posts what the person did with
//   PostUserInput(hwnd, ...) from any thread (typed characters and keys, not resulting texts)
//   and shows the state that comes back through ControlChanged.
// - Modal boxes and file dialogs: Open... is called on the asking thread and returns at once;
//   the reply is called exactly once, from any thread, unless CloseModal(id) came first (the
//   asking loop was ended by WM_QUIT), after which the reply must not be called. The asking
//   thread keeps running its loop meanwhile.
// - Measures may be asked from any thread.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual std::string_view Name() const = 0;

    // Modal boxes and file dialogs.
    virtual void OpenMessageBox(const MessageBoxRequest& request, ModalId id, BoxReply reply) = 0;
    virtual void OpenFileDialog(const FileDialogRequest& request, ModalId id, FileReply reply);
    virtual void CloseModal(ModalId id) { (void)id; }

    // Windows.
    virtual void WindowCreated(const Dialog& dialog) { (void)dialog; }
    virtual void WindowChanged(const Dialog& dialog, unsigned what) { (void)dialog, (void)what; }
    virtual void ControlChanged(const Dialog& dialog, const Control& control,
                                const ControlChange& change) {
        (void)dialog, (void)control, (void)change;
    }
    virtual void WindowDestroyed(Hwnd hwnd) { (void)hwnd; }
    // Who deals with the windows and questions. Program code asks through Attendance.h.
    virtual Attendance Attended() const { return Attendance::OperatesWindows; }
    // A line about the run for whoever reads the program's output; backends with windows show
    // it nowhere.
    virtual void Note(NoteStream stream, std::string_view line) { (void)stream, (void)line; }

    // Measures. The defaults are fixed metrics for backends without a screen: a font's character
    // height is its |height| (16 when 0), its average width half of that; a text is as wide as
    // its characters times that width; frames have 4-pixel borders and a 20-pixel caption; the
    // work area is 1024 x 728 at (0, 0). A font without a face name cannot be made.
    virtual std::optional<FontMetrics> MeasureFont(const LogFont& font) const;
    virtual int TextWidth(const LogFont& font, std::string_view text) const;
    virtual FrameMetrics Frame() const { return {4, 4, 20}; }
    virtual Rect WorkArea() const { return {0, 0, 1024, 728}; }
};

// The process's backend; a console backend until another is installed.
Backend& CurrentBackend();
// Installs a backend for the rest of the process (or until the next call) and returns the old one.
// Install before any window exists.
std::unique_ptr<Backend> InstallBackend(std::unique_ptr<Backend> backend);

// The answer a box gets when nobody can answer it.
DialogResult DefaultAnswer(const MessageBoxRequest& request);

}  // namespace pdv
