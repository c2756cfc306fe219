/*
 * Holds a dialog's model: window state, the controls built from the template, focus, default
 * button and modal loop, all reporting changes to the current backend. Create makes the window
 * handle on a thread with a looper, sizes and centres the window from the template font, builds
 * the controls and then runs OnInitDialog; Destroy undoes it. Input posted by a backend arrives as
 * a message, and HandleMessage passes it to HandleInput, which routes it to the window, the
 * focused control or the named one. Keys fall back to the Tab, Enter and Escape handling. Reports,
 * commands and notifications go out only while created_ is set.
 */
#include "platform/ui/Dialog.h"

#include <algorithm>

#include "platform/ui/Attendance.h"

namespace pdv {
namespace {

// Kinds that never take the focus, whatever their Tab-stop style; Tab order, Focus input and
// clicks all check this.
bool TakesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label:
        case ControlKind::GroupBox:
        case ControlKind::Picture:
        case ControlKind::ProgressBar:
        case ControlKind::SpinButton:
            return false;
        default:
            return true;
    }
}

// The nine lowest bits, used as Refresh's "everything changed" mask.
constexpr unsigned kAllWindowChanges = (1u << 9) - 1;

}  // namespace

Dialog::Dialog(DialogTemplate dialogTemplate, Dialog* owner)
    : template_(std::move(dialogTemplate)), owner_(owner) {}

Dialog::~Dialog() {
    // A dialog whose window still exists is torn down here; Destroy does nothing when there is no
    // handle.
    Destroy();
}

std::unique_ptr<Control> Dialog::MakeControl(const ControlTemplate& t) {
    std::unique_ptr<Control> control;
    switch (t.kind) {
        case ControlKind::Button: {
            auto button = std::make_unique<Button>(*this, t.id, t.style);
            if (t.image) button->SetIcon(t.image);
            control = std::move(button);
            break;
        }
        case ControlKind::CheckBox:
            control = std::make_unique<CheckBox>(*this, t.id, t.style);
            break;
        case ControlKind::RadioButton:
            control = std::make_unique<RadioButton>(*this, t.id, t.style);
            break;
        case ControlKind::GroupBox:
            control = std::make_unique<GroupBox>(*this, t.id, t.style);
            break;
        case ControlKind::Label:
            control = std::make_unique<Label>(*this, t.id, t.style);
            break;
        case ControlKind::Picture: {
            auto picture = std::make_unique<Picture>(*this, t.id, t.style);
            picture->SetImage(t.image);
            control = std::move(picture);
            break;
        }
        case ControlKind::Edit:
            control = std::make_unique<Edit>(*this, t.id, t.style);
            break;
        case ControlKind::SpinButton:
            control = std::make_unique<SpinButton>(*this, t.id, t.style);
            break;
        case ControlKind::ProgressBar:
            control = std::make_unique<ProgressBar>(*this, t.id, t.style);
            break;
        case ControlKind::ListView:
            control = std::make_unique<ListView>(*this, t.id, t.style);
            break;
        case ControlKind::DropDownList:
            control = std::make_unique<DropDownList>(*this, t.id, t.style);
            break;
        case ControlKind::AddressField:
            control = std::make_unique<AddressField>(*this, t.id, t.style);
            break;
    }
    // Address fields take no template text; other kinds get it through SetText, which reports
    // nothing during Create because created_ is still unset.
    if (control->Kind() != ControlKind::AddressField) control->SetText(t.text);
    return control;
}

