/*
 * Tests of modal dialogs, message boxes and file dialogs on the headless backend, through the
 * HeadlessTest fixture: backend_ scripts or holds answers, and driver_ waits for, clicks, keys and
 * closes windows from the test thread. Each test runs its dialog on another thread (ModalThread,
 * Thread, or the fixture's Open, after which modal_ is waited on) and drives it through driver_.
 * It checks the dialog's state with Read, Events and PostWindowTask, which reach the window by its
 * handle. Named builds probe dialogs whose template names driver_ can wait for, Eventually polls a
 * condition, and Matching filters the recorded event strings.
 */
#include <atomic>
#include <thread>

#include "UiFixtures.h"
#include "platform/looper/Thread.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

namespace pdv::test {
namespace {

class Windows : public HeadlessTest {};

// Waits (bounded) until `done` holds; the watchdog ends a test that hangs elsewhere.
template <class F>
bool Eventually(F done) {
    // Polls 500 times 10 ms apart, about five seconds in all. It then checks once more, so a
    // condition that became true during the last sleep still counts.
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

std::vector<std::string> Matching(const std::vector<std::string>& events,
                                  const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : events) {
        // rfind from position 0 only matches at the start, so this is a starts-with test.
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
}

// Gives each probe the sample template under its own name, so WaitForWindow and backend_->Windows
// can tell one test's windows apart. owner makes the new dialog that dialog's child, as the owner
// test uses it.
std::unique_ptr<Probe> Named(const std::string& name, Dialog* owner = nullptr,
                             unsigned extraStyle = 0) {
    DialogTemplate t = SampleTemplate(extraStyle);
    t.name = name;
    return std::make_unique<Probe>(t, owner);
}

// HoldUnscripted(true) leaves the box unanswered until AnswerBox. While thread B waits in
// MessageBox, the test checks that B's timer and its posted thread messages still arrive, and that
// dialog A on another thread still takes clicks.
TEST_F(Windows, ModalDialogAndMessageBoxOnTwoThreadsStayIndependent) {
    backend_->HoldUnscripted(true);
    std::atomic<int> ticksA{0}, ticksB{0}, postsB{0};
    std::atomic<DialogResult> boxAnswer{DialogResult::None};
    // Timer 7 on A fires every 20 ms and each WM_TIMER is counted in ticksA.
    ModalThread dialogThread([&ticksA] {
        auto probe = Named("IDD_A");
        probe->onInit = [](Probe& d) { d.SetTimer(7, std::chrono::milliseconds(20)); };
        probe->onMessage = [&ticksA](Probe&, Message& m) { ticksA += m.msg == WM_TIMER; };
        return std::unique_ptr<Dialog>(std::move(probe));
    });
    const auto a = driver_->WaitForWindow("IDD_A");
    ASSERT_TRUE(a);

    // B counts WM_USER + 1 posts in its thread handler and creates a hidden window only for its 20
    // ms timer, both before it blocks in MessageBox.
    Thread boxThread([&] {
        Looper::Current()->SetThreadHandler(
            [&postsB](Message& m) { postsB += m.msg == WM_USER + 1; });
        auto timerWindow = Named("IDD_B");
        timerWindow->onMessage = [&ticksB](Probe&, Message& m) { ticksB += m.msg == WM_TIMER; };
        timerWindow->Create();  // hidden; only its timer matters
        timerWindow->SetTimer(8, std::chrono::milliseconds(20));
        boxAnswer =
            MessageBox("Continue?", "Prindova", MessageBoxButtons::YesNo, MessageBoxIcon::Question);
        return 0;
    });
    ASSERT_TRUE(boxThread.Start());
    const auto box = driver_->WaitForBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "Continue?");

    // While the box waits on B: B's timer and posted messages go on, and A runs and takes input.
    const int startA = ticksA, startB = ticksB;
    // All three posts must reach B's thread handler while the box waits, so postsB becomes exactly
    // 3.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(boxThread.PostThreadMessage(WM_USER + 1));
    EXPECT_TRUE(
        Eventually([&] { return ticksA >= startA + 3 && ticksB >= startB + 3 && postsB == 3; }));
    // A click on A's check box must change A even with B's box open; boxAnswer still None shows
    // the box has not returned yet.
    ASSERT_TRUE(driver_->Click(*a, kCheck));
    EXPECT_TRUE(Read(*a, [](const Dialog& d) { return d.IsChecked(kCheck); }));
    EXPECT_EQ(boxAnswer.load(), DialogResult::None);

    // Answering No lets MessageBox return on B, so B ends within five seconds with boxAnswer No.
    // Closing A afterwards ends its modal run with Cancel.
    ASSERT_TRUE(driver_->AnswerBox(DialogResult::No));
    ASSERT_EQ(WaitFor(boxThread, std::chrono::seconds(5)), WaitResult::Signalled);
    EXPECT_EQ(boxAnswer.load(), DialogResult::No);
    ASSERT_TRUE(driver_->Close(*a));
    ASSERT_TRUE(dialogThread.Wait());
    EXPECT_EQ(dialogThread.Result(), DialogResult::Cancel);
}

// A user-interface thread whose loop opens a dialog modally when asked.
class DialogThread : public Thread {
  public:
    // Starts at Ok, so a None afterwards shows that DoModal returned without an answer.
    std::atomic<DialogResult> result{DialogResult::Ok};

