/*
 * Runs one scripted list of user inputs against the sample window twice and compares what is left
 * behind. The first run goes through the headless backend's driver and the second through real Qt
 * widgets. Each run ends with an Outcome: the dialog dump and the window's own event log.
 * RunHeadless installs a HeadlessBackend only for its own run and puts the previous backend back
 * afterwards, so RunQt, which follows, works with Qt again. RunQt reads the state by posting a
 * task to the window, so the reading happens on the window's own thread.
 */
#include <QTest>

#include "QtPerson.h"
#include "QtTestSupport.h"
#include "SampleWindow.h"
#include "platform/ui/DialogDump.h"
#include "platform/ui/headless/HeadlessDriver.h"
#include "support/TempDir.h"

namespace pdv {
namespace {

using test::SampleWindow;

// The item -1, value 0, empty text and false defaults let each step fill in only what its kind
// uses.
UserInput On(InputKind kind, int control, int item = -1, int value = 0, std::string text = {},
             bool on = false) {
    UserInput input;
    input.kind = kind;
    input.control = control;
    input.item = item;
    input.value = value;
    input.text = std::move(text);
    input.on = on;
    return input;
}

// What a person does to the sample window, control by control.
const std::vector<UserInput>& Script() {
    using namespace test;
    // The list is static, so both runs walk the very same steps in the same order.
    static const std::vector<UserInput> steps = {
        On(InputKind::Click, kCheck),
        On(InputKind::Click, kRadioTwo),
        On(InputKind::Spin, kSpin, -1, 1),
        On(InputKind::Spin, kSpin, -1, 1),
        On(InputKind::Type, kCopies, -1, 0, "4x2"),  // digits only: the letter is dropped
        On(InputKind::Type, kCopies, -1, 0, "\b"),
        On(InputKind::Type, kPassword, -1, 0, "s3cret"),
        On(InputKind::Key, kEdit, -1, vk::kHome),
        On(InputKind::Type, kEdit, -1, 0, "my "),
        On(InputKind::Paste, kEdit, -1, 0, "copy of "),
        On(InputKind::SelectItem, kDrop, 2),
        On(InputKind::Click, kList, 1),
        On(InputKind::Click, kList, 2, 0, {}, true),
        On(InputKind::CheckRow, kList, 0, 0, {}, true),
        On(InputKind::DoubleClick, kList, 0),
        On(InputKind::ColumnClick, kList, 1),
        On(InputKind::ColumnWidth, kList, 2, 45),
        On(InputKind::Click, kAddress, 0),
        On(InputKind::Type, kAddress, -1, 0, "10.0.300.25"),
        On(InputKind::Key, kAddress, -1, vk::kHome),
        On(InputKind::Key, kAddress, -1, vk::kTab),
        On(InputKind::Click, kUp),
    };
    return steps;
}

struct Outcome {
    std::string dump;
    std::vector<std::string> log;
};

Outcome Read(const Dialog& d) {
    // The cast relies on both runs only ever creating a SampleWindow, whose log is read along with
    // the dump.
    return {DumpDialog(d), static_cast<const SampleWindow&>(d).log};
}

Outcome RunHeadless(const std::string& languageFile) {
    auto owned = std::make_unique<HeadlessBackend>();
    HeadlessBackend& headless = *owned;
    // InstallBackend hands back the backend that was installed before. It is kept in qt and
    // reinstalled at the end, so the Qt run that follows gets its own backend back.
    auto qt = InstallBackend(std::move(owned));
    Outcome outcome;
    {
        HeadlessDriver driver(headless);
        ModalThread modal([languageFile] { return std::make_unique<SampleWindow>(languageFile); });
        const auto hwnd = driver.WaitForWindow(test::kSampleSection);
        EXPECT_TRUE(hwnd.has_value());
        for (std::size_t i = 0; i < Script().size(); ++i)
            EXPECT_TRUE(driver.Post(*hwnd, Script()[i])) << "step " << i;
        // If the inspection fails, an empty Outcome is returned, and the test's check for an empty
        // dump catches it.
        outcome = driver.Inspect(*hwnd, Read).value_or(Outcome{});
        driver.Click(*hwnd, IDCANCEL);
        EXPECT_TRUE(modal.Wait());
    }
    InstallBackend(std::move(qt));
    return outcome;
}

Outcome RunQt(const std::string& languageFile) {
    Outcome outcome;
    Thread modal([languageFile] {
        SampleWindow window(languageFile);
        window.DoModal();
        return 0;
    });
    EXPECT_TRUE(modal.Start());
    QtWindow* window = test::WaitForQtWindow(test::kSampleSection);
    EXPECT_NE(window, nullptr);
    if (!window) return outcome;
    const Hwnd hwnd = window->GetHwnd();
    // Each step is followed by a sync of the window, so the next step and the final read start
    // only after that window has caught up.
    const auto sync = [hwnd] { EXPECT_TRUE(test::SyncWindow(hwnd)); };
    for (std::size_t i = 0; i < Script().size(); ++i) {
        EXPECT_TRUE(test::PerformWithQt(*window, Script()[i], sync)) << "step " << i;
        sync();
    }
    // The flag is atomic because the task sets it on the window's thread while this thread polls
    // it in PumpUntil. The reference capture of outcome is used only during that wait.
    std::atomic<bool> read{false};
    PostWindowTask(hwnd, [&](Dialog& d) {
        outcome = Read(d);
        read = true;
    });
    EXPECT_TRUE(test::PumpUntil([&] { return read.load(); }));
    QTest::mouseClick(window->ControlWidget(IDCANCEL), Qt::LeftButton);
    EXPECT_TRUE(test::PumpUntilEnded(modal));
    // The window is gone from the backend only after the dialog's thread has ended, so the next
    // test finds no stale window.
    EXPECT_TRUE(test::PumpUntil(
        [] { return !test::QtEnvironment::Backend().FindWindow(test::kSampleSection); }));
    return outcome;
}

TEST(QtSameState, TheSameActionsLeaveTheSameStateAsOnTheHeadlessBackend) {
    test::Watchdog watchdog(std::chrono::seconds(40));
    test::TempDir dir;
    const std::string languageFile = dir.Write("English.ini", test::kSampleIni);

    const Outcome headless = RunHeadless(languageFile);
    const Outcome qt = RunQt(languageFile);
    ASSERT_FALSE(headless.dump.empty());
    EXPECT_EQ(qt.dump, headless.dump);
    EXPECT_EQ(qt.log, headless.log);
    // The script did change something worth comparing.
    EXPECT_NE(headless.dump.find("10"), std::string::npos);
    EXPECT_GE(headless.log.size(), 10u);
}

}  // namespace
}  // namespace pdv