bool Dialog::Create() {
    // Calling again on an existing window succeeds and changes nothing.
    if (handle_) return true;
    // A window needs the current thread's looper; without one, creation fails.
    if (!Looper::Current()) return false;
    auto handle = std::make_unique<WindowHandle>(*this);
    // A handle value of 0 counts as failure, and the dialog stays uncreated.
    if (handle->get() == 0) return false;
    handle_ = std::move(handle);

    Backend& backend = CurrentBackend();
    auto metrics = backend.MeasureFont(template_.font);
    if (!metrics) {
        // A template font the screen cannot make: the stock dialog font serves instead.
        template_.font = DialogTemplate::DefaultDialogFont();
        metrics = backend.MeasureFont(template_.font);
    }
    // Falls back to 8 by 16 when even the stock font cannot be measured.
    metrics_ = metrics.value_or(FontMetrics{8, 16});
    title_ = template_.caption;
    icon_ = template_.icon;
    visible_ = false;
    enabled_ = true;

    const FrameMetrics frame = backend.Frame();
    const bool caption = template_.style & wstyle::kCaption;
    // Example with the default metrics (borders 4, caption 20) and a captioned template: a 200 by
    // 100 pixel client makes a 208 by 128 window, placed at (408, 300) in the 1024 by 728 work
    // area.
    const int width = DluToPixelsX(template_.cx, metrics_) + 2 * frame.borderWidth;
    const int height = DluToPixelsY(template_.cy, metrics_) + 2 * frame.borderHeight +
                       (caption ? frame.captionHeight : 0);
    const Rect work = backend.WorkArea();
    // A window larger than the work area is placed at its top-left corner rather than given a
    // negative offset.
    const int left = work.left + std::max(0, (work.Width() - width) / 2);
    const int top = work.top + std::max(0, (work.Height() - height) / 2);
    windowRect_ = Rect{left, top, left + width, top + height};

    for (const ControlTemplate& t : template_.controls) {
        auto control = MakeControl(t);
        // Template places are in dialog units and are mapped to pixels using the font just
        // measured.
        control->Move(MapDialogRect(t.place));
        controls_.push_back(std::move(control));
    }
    // created_ is set only after every control exists, so building them reported nothing, and the
    // backend gets the whole window in one WindowCreated.
    created_ = true;
    backend.WindowCreated(*this);
    for (const ControlTemplate& t : template_.controls) {
        // Default buttons are marked after WindowCreated so that each mark reaches the backend;
        // when several are marked, the last one wins.
        if (t.kind == ControlKind::Button && (t.style & cstyle::kDefault)) SetDefaultId(t.id);
    }
    // The first Tab stop gets the focus only when OnInitDialog returns true and set no focus
    // itself.
    if (OnInitDialog() && focus_ == 0) SetFocus(NextTabControl(0));
    return true;
}

void Dialog::Destroy() {
    if (!handle_) return;
    // OnDestroy runs while the controls and the handle still exist.
    OnDestroy();
    const Hwnd hwnd = GetHwnd();
    created_ = false;
    // Ends a running modal loop, so RunUntil in DoModal returns.
    if (modal_) ended_ = true;
    handle_.reset();  // later posts fail and the timers stop
    controls_.clear();
    visible_ = false;
    focus_ = 0;
    defaultId_ = 0;
    systemMenu_.clear();
    // The handle is gone by now, which is why the hwnd was saved first.
    CurrentBackend().WindowDestroyed(hwnd);
}

DialogResult Dialog::DoModal() {
    // A dialog already inside DoModal refuses a second, nested run.
    if (modal_) return DialogResult::None;
    modal_ = true;
    ended_ = false;
    result_ = DialogResult::None;
    if (!Create()) {
        modal_ = false;
        return DialogResult::None;
    }
    // Only an owner that exists and is enabled gets disabled, and only that owner is re-enabled
    // afterwards, so an owner that was already disabled stays disabled.
    Dialog* owner = owner_ && owner_->Exists() && owner_->IsWindowEnabled() ? owner_ : nullptr;
    if (owner) owner->EnableWindow(false);
    ReportWindow(wchange::kModal);
    std::optional<int> quit;
    // OnInitDialog may already have ended the dialog; it is then never shown, and its result is
    // returned.
    if (!ended_) {
        ShowWindow(true);
        // When nobody operates windows, a window that only a person can end is closed at once
        // through the same Close input a person would give, so systemClose_ and OnClose still
        // apply.
        if ((template_.style & wstyle::kNeedsPerson) && !PersonCanOperateWindows())
            PostUserInput(GetHwnd(), UserInput::Of(InputKind::Close));
        // The nested loop delivers everything of this thread: other windows' messages, timers,
        // thread messages and descriptor events, while this window waits for its end.
        quit = Looper::Current()->RunUntil([this] { return ended_; });
    }
    modal_ = false;
    if (owner) owner->EnableWindow(true);
    // When RunUntil hands back a value, the result is None, whatever EndDialog set.
    const DialogResult result = quit ? DialogResult::None : result_;
    // Every modal run ends by destroying its window, so a later DoModal creates a fresh one.
    Destroy();
    return result;
}

void Dialog::EndDialog(DialogResult result) {
    result_ = result;
    ended_ = true;
    // A modeless dialog is only hidden; a modal one is hidden when DoModal destroys it.
    if (!modal_) ShowWindow(false);
}