  protected:
    // DoModal is called inside the handler, so the thread's loop stays in this call until the
    // dialog ends.
    void HandleThreadMessage(Message& message) override {
        if (message.msg != WM_USER + 5) return;
        auto probe = Named("IDD_NESTED");
        result = probe->DoModal();
    }
};

// PostQuit(7) while the nested dialog runs must close the dialog with None. The thread must then
// still end, with exit code 7.
TEST_F(Windows, QuitEndsTheModalDialogAndThenItsThread) {
    DialogThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.PostThreadMessage(WM_USER + 5));
    const auto hwnd = driver_->WaitForWindow("IDD_NESTED");
    ASSERT_TRUE(hwnd);
    ASSERT_TRUE(thread.PostQuit(7));
    EXPECT_TRUE(driver_->WaitForClose(*hwnd));
    ASSERT_EQ(WaitFor(thread, std::chrono::seconds(5)), WaitResult::Signalled);
    EXPECT_EQ(thread.result.load(), DialogResult::None);
    EXPECT_EQ(thread.ExitCode(), 7);
}

TEST_F(Windows, AShowHookKeepsTheWindowHiddenUntilItAllows) {
    std::atomic<bool> allow{false};
    modal_ = std::make_unique<ModalThread>([&allow] {
        auto probe = Named("IDD_HIDDEN");
        probe->SetShowHook([&allow] { return allow.load(); });
        return std::unique_ptr<Dialog>(std::move(probe));
    });
    Hwnd hwnd = 0;
    // The window stays hidden, so it is found in backend_->Windows(); WaitForWindow is used only
    // after the hook allows showing, and must then return this same handle.
    ASSERT_TRUE(Eventually([&] {
        for (const auto& w : backend_->Windows()) {
            if (w.templateName == "IDD_HIDDEN") hwnd = w.hwnd;
        }
        return hwnd != 0;
    }));
    // The modal run is going (it answers) but the window never showed.
    EXPECT_FALSE(Read(hwnd, [](const Dialog& d) { return d.IsVisible() || !d.IsModal(); }));
    // While the hook returns false, even an explicit ShowWindow(true) leaves the window hidden.
    // After allow is set, the same call shows it.
    ASSERT_TRUE(PostWindowTask(hwnd, [](Dialog& d) { d.ShowWindow(true); }));
    EXPECT_FALSE(Read(hwnd, [](const Dialog& d) { return d.IsVisible(); }));
    allow = true;
    ASSERT_TRUE(PostWindowTask(hwnd, [](Dialog& d) { d.ShowWindow(true); }));
    EXPECT_EQ(driver_->WaitForWindow("IDD_HIDDEN"), hwnd);
}

// While IDD_CHILD runs modally from the owner's Print command, the owner is disabled and a click
// on its check box is lost. Once the child is cancelled and closed, the owner is enabled again and
// the same click checks it.
TEST_F(Windows, AnOwnerTakesNoInputWhileItsModalChildRuns) {
    modal_ = std::make_unique<ModalThread>([] {
        auto owner = Named("IDD_OWNER");
        owner->onCommand = [](Probe& self, const Command& c) {
            if (c.id != kPrint) return false;
            auto child = Named("IDD_CHILD", &self);
            child->DoModal();
            return true;
        };
        return std::unique_ptr<Dialog>(std::move(owner));
    });
    const auto owner = driver_->WaitForWindow("IDD_OWNER");
    ASSERT_TRUE(owner);
    ASSERT_TRUE(driver_->Click(*owner, kPrint));
    const auto child = driver_->WaitForWindow("IDD_CHILD");
    ASSERT_TRUE(child);
    ASSERT_TRUE(driver_->Click(*owner, kCheck));
    EXPECT_FALSE(
        Read(*owner, [](const Dialog& d) { return d.IsChecked(kCheck) || d.IsWindowEnabled(); }));
    ASSERT_TRUE(driver_->Click(*child, kCancel));
    ASSERT_TRUE(driver_->WaitForClose(*child));
    ASSERT_TRUE(driver_->Click(*owner, kCheck));
    EXPECT_TRUE(
        Read(*owner, [](const Dialog& d) { return d.IsChecked(kCheck) && d.IsWindowEnabled(); }));
}

// The menu gets an entry with id 0 and no text, then item 4005, and close is disabled. So the
// first Close and SC_CLOSE leave the dialog running, and only 4005 shows up as a WM_SYSCOMMAND
// event. The menu size of 2 matches the two appended entries. Re-enabling close lets the next
// Close end the run with Cancel.
TEST_F(Windows, SystemMenuCloseAndCommands) {
    const Hwnd hwnd = Open([](Probe& p) {
        p.onInit = [](Probe& d) {
            d.AppendSystemMenu(0, "");
            d.AppendSystemMenu(4005, "Supported models...");
            d.EnableSystemClose(false);
        };
        p.onMessage = [](Probe& d, Message& m) {
            if (m.msg == WM_SYSCOMMAND)
                d.events.push_back("syscommand " + std::to_string(m.wparam));
        };
    });
    ASSERT_TRUE(driver_->Close(hwnd));
    ASSERT_TRUE(driver_->SysCommand(hwnd, SC_CLOSE));
    ASSERT_TRUE(driver_->SysCommand(hwnd, 4005));
    EXPECT_EQ(Matching(Events(hwnd), "syscommand"), std::vector<std::string>{"syscommand 4005"});
    const auto menu = Read(hwnd, [](const Dialog& d) { return d.SystemMenu().size(); });
    EXPECT_EQ(menu, 2u);
    ASSERT_TRUE(PostWindowTask(hwnd, [](Dialog& d) { d.EnableSystemClose(true); }));
    ASSERT_TRUE(driver_->Close(hwnd));
    ASSERT_TRUE(modal_->Wait());
    EXPECT_EQ(modal_->Result(), DialogResult::Cancel);
}

TEST_F(Windows, DroppedFilesReachOnlyWindowsThatAcceptThem) {
    // Runs once without and once with wstyle::kAcceptFiles. The drop call succeeds either way, but
    // only the accepting window gets WM_DROPFILES, whose payload lists the paths in the order
    // dropped.
    for (const unsigned style : {0u, wstyle::kAcceptFiles}) {
        SCOPED_TRACE(style);
        const Hwnd hwnd = Open(
            [](Probe& p) {
                p.onMessage = [](Probe& d, Message& m) {
                    if (m.msg != WM_DROPFILES) return;
                    for (const auto& f : *m.PayloadAs<std::vector<std::string>>())
                        d.events.push_back("dropped " + f);
                };
            },
            style);
        ASSERT_TRUE(driver_->DropFiles(hwnd, {"/tmp/a.pdf", "/tmp/b c.tif"}));
        const auto expected =
            style ? std::vector<std::string>{"dropped /tmp/a.pdf", "dropped /tmp/b c.tif"}
                  : std::vector<std::string>{};
        EXPECT_EQ(Matching(Events(hwnd), "dropped"), expected);
        ASSERT_TRUE(driver_->Close(hwnd));
        ASSERT_TRUE(modal_->Wait());
    }
}

TEST_F(Windows, EnterPicksTheFocusedButtonThenTheDefault) {
    const Hwnd hwnd =
        Open([](Probe& p) { p.onCommand = [](Probe&, const Command&) { return true; }; });
    ASSERT_TRUE(driver_->Key(hwnd, kPlain, vk::kReturn));
    ASSERT_TRUE(driver_->Focus(hwnd, kCancel));
    ASSERT_TRUE(driver_->Key(hwnd, 0, vk::kReturn));
    // With no default id and the focus on kPlain, and then with a disabled button as the default,
    // Enter is pressed again each time.
    ASSERT_TRUE(PostWindowTask(hwnd, [](Dialog& d) {
        d.SetDefaultId(0);
        d.SetFocus(kPlain);
    }));
    ASSERT_TRUE(driver_->Key(hwnd, 0, vk::kReturn));
    ASSERT_TRUE(PostWindowTask(hwnd, [](Dialog& d) { d.SetDefaultId(kDisabledButton); }));
    ASSERT_TRUE(driver_->Key(hwnd, 0, vk::kReturn));
    std::vector<std::string> clicks;
    // Keeps only events ending in " 0". Four Enter presses are expected to give just three clicks,
    // in this order: kPrint, kCancel, IDOK.
    for (const auto& e : Events(hwnd)) {
        if (e.size() > 2 && e.compare(e.size() - 2, 2, " 0") == 0) clicks.push_back(e);
    }
    EXPECT_EQ(clicks, (std::vector<std::string>{CommandEvent(kPrint, CommandCode::Clicked),
                                                CommandEvent(kCancel, CommandCode::Clicked),
                                                CommandEvent(IDOK, CommandCode::Clicked)}));
}

// EndDialog inside onInit makes DoModal return Yes without the test waiting for any window. Every
// window the backend recorded must be destroyed afterwards.
TEST_F(Windows, EndDialogDuringSetUpNeverShowsTheWindow) {
    ModalThread thread([] {
        auto probe = Named("IDD_QUICK");
        probe->onInit = [](Probe& d) { d.EndDialog(DialogResult::Yes); };
        return std::unique_ptr<Dialog>(std::move(probe));
    });
    ASSERT_TRUE(thread.Wait());
    EXPECT_EQ(thread.Result(), DialogResult::Yes);
    for (const auto& w : backend_->Windows()) EXPECT_TRUE(w.destroyed);
}

// A plain std::thread has no Looper, yet MessageBox must still return the scripted No there.
TEST_F(Windows, MessageBoxOnAThreadWithoutALoop) {
    backend_->ScriptAnswers({DialogResult::No});
    DialogResult answer = DialogResult::None;
    std::thread plain([&answer] { answer = MessageBox("Q", "T", MessageBoxButtons::YesNo); });
    plain.join();
    EXPECT_EQ(answer, DialogResult::No);
}

// "Tail" has no pattern part, so only two pairs come out. The patterns are split at ';', with
// spaces and empty items dropped. One path needs its own 8 bytes plus two terminating NULs, which
// gives 10.
TEST(FileFilter, PairsOfDescriptionAndPatterns) {
    const auto pairs =
        ParseFileFilter("PDF(*.pdf)|*.pdf; |TIFF(*.tif;*.tiff)|*.tif; *.tiff; |Tail");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].description, "PDF(*.pdf)");
    EXPECT_EQ(pairs[0].patterns, std::vector<std::string>{"*.pdf"});
    EXPECT_EQ(pairs[1].patterns, (std::vector<std::string>{"*.tif", "*.tiff"}));
    EXPECT_TRUE(ParseFileFilter("").empty());
    EXPECT_EQ(AnswerBufferBytes({"/d/a.pdf"}), 10u);
    // "/d" NUL "a.pdf" NUL "bb.tif" NUL NUL
    EXPECT_EQ(AnswerBufferBytes({"/d/a.pdf", "/d/bb.tif"}), 2u + 1 + 6 + 7 + 1);
}

