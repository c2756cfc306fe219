/*
 * Shared fixtures for the headless UI tests. Probe is a dialog that logs every command and
 * notification as a text line and runs hooks a test supplies. SampleTemplate describes the
 * IDD_PROBE window with controls of each kind. HeadlessTest installs a headless backend for each
 * test, with a driver to open a probe on its own modal thread, inspect it and post tasks to it.
 * Tests read the probe's event log back through the driver to check what the window was told.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/Watchdog.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/headless/HeadlessDriver.h"

namespace pdv::test {

// A dialog that records what its controls tell it ("command <id> <code>", "notify <id> ...")
// and lets a test add behaviour.
class Probe : public Dialog {
  public:
    using Dialog::Dialog;

    std::function<void(Probe&)> onInit;
    // Answers true when it handled the command; otherwise the default handling follows.
    std::function<bool(Probe&, const Command&)> onCommand;
    std::function<void(Probe&, Notification&)> onNotify;
    std::function<void(Probe&, Message&)> onMessage;
    std::vector<std::string> events;

    // Valid only for dialogs that are Probes, which are the only dialogs the fixture opens.
    static const Probe& Of(const Dialog& dialog) { return static_cast<const Probe&>(dialog); }

  protected:
    bool OnInitDialog() override {
        if (onInit) onInit(*this);
        return true;
    }
    void OnCommand(const Command& command) override {
        events.push_back("command " + std::to_string(command.id) + " " +
                         std::to_string(static_cast<int>(command.code)));
        // Each command is logged before the hook runs, even one the hook then handles.
        if (onCommand && onCommand(*this, command)) return;
        Dialog::OnCommand(command);
    }
    void OnNotify(Notification& n) override {
        // Format "notify <id> <code> item=<i> col=<c> state=<old>><new>", which ListViewTest
        // matches by prefix and cuts at item=.
        events.push_back("notify " + std::to_string(n.id) + " " +
                         std::to_string(static_cast<int>(n.code)) +
                         " item=" + std::to_string(n.item) + " col=" + std::to_string(n.column) +
                         " state=" + std::to_string(n.oldState) + ">" + std::to_string(n.newState));
        if (onNotify) onNotify(*this, n);
    }
    // Messages are not logged; a test logs the ones it needs from onMessage.
    void OnMessage(Message& message) override {
        if (onMessage) onMessage(*this, message);
    }
};

// Ids of the sample dialog.
enum SampleId {
    // The test scripts address controls by these numbers, such as 1018 for Print and 1401 for the
    // list.
    kOk = IDOK,
    kCancel = IDCANCEL,
    kPrint = 1018,
    kPlain = 1101,
    kDigits = 1102,
    kLimited = 1103,
    kFiltered = 1104,
    kReadOnly = 1105,
    kPassword = 1106,
    kCheck = 1201,
    kRadioA = 1202,
    kRadioB = 1203,
    kRadioC = 1204,
    kRadioD = 1205,
    kSpin = 1301,
    kCopies = 1302,
    kBar = 1303,
    kList = 1401,
    kSingleList = 1402,
    kDrop = 1501,
    kAddress = 1601,
    kLabel = 1701,
    kHiddenButton = 1702,
    kDisabledButton = 1703,
    kPicture = 1704,
};

inline DialogTemplate SampleTemplate(unsigned extraStyle = 0) {
    DialogTemplate t;
    t.name = "IDD_PROBE";
    t.caption = "Probe";
    t.cx = 300;
    t.cy = 200;
    t.style |= extraStyle;
    // A and C start two radio groups of two; Off starts disabled and Hidden hidden, which the
    // script tests rely on; only kList has sorting headers and only kSingleList single selection.
    t.controls = {
        {kLabel, ControlKind::Label, "&Name:", {5, 5, 40, 10}},
        {kPlain, ControlKind::Edit, "", {50, 5, 60, 12}},
        {kDigits, ControlKind::Edit, "", {50, 20, 60, 12}, cstyle::kDigitsOnly},
        {kLimited, ControlKind::Edit, "", {50, 35, 60, 12}},
        {kFiltered, ControlKind::Edit, "", {50, 50, 60, 12}},
        {kReadOnly, ControlKind::Edit, "fixed", {50, 65, 60, 12}, cstyle::kReadOnly},
        {kPassword, ControlKind::Edit, "", {50, 80, 60, 12}, cstyle::kPassword},
        {kCheck, ControlKind::CheckBox, "&Collate", {120, 5, 60, 10}},
        {kRadioA, ControlKind::RadioButton, "A", {120, 20, 30, 10}, cstyle::kGroup},
        {kRadioB, ControlKind::RadioButton, "B", {120, 30, 30, 10}},
        {kRadioC, ControlKind::RadioButton, "C", {160, 20, 30, 10}, cstyle::kGroup},
        {kRadioD, ControlKind::RadioButton, "D", {160, 30, 30, 10}},
        {kCopies, ControlKind::Edit, "1", {120, 45, 30, 12}, cstyle::kDigitsOnly},
        {kSpin, ControlKind::SpinButton, "", {150, 45, 10, 12}},
        {kBar, ControlKind::ProgressBar, "", {120, 60, 100, 10}},
        {kList, ControlKind::ListView, "", {5, 100, 200, 60}, cstyle::kSortHeader},
        {kSingleList, ControlKind::ListView, "", {210, 100, 80, 60}, cstyle::kSingleSelect},
        {kDrop, ControlKind::DropDownList, "", {120, 75, 80, 50}},
        {kAddress, ControlKind::AddressField, "", {5, 165, 100, 12}},
        {kPicture, ControlKind::Picture, "", {230, 5, 32, 32}, 0, 154},
        {kHiddenButton, ControlKind::Button, "Hidden", {230, 40, 50, 14}, cstyle::kHidden},
        {kDisabledButton, ControlKind::Button, "Off", {230, 56, 50, 14}, cstyle::kDisabled},
        {kPrint, ControlKind::Button, "&Print", {180, 180, 50, 14}, cstyle::kDefault},
        {kCancel, ControlKind::Button, "Cancel", {240, 180, 50, 14}},
    };
    return t;
}

// A headless backend installed for one test, a driver for it and a watchdog.
class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto backend = std::make_unique<HeadlessBackend>();
        // A raw pointer is kept because ownership moves to InstallBackend; the backend it replaces
        // is saved for TearDown.
        backend_ = backend.get();
        previous_ = InstallBackend(std::move(backend));
        driver_ = std::make_unique<HeadlessDriver>(*backend_);
    }
    void TearDown() override {
        // The window goes first so its thread ends while the driver and backend it uses still
        // exist; the saved backend is reinstalled last.
        modal_.reset();  // a window still open ends as with WM_QUIT
        driver_.reset();
        InstallBackend(std::move(previous_));
    }

    // Runs a probe modally on a thread of its own and waits for it to show.
    Hwnd Open(std::function<void(Probe&)> setUp = {}, unsigned extraStyle = 0) {
        modal_ = std::make_unique<ModalThread>([setUp, extraStyle] {
            auto probe = std::make_unique<Probe>(SampleTemplate(extraStyle));
            if (setUp) setUp(*probe);
            return probe;
        });
        // The probe is found by its template name, and 0 stands in for the handle once the
        // expectation has failed.
        const auto hwnd = driver_->WaitForWindow("IDD_PROBE");
        EXPECT_TRUE(hwnd.has_value());
        return hwnd.value_or(0);
    }
    std::vector<std::string> Events(Hwnd hwnd) {
        return driver_->Inspect(hwnd, [](const Dialog& d) { return Probe::Of(d).events; })
            .value_or(std::vector<std::string>{});
    }
    std::vector<std::string> TakeEvents(Hwnd hwnd) {
        auto taken = Events(hwnd);
        PostWindowTask(hwnd, [](Dialog& d) { static_cast<Probe&>(d).events.clear(); });
        return taken;
    }
    template <class F>
    auto Read(Hwnd hwnd, F read) {
        auto value = driver_->Inspect(hwnd, read);
        EXPECT_TRUE(value.has_value());
        // On failure a value-initialized object of the reader's result type comes back, so the
        // test can go on comparing.
        return value.value_or(decltype(read(std::declval<const Dialog&>())){});
    }

    // Declared first, the watchdog is destroyed last, after the window, the driver and the saved
    // backend.
    Watchdog watchdog_;
    HeadlessBackend* backend_ = nullptr;
    std::unique_ptr<HeadlessDriver> driver_;
    std::unique_ptr<ModalThread> modal_;
    std::unique_ptr<Backend> previous_;
};

// Builds the same string Probe::OnCommand logs, so a test can search Events for a command.
inline std::string CommandEvent(int id, CommandCode code) {
    return "command " + std::to_string(id) + " " + std::to_string(static_cast<int>(code));
}

}  // namespace pdv::test