void Dialog::SetTitle(std::string_view title) {
    title_ = title;
    ReportWindow(wchange::kTitle);
}

void Dialog::SetIcon(int icon) {
    icon_ = icon;
    ReportWindow(wchange::kIcon);
}

void Dialog::CenterWindow() {
    const Rect work = CurrentBackend().WorkArea();
    const int width = windowRect_.Width();
    const int height = windowRect_.Height();
    const int left = work.left + std::max(0, (work.Width() - width) / 2);
    const int top = work.top + std::max(0, (work.Height() - height) / 2);
    // Keeps the window's size and changes only its place, so no WM_SIZE follows.
    MoveWindow({left, top, left + width, top + height});
}

void Dialog::MoveWindow(const Rect& outer) {
    const bool resized =
        outer.Width() != windowRect_.Width() || outer.Height() != windowRect_.Height();
    windowRect_ = outer;
    ReportWindow(wchange::kPlace);
    // WM_SIZE is sent only for a real change of size on a created window.
    if (!resized || !created_) return;
    const Rect client = ClientRect();
    Message size{GetHwnd(), WM_SIZE, 0,
                 static_cast<LParam>((client.Height() << 16) | (client.Width() & 0xFFFF)), nullptr};
    // Sent straight to OnMessage rather than through the looper, so the handler runs before
    // MoveWindow returns.
    OnMessage(size);
}

Rect Dialog::ClientRect() const {
    const FrameMetrics frame = CurrentBackend().Frame();
    const int caption = (template_.style & wstyle::kCaption) ? frame.captionHeight : 0;
    // A window smaller than its frame gives an empty client rect instead of a negative one.
    return Rect{0, 0, std::max(0, windowRect_.Width() - 2 * frame.borderWidth),
                std::max(0, windowRect_.Height() - 2 * frame.borderHeight - caption)};
}

void Dialog::ShowWindow(bool show) {
    // The show hook can refuse to show the window, but hiding is never stopped.
    if (show && showHook_ && !showHook_()) return;
    if (visible_ == show) return;
    visible_ = show;
    ReportWindow(wchange::kVisible);
}

void Dialog::EnableWindow(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    ReportWindow(wchange::kEnabled);
}

void Dialog::AppendSystemMenu(unsigned command, std::string_view text) {
    systemMenu_.push_back(SystemMenuItem{command, std::string(text)});
    ReportWindow(wchange::kSystemMenu);
}

void Dialog::EnableSystemClose(bool enabled) {
    systemClose_ = enabled;
    ReportWindow(wchange::kSystemMenu);
}

Control* Dialog::GetControl(int id) const {
    for (const auto& control : controls_) {
        if (control->Id() == id) return control.get();
    }
    return nullptr;
}

Control* Dialog::AddControl(const ControlTemplate& t, const Rect& place) {
    // Ids stay unique: an id already present adds nothing and returns nullptr.
    if (GetControl(t.id)) return nullptr;
    auto control = MakeControl(t);
    control->Move(place);
    Control* added = control.get();
    controls_.push_back(std::move(control));
    // Reports every bit along with kCreated, since the backend has not seen this control before.
    ReportControl(*added, {change::kAll | change::kCreated, -1});
    return added;
}

void Dialog::RemoveControl(int id) {
    auto found = std::find_if(controls_.begin(), controls_.end(),
                              [id](const auto& c) { return c->Id() == id; });
    if (found == controls_.end()) return;
    // Focus and default are cleared without calling OnFocus(false) or re-marking any button.
    if (focus_ == id) focus_ = 0;
    if (defaultId_ == id) defaultId_ = 0;
    // The backend hears of the removal while the control still exists.
    ReportControl(**found, {change::kRemoved, -1});
    // Taken out of the list first: the control may be the one whose handler asked for this.
    std::unique_ptr<Control> removed = std::move(*found);
    // The control is destroyed when `removed` goes out of scope, after it has left the list.
    controls_.erase(found);
}

void Dialog::SetFocus(int id) {
    if (id == focus_) return;
    // An unknown id is ignored; 0 clears the focus.
    if (id != 0 && !GetControl(id)) return;
    const int old = focus_;
    focus_ = id;
    // The backend learns of the new focus before either focus handler runs.
    ReportWindow(wchange::kFocus);
    if (Control* losing = GetControl(old)) losing->OnFocus(false);
    // The loser's handler may have moved the focus on or removed controls.
    if (focus_ != id) return;
    if (Control* gaining = GetControl(id)) gaining->OnFocus(true);
}