TEST_F(Windows, FileDialogAnswersAndItsBuffer) {
    struct Case {
        bool multi;
        std::size_t buffer;
        FileDialogAnswer answer;
        DialogResult result;
        std::size_t paths;
    };
    // 16 bytes is exactly "/d" NUL "a.pdf" NUL "b.pdf" NUL NUL, 2+1+6+6+1, so 15 gives Cancel and
    // no paths. A single-selection dialog answered with two paths also gives Cancel, and so does
    // an answer whose first field is false.
    const Case cases[] = {
        {true, 4096, {true, {"/d/a.pdf", "/d/b.pdf"}, 2}, DialogResult::Ok, 2},
        {true, 16, {true, {"/d/a.pdf", "/d/b.pdf"}, 2}, DialogResult::Ok, 2},  // fits exactly
        {true, 15, {true, {"/d/a.pdf", "/d/b.pdf"}, 2}, DialogResult::Cancel, 0},
        {false, 4096, {true, {"/d/a.pdf", "/d/b.pdf"}, 1}, DialogResult::Cancel, 0},
        {false, 4096, {false, {}, 1}, DialogResult::Cancel, 0},
    };
    // The file dialogs below run modally on the test thread, which is given a Looper first.
    Looper looper;
    for (const Case& c : cases) {
        backend_->ScriptFileDialog(c.answer);
        FileDialog dialog({"Open", "PDF(*.pdf)|*.pdf; |", 2, "pdf", c.multi, c.buffer});
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.Paths().size(), c.paths);
        if (c.result == DialogResult::Ok) {
            EXPECT_EQ(dialog.FilterIndex(), 2);
        }
    }
    // The backend recorded filter index 2, the index the dialogs were opened with.
    EXPECT_EQ(backend_->FileDialogs().back().filterIndex, 2);
}

TEST_F(Windows, QuitWhileAFileDialogWaitsClosesIt) {
    // With unscripted dialogs held, the file dialog waits. PostQuit ends DoModal with None and the
    // thread exits, so a later answer fails because the dialog is already gone.
    backend_->HoldUnscripted(true);
    std::atomic<DialogResult> result{DialogResult::Ok};
    Thread thread([&result] {
        FileDialog dialog({"Open", "All|*|", 1, "", false, 260});
        result = dialog.DoModal();
        return 0;
    });
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(driver_->WaitForFileDialog());
    ASSERT_TRUE(thread.PostQuit(0));
    ASSERT_EQ(WaitFor(thread, std::chrono::seconds(5)), WaitResult::Signalled);
    EXPECT_EQ(result.load(), DialogResult::None);
    EXPECT_FALSE(driver_->AnswerFileDialog({true, {"/x"}, 1}));  // closed by the quit
}

}  // namespace
}  // namespace pdv::test