int Dialog::NextTabControl(int from, bool backwards) const {
    const int count = static_cast<int>(controls_.size());
    if (count == 0) return 0;
    // A `from` that is not found, such as 0, makes Tab reach the first usable stop and Shift+Tab
    // the last.
    int start = -1;
    for (int i = 0; i < count; ++i) {
        if (controls_[static_cast<std::size_t>(i)]->Id() == from) start = i;
    }
    if (start < 0) start = backwards ? 0 : count - 1;
    for (int step = 1; step <= count; ++step) {
        // The double modulo keeps negative steps in range: from 0, going back one of 5 gives 4.
        const int i = ((start + (backwards ? -step : step)) % count + count) % count;
        const Control& control = *controls_[static_cast<std::size_t>(i)];
        if (TakesFocus(control.Kind()) && control.IsTabStop() && control.TakesInput())
            return control.Id();
    }
    // Every control is tried once, the starting one last, so a lone stop returns itself; 0 means
    // none qualifies.
    return 0;
}

void Dialog::NextDlgCtrl(bool backwards) {
    SetFocus(NextTabControl(focus_, backwards));
}

void Dialog::SetDefaultId(int id) {
    // Every button is re-marked; an id that belongs to no button, or 0, leaves none marked.
    defaultId_ = id;
    for (const auto& control : controls_) {
        if (auto* button = dynamic_cast<Button*>(control.get()))
            button->MarkDefault(button->Id() == id);
    }
}

void Dialog::CheckRadioButton(int first, int last, int checked) {
    for (const auto& control : controls_) {
        auto* radio = dynamic_cast<RadioButton*>(control.get());
        // Compares ids in [first, last], not template order; only `checked` stays checked, and all
        // are cleared when no button has that id.
        if (radio && radio->Id() >= first && radio->Id() <= last)
            radio->SetCheck(radio->Id() == checked);
    }
}

bool Dialog::IsChecked(int id) const {
    if (auto* box = Get<CheckBox>(id)) return box->IsChecked();
    if (auto* radio = Get<RadioButton>(id)) return radio->IsChecked();
    return false;
}

bool Dialog::SetTimer(TimerId id, std::chrono::milliseconds interval) {
    Looper* looper = Looper::Current();
    // Timers are keyed by the window's handle, so they need an existing window on a thread with a
    // looper.
    return looper && Exists() && looper->SetTimer(GetHwnd(), id, interval);
}

bool Dialog::KillTimer(TimerId id) {
    Looper* looper = Looper::Current();
    return looper && Exists() && looper->KillTimer(GetHwnd(), id);
}

void Dialog::Refresh() {
    ReportWindow(kAllWindowChanges);
    for (const auto& control : controls_) ReportControl(*control, {change::kAll, -1});
}

void Dialog::OnCommand(const Command& command) {
    // By default only IDOK and IDCANCEL end the dialog; any other command is ignored here.
    if (command.id == IDOK) EndDialog(DialogResult::Ok);
    if (command.id == IDCANCEL) EndDialog(DialogResult::Cancel);
}

void Dialog::OnClose() {
    // Closing acts as the Cancel button.
    OnCommand({IDCANCEL, CommandCode::Clicked});
}

void Dialog::HandleMessage(Message& message) {
    switch (message.msg) {
        case kUserInputMessage:
            if (const auto* input = message.PayloadAs<UserInput>()) HandleInput(*input);
            return;
        case kWindowTaskMessage:
            // Runs a posted task against this dialog on the dialog's own thread.
            if (auto* task = message.PayloadAs<std::function<void(Dialog&)>>()) (*task)(*this);
            return;
        case WM_COMMAND:
            // wparam carries the control id in its low word and the command code in its high word.
            DeliverCommand({static_cast<int>(message.wparam & 0xFFFF),
                            static_cast<CommandCode>((message.wparam >> 16) & 0xFFFF)});
            return;
        case WM_CLOSE:
            OnClose();
            return;
        default:
            OnMessage(message);
    }
}

void Dialog::HandleInput(const UserInput& input) {
    // A window behind a modal one takes no input, as a disabled window.
    if (!enabled_ || !created_) return;
    switch (input.kind) {
        case InputKind::Close:
            if (systemClose_) OnClose();
            return;
        case InputKind::SysCommand: {
            // The system Close command obeys systemClose_ just as the Close input does; other
            // system commands reach OnMessage as WM_SYSCOMMAND.
            if (input.value == static_cast<int>(SC_CLOSE)) {
                if (systemClose_) OnClose();
                return;
            }
            Message command{GetHwnd(), WM_SYSCOMMAND, static_cast<WParam>(input.value), 0, nullptr};
            OnMessage(command);
            return;
        }
        case InputKind::DropFiles: {
            // Dropped files are ignored unless the template accepts files; the paths travel as the
            // message's payload.
            if (!(template_.style & wstyle::kAcceptFiles)) return;
            Message drop{GetHwnd(), WM_DROPFILES, 0, 0,
                         MakePayload<std::vector<std::string>>(input.files)};
            OnMessage(drop);
            return;
        }
        case InputKind::MoveWindow:
            MoveWindow(input.rect);
            return;
        default:
            break;
    }
    // Input that names no control goes to the focused one.
    const int id = input.control ? input.control : focus_;
    Control* target = GetControl(id);
    if (input.kind == InputKind::Key) {
        // Keys still reach the dialog's own Tab, Enter and Escape handling when the target is
        // missing or unusable.
        HandleKey(target && target->TakesInput() ? target : nullptr, input);
        return;
    }
    if (!target || !target->TakesInput()) return;
    if (input.kind == InputKind::Focus) {
        // A Focus input on a kind that never takes the focus does nothing.
        if (TakesFocus(target->Kind())) SetFocus(id);
        return;
    }
    // Header drags, header clicks and scrolling leave the focus where it is.
    const bool focuses = input.kind != InputKind::ColumnClick &&
                         input.kind != InputKind::ColumnWidth &&
                         input.kind != InputKind::ColumnOrder && input.kind != InputKind::Scroll;
    if (focuses && TakesFocus(target->Kind()) && focus_ != id) {
        SetFocus(id);
        target = GetControl(id);  // focus handlers may have removed it
        if (!target || !target->TakesInput()) return;
    }
    target->OnInput(input);
}

void Dialog::HandleKey(Control* target, const UserInput& key) {
    // The control gets only the key code; if the control uses the key, the dialog's handling
    // stops.
    if (target && target->OnInput(UserInput::Of(InputKind::Key).WithValue(key.value))) return;
    switch (key.value) {
        case vk::kTab:
            // `on` set moves backwards, as Shift+Tab does.
            NextDlgCtrl(key.on);
            return;
        case vk::kReturn: {
            // A focused push button takes Enter itself; otherwise the default button, or IDOK.
            int id = defaultId_ ? defaultId_ : IDOK;
            if (target && target->Kind() == ControlKind::Button) id = target->Id();
            const Control* button = GetControl(id);
            // A hidden or disabled button swallows Enter; an id with no control, such as IDOK in a
            // dialog without one, still sends the command.
            if (button && !button->TakesInput()) return;
            DeliverCommand({id, CommandCode::Clicked});
            return;
        }
        case vk::kEscape:
            // Escape always sends IDCANCEL, which the default OnCommand turns into a Cancel end.
            DeliverCommand({IDCANCEL, CommandCode::Clicked});
            return;
        default:
            return;
    }
}

void Dialog::ReportControl(const Control& control, const ControlChange& change) {
    // Nothing reaches the backend before Create sets created_ or after Destroy clears it.
    if (created_) CurrentBackend().ControlChanged(*this, control, change);
}

void Dialog::ReportWindow(unsigned what) {
    if (created_) CurrentBackend().WindowChanged(*this, what);
}

void Dialog::DeliverCommand(const Command& command) {
    if (created_) OnCommand(command);
}

void Dialog::DeliverNotify(Notification& notification) {
    if (created_) OnNotify(notification);
}

bool PostUserInput(Hwnd hwnd, UserInput input) {
    // Posting only queues the input, and the window's thread applies it when the looper delivers
    // it, which is why backends may call this from any thread; false means the post failed.
    return Looper::Post(hwnd, kUserInputMessage, 0, 0, MakePayload<UserInput>(std::move(input)));
}

bool PostWindowTask(Hwnd hwnd, std::function<void(Dialog&)> task) {
    // Lets another thread run code against the dialog on the dialog's own thread.
    return Looper::Post(hwnd, kWindowTaskMessage, 0, 0,
                        MakePayload<std::function<void(Dialog&)>>(std::move(task)));
}

}  // namespace pdv
