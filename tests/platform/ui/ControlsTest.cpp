/*
 * Tests a headless dialog through driver_: they type, paste, press keys, click, spin and select,
 * then read the dialog's state back. Read runs a lambda against the Dialog and returns its result,
 * and PostWindowTask changes controls directly. Open builds the dialog and can take a lambda that
 * edits the Probe first: its template, and the onInit, onCommand and onNotify handlers. Each test
 * compares the text, check marks, focus or AddressField parts it reads, and counts the recorded
 * command events with CountOf. Cases in one table share a dialog, so a later case starts from the
 * text an earlier one left.
 */
#include <algorithm>
#include <array>

#include "UiFixtures.h"
#include "platform/ui/DialogDump.h"

namespace pdv::test {
namespace {

// Adds nothing to HeadlessTest; it only gives these tests their own suite name.
class Controls : public HeadlessTest {};

// Counts exact string matches, so pairing it with CommandEvent counts one notification code from
// one control id.
int CountOf(const std::vector<std::string>& events, const std::string& event) {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

// kLimited gets a three-character limit and kFiltered a filter that refuses 'x' before any typing
// happens.
TEST_F(Controls, TypedCharactersPassTheEditsRules) {
    const Hwnd hwnd = Open([](Probe& p) {
        p.onInit = [](Probe& d) {
            d.Get<Edit>(kLimited)->SetLimit(3);
            d.Get<Edit>(kFiltered)->SetCharFilter([](char32_t c) { return c != U'x'; });
        };
    });
    // One typing case: the control, the characters sent, the text expected afterwards and how many
    // Changed notifications it should raise.
    struct Case {
        int id;
        const char* typed;
        const char* text;
        int changes;
    };
    // The cases run in order on one dialog: "\b\b" erases the "lo" of the earlier "héllo", and
    // "\t\r9" appends to the "123" left in kDigits. Tab and Enter insert nothing, so only the 9
    // counts as a change. "héllo" raises 5 changes, one per character rather than per UTF-8 byte.
    const Case cases[] = {
        {kPlain, "héllo", "héllo", 5},  {kDigits, "1a2-3", "123", 3},
        {kLimited, "12345", "123", 3},  {kFiltered, "axbx", "ab", 2},
        {kReadOnly, "abc", "fixed", 0}, {kPlain, "\b\b", "hél", 2},
        {kDigits, "\t\r9", "1239", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears earlier events so each case's Changed count is its own; the second kPlain case
        // expects 2, not 7.
        TakeEvents(hwnd);
        ASSERT_TRUE(driver_->Type(hwnd, c.id, c.typed));
        EXPECT_EQ(driver_->Text(hwnd, c.id), c.text);
        const auto events = Events(hwnd);
        EXPECT_EQ(CountOf(events, CommandEvent(c.id, CommandCode::Changed)), c.changes);
    }
}

// The limit of 6 and the hook are set in onInit, before any input arrives.
TEST_F(Controls, PasteFillsTheLimitThenRunsTheHook) {
    const Hwnd hwnd = Open([](Probe& p) {
        p.onInit = [](Probe& d) {
            auto* edit = d.Get<Edit>(kDigits);
            edit->SetLimit(6);
            edit->SetPasteHook([](Edit& e) { e.SetText(e.Text() + "!"); });
        };
    });
    ASSERT_TRUE(driver_->Type(hwnd, kDigits, "12"));
    // "12" plus the first pasted line "ab34" exactly fills the 6 characters. The hook's SetText
    // then adds "!", giving 7, so the limit does not bind SetText.
    ASSERT_TRUE(driver_->Paste(hwnd, kDigits, "ab34\r\nzz"));
    // Digits-only does not filter a paste; the first line is cut to the limit; the hook ran.
    EXPECT_EQ(driver_->Text(hwnd, kDigits), "12ab34!");
}

TEST_F(Controls, SelectionAndCaretKeys) {
    const Hwnd hwnd = Open();
    ASSERT_TRUE(driver_->Type(hwnd, kPlain, "abcdef"));
    // The selection covers "bc" in "abcdef", so the next typed character replaces both.
    ASSERT_TRUE(PostWindowTask(hwnd, [](Dialog& d) { d.Get<Edit>(kPlain)->SetSelection(1, 3); }));
    ASSERT_TRUE(driver_->Type(hwnd, kPlain, "X"));
    EXPECT_EQ(driver_->Text(hwnd, kPlain), "aXdef");
    ASSERT_TRUE(driver_->Key(hwnd, kPlain, vk::kHome));
    // Home then Delete removes the leading 'a' of "aXdef"; End puts the caret after "Xdef" for the
    // final Z.
    ASSERT_TRUE(driver_->Key(hwnd, kPlain, vk::kDelete));
    ASSERT_TRUE(driver_->Key(hwnd, kPlain, vk::kEnd));
    ASSERT_TRUE(driver_->Type(hwnd, kPlain, "Z"));
    EXPECT_EQ(driver_->Text(hwnd, kPlain), "XdefZ");
    const auto dump =
        Read(hwnd, [](const Dialog& d) { return DumpControl(*d.GetControl(kPlain)); });
    // After typing Z into the 5-character text, the selection is collapsed at the caret, both at
    // 5.
    EXPECT_NE(dump.find("sel=5 caret=5"), std::string::npos) << dump;
}

TEST_F(Controls, PasswordTextNeverLeavesTheModelInDumps) {
    const Hwnd hwnd = Open();
    ASSERT_TRUE(driver_->Type(hwnd, kPassword, "s3cret"));
    const std::string dump = driver_->Dump(hwnd);
    EXPECT_EQ(dump.find("s3cret"), std::string::npos);
    // The dump shows one asterisk per character of the 6-character secret. Text() below still
    // returns the real text, so only the dump is masked.
    EXPECT_NE(dump.find("text=\"******\""), std::string::npos) << dump;
    EXPECT_EQ(driver_->Text(hwnd, kPassword), "s3cret");
}

// The hook records every key it sees but claims only Return. SetWantsAllKeys lets the edit receive
// keys such as Escape as well.
TEST_F(Controls, KeysGoToTheHookThenTheDialog) {
    std::vector<int> hooked;
    const Hwnd hwnd = Open([&hooked](Probe& p) {
        p.onInit = [&hooked](Probe& d) {
            auto* edit = d.Get<Edit>(kCopies);
            edit->SetWantsAllKeys(true);
            edit->SetKeyHook([&hooked](int key) {
                hooked.push_back(key);
                return key == vk::kReturn;
            });
        };
        // Only kPrint is reported as handled, so IDCANCEL falls through to the default handling
        // that closes the dialog at the end.
        p.onCommand = [](Probe&, const Command& c) { return c.id == kPrint; };
    });
    // Enter in a plain edit clicks the default button; in the hooked edit the hook takes it.
    ASSERT_TRUE(driver_->Key(hwnd, kPlain, vk::kReturn));
    ASSERT_TRUE(driver_->Key(hwnd, kCopies, vk::kReturn));
    ASSERT_TRUE(driver_->Key(hwnd, kCopies, vk::kEscape));
    EXPECT_EQ(hooked, (std::vector<int>{vk::kReturn, vk::kEscape}));
    const auto events = TakeEvents(hwnd);
    // One Print click, from the plain edit's Enter; the hooked Enter never reached the default
    // button.
    EXPECT_EQ(CountOf(events, CommandEvent(kPrint, CommandCode::Clicked)), 1);
    // Escape in the hooked edit was not handled by the hook but wanted: nothing else happened.
    EXPECT_EQ(CountOf(events, CommandEvent(IDCANCEL, CommandCode::Clicked)), 0);
    // Escape elsewhere is IDCANCEL, which ends the dialog by default.
    ASSERT_TRUE(driver_->Key(hwnd, kPlain, vk::kEscape));
    // Closing is asynchronous: the window is gone first, then the modal thread finishes and holds
    // the result.
    ASSERT_TRUE(driver_->WaitForClose(hwnd));
    ASSERT_TRUE(modal_->Wait());
    EXPECT_EQ(modal_->Result(), DialogResult::Cancel);
}

TEST_F(Controls, FocusMovesInTabOrderAndLosingItIsReported) {
    const Hwnd hwnd = Open();
    ASSERT_TRUE(driver_->Focus(hwnd, kReadOnly));
    // Key with id 0 goes to whichever control has focus, so three Tabs go kReadOnly to kPassword
    // to the check box to kRadioA.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(driver_->Key(hwnd, 0, vk::kTab));
    const auto events = Events(hwnd);
    EXPECT_EQ(CountOf(events, CommandEvent(kReadOnly, CommandCode::KillFocus)), 1);
    EXPECT_EQ(CountOf(events, CommandEvent(kPassword, CommandCode::KillFocus)), 1);
    // After the password edit: the check box, then the group-start radio (not the second one).
    EXPECT_EQ(Read(hwnd, [](const Dialog& d) { return d.FocusedId(); }), kRadioA);
    const auto order = Read(hwnd, [](const Dialog& d) {
        std::vector<int> ids;
        // Walks the whole tab cycle once, starting after kRadioC and ending at it. The cap of 30
        // ends the loop if the walk never returns there.
        for (int id = d.NextTabControl(kRadioC); id != kRadioC && ids.size() < 30;
             id = d.NextTabControl(id))
            ids.push_back(id);
        return ids;
    });
    // Labels, pictures, bars, spin buttons, hidden and disabled controls are never stops.
    for (int skipped : {int(kLabel), int(kPicture), int(kBar), int(kSpin), int(kHiddenButton),
                        int(kDisabledButton), int(kRadioB), int(kRadioD)})
        EXPECT_EQ(std::count(order.begin(), order.end(), skipped), 0) << skipped;
    // kPrint appears exactly once, so the walk covered one lap and no control is listed twice.
    EXPECT_EQ(std::count(order.begin(), order.end(), int(kPrint)), 1);
}

// The clicks run in order. A and B form one radio group and C and D another, so clicking A clears
// B and leaves C checked.
TEST_F(Controls, ButtonsCheckBoxesAndRadioGroups) {
    const Hwnd hwnd = Open();
    ASSERT_TRUE(driver_->Click(hwnd, kCheck));
    ASSERT_TRUE(driver_->Click(hwnd, kRadioB));
    ASSERT_TRUE(driver_->Click(hwnd, kRadioC));
    ASSERT_TRUE(driver_->Click(hwnd, kRadioA));
    ASSERT_TRUE(driver_->Click(hwnd, kHiddenButton));
    ASSERT_TRUE(driver_->Click(hwnd, kDisabledButton));
    const auto checked = Read(hwnd, [](const Dialog& d) {
        std::string out;
        for (int id : {kCheck, kRadioA, kRadioB, kRadioC, kRadioD})
            out += d.IsChecked(id) ? '1' : '0';
        return out;
    });
    // The order is check box, A, B, C, D. B is cleared by A, and D is never clicked.
    EXPECT_EQ(checked, "11010");
    const auto events = Events(hwnd);
    for (int id : {kCheck, kRadioA, kRadioB, kRadioC})
        EXPECT_EQ(CountOf(events, CommandEvent(id, CommandCode::Clicked)), 1) << id;
    // Clicks on the hidden and disabled buttons succeed as driver calls but raise no Clicked
    // event.
    for (int id : {kHiddenButton, kDisabledButton})
        EXPECT_EQ(CountOf(events, CommandEvent(id, CommandCode::Clicked)), 0) << id;
    ASSERT_TRUE(driver_->Click(hwnd, kCheck));
    EXPECT_FALSE(Read(hwnd, [](const Dialog& d) { return d.IsChecked(kCheck); }));
}

// Every case opens a fresh dialog, so the cases do not depend on each other.
TEST_F(Controls, ArrowKeysChooseWithinTheRadioGroup) {
    // A third, disabled button joins the group of C and D; the arrows pass over it.
    constexpr int kRadioE = 1206;
    struct Case {
        const char* title;
        int start, key, focus;
        const char* checked;  // A B C D E
    };
    // Tracing "a disabled button is passed over": Right from D meets E, which is disabled, so it
    // wraps to C. C becomes both focused and checked, giving "10100".
    const Case cases[] = {
        {"right to the next", kRadioA, vk::kRight, kRadioB, "01000"},
        {"down to the next", kRadioC, vk::kDown, kRadioD, "10010"},
        {"right from the last wraps to the first", kRadioB, vk::kRight, kRadioA, "10000"},
        {"left from the first wraps to the last", kRadioA, vk::kLeft, kRadioB, "01000"},
        {"up to the previous", kRadioD, vk::kUp, kRadioC, "10100"},
        {"a disabled button is passed over", kRadioD, vk::kRight, kRadioC, "10100"},
        {"backwards too", kRadioC, vk::kLeft, kRadioD, "10010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const Hwnd hwnd = Open([](Probe& probe) {
            auto& controls = probe.Template().controls;
            const auto d = std::find_if(controls.begin(), controls.end(),
                                        [](const ControlTemplate& t) { return t.id == kRadioD; });
            // Inserted right after D in the template, so E follows D within D's group.
            controls.insert(
                d + 1,
                {kRadioE, ControlKind::RadioButton, "E", {160, 40, 30, 10}, cstyle::kDisabled});
            // Only A starts checked; the C, D, E group starts with nothing checked.
            probe.onInit = [](Probe& p) { p.CheckRadioButton(kRadioA, kRadioB, kRadioA); };
        });
        ASSERT_TRUE(driver_->Focus(hwnd, c.start));
        ASSERT_TRUE(driver_->Key(hwnd, 0, c.key));
        const auto state = Read(hwnd, [](const Dialog& d) {
            std::string checked;
            for (int id : {int(kRadioA), int(kRadioB), int(kRadioC), int(kRadioD), kRadioE})
                checked += d.IsChecked(id) ? '1' : '0';
            return std::pair(d.FocusedId(), checked);
        });
        EXPECT_EQ(state, std::pair(c.focus, std::string(c.checked)));
        // The choice is reported as a click on the button reached.
        EXPECT_EQ(CountOf(Events(hwnd), CommandEvent(c.focus, CommandCode::Clicked)), 1);
        // Ends this case's modal dialog before the next case opens its own.
        modal_.reset();
    }
}

TEST_F(Controls, ShiftTabGoesBackInTabOrder) {
    const Hwnd hwnd = Open();
    const auto focus = [&] { return Read(hwnd, [](const Dialog& d) { return d.FocusedId(); }); };
    ASSERT_TRUE(driver_->Focus(hwnd, kPrint));
    // Before Print come a hidden and a disabled button and a picture, none of them a stop.
    ASSERT_TRUE(driver_->Key(hwnd, 0, vk::kTab, true));
    EXPECT_EQ(focus(), kAddress);
    ASSERT_TRUE(driver_->Key(hwnd, 0, vk::kTab));
    EXPECT_EQ(focus(), kPrint);
    // From the first stop backwards to the last one.
    ASSERT_TRUE(driver_->Focus(hwnd, kPlain));
    ASSERT_TRUE(driver_->Key(hwnd, 0, vk::kTab, true));
    // NextTabControl with true looks backwards; from the first stop kPlain it wraps to the last
    // stop, kCancel.
    EXPECT_EQ(focus(), Read(hwnd, [](const Dialog& d) { return d.NextTabControl(kPlain, true); }));
    EXPECT_EQ(focus(), kCancel);
}

// The spin button has range 1 to 999 and kCopies as its buddy. Each step starts from the buddy's
// text.
TEST_F(Controls, SpinButtonStartsFromItsBuddyAndStopsAtItsRange) {
    bool refuse = false;
    // refuse is captured by reference, so setting it later affects the notifications that follow.
    const Hwnd hwnd = Open([&refuse](Probe& p) {
        p.onInit = [](Probe& d) {
            auto* spin = d.Get<SpinButton>(kSpin);
            spin->SetRange(1, 999);
            spin->SetBuddy(kCopies);
        };
        p.onNotify = [&refuse](Probe&, Notification& n) {
            if (n.code == NotifyCode::SpinDelta) n.refuse = refuse;
        };
    });
    struct Step {
        const char* typed;  // replaces the buddy's text first, when set
        int delta;
        const char* text;
    };
    // 998+1 reaches the top, and another +1 stays at 999. 5-1 gives 4, and 1-1 stays at the
    // bottom. An empty buddy with +1 gives 2, where both the previous position and the range's low
    // end are 1.
    const Step steps[] = {
        {"998", 1, "999"}, {nullptr, 1, "999"}, {"5", -1, "4"}, {"1", -1, "1"}, {"", 1, "2"}};
    for (const Step& s : steps) {
        if (s.typed) {
            ASSERT_TRUE(
                PostWindowTask(hwnd, [&s](Dialog& d) { d.Get<Edit>(kCopies)->SetText(s.typed); }));
        }
        ASSERT_TRUE(driver_->Spin(hwnd, kSpin, s.delta));
        EXPECT_EQ(driver_->Text(hwnd, kCopies), s.text);
    }
    refuse = true;
    ASSERT_TRUE(driver_->Spin(hwnd, kSpin, 1));
    // With the SpinDelta notification refused, both the buddy text and the spin position stay at
    // 2.
    EXPECT_EQ(driver_->Text(hwnd, kCopies), "2");
    EXPECT_EQ(Read(hwnd, [](const Dialog& d) { return d.Get<SpinButton>(kSpin)->Position(); }), 2);
}

TEST_F(Controls, ProgressBarAndDropDownList) {
    const Hwnd hwnd = Open([](Probe& p) {
        p.onInit = [](Probe& d) {
            auto* list = d.Get<DropDownList>(kDrop);
            for (const char* name : {"A4", "Letter", "A3"}) {
                const int index = list->AddString(name);
                // Item data is (index+1)*10, so A3 at index 2 carries 30.
                list->SetItemData(index, (index + 1) * 10);
            }
        };
    });
    ASSERT_TRUE(driver_->SelectItem(hwnd, kDrop, 2));
    ASSERT_TRUE(driver_->SelectItem(hwnd, kDrop, 7));  // no such item: nothing
    const auto state = Read(hwnd, [](const Dialog& d) {
        auto* list = d.Get<DropDownList>(kDrop);
        auto* bar = d.Get<ProgressBar>(kBar);
        // No range is set on the bar; 150 reads back as 100 and -3 as 0.
        bar->SetPosition(150);
        const int high = bar->Position();
        bar->SetPosition(-3);
        return std::array<int, 4>{list->CurSel(), static_cast<int>(list->ItemData(list->CurSel())),
                                  high, bar->Position()};
    });
    EXPECT_EQ(state, (std::array<int, 4>{2, 30, 100, 0}));
    // Only the valid selection of index 2 raised a SelectionChanged; index 7 changed nothing.
    EXPECT_EQ(CountOf(Events(hwnd), CommandEvent(kDrop, CommandCode::SelectionChanged)), 1);
}

// One address typing case: the four numbers read back, how many parts ReadAddress reports as
// filled, and where the focus ends.
struct AddressCase {
    const char* typed;
    std::array<std::uint8_t, 4> numbers;
    int filled;
    int part;  // where the focus ends
};

TEST_F(Controls, AddressFieldTyping) {
    const Hwnd hwnd = Open();
    // "1921": three digits fill part 0 and move on, leaving 1 in part 1. "300" clamps to 255 but
    // stays in part 0. A lone "." on an empty part does not advance. In "10.0" the typed zero
    // still counts as filled. Letters are dropped, and digits after the fourth part is full are
    // dropped too.
    const AddressCase cases[] = {
        {"192.168.1.5", {192, 168, 1, 5}, 4, 3},
        {"1921", {192, 1, 0, 0}, 2, 1},
        {"300", {255, 0, 0, 0}, 1, 0},
        {".", {0, 0, 0, 0}, 0, 0},
        {"10.0", {10, 0, 0, 0}, 2, 1},
        {"1a.b2", {1, 2, 0, 0}, 2, 1},
        {"255255255255999", {255, 255, 255, 255}, 4, 3},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from an empty field, focused on part 0.
        ASSERT_TRUE(
            PostWindowTask(hwnd, [](Dialog& d) { d.Get<AddressField>(kAddress)->Clear(); }));
        ASSERT_TRUE(driver_->Type(hwnd, kAddress, c.typed));
        const auto read = Read(hwnd, [](const Dialog& d) {
            auto* field = d.Get<AddressField>(kAddress);
            std::array<std::uint8_t, 4> numbers{};
            const int filled = field->ReadAddress(numbers);
            return std::make_tuple(numbers, filled, field->CurrentPart());
        });
        EXPECT_EQ(std::get<0>(read), c.numbers);
        EXPECT_EQ(std::get<1>(read), c.filled);
        EXPECT_EQ(std::get<2>(read), c.part);
    }
}

TEST_F(Controls, AddressFieldPasteKeepsThePartsRules) {
    const Hwnd hwnd = Open();
    struct Case {
        const char* typed;  // before the paste
        const char* pasted;
        std::array<std::uint8_t, 4> numbers;
        int filled;
        int part;
    };
    const Case cases[] = {
        {"", "12", {12, 0, 0, 0}, 1, 0},
        {"", "1.2", {12, 0, 0, 0}, 1, 0},     // a dot has no place inside a part
        {"", "300", {255, 0, 0, 0}, 1, 0},    // beyond 255 becomes 255
        {"", "192", {192, 0, 0, 0}, 1, 1},    // three digits move on
        {"", "12345", {123, 0, 0, 0}, 1, 1},  // what does not fit is dropped
        {"", "ab", {0, 0, 0, 0}, 0, 0},
        {"10.", "99", {10, 99, 0, 0}, 2, 1},
        {"1", "99", {199, 0, 0, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " + " + c.pasted);
        ASSERT_TRUE(
            PostWindowTask(hwnd, [](Dialog& d) { d.Get<AddressField>(kAddress)->Clear(); }));
        // An empty typed string skips typing, so the paste goes into a cleared field.
        if (*c.typed) {
            ASSERT_TRUE(driver_->Type(hwnd, kAddress, c.typed));
        }
        ASSERT_TRUE(driver_->Paste(hwnd, kAddress, c.pasted));
        const auto read = Read(hwnd, [](const Dialog& d) {
            auto* field = d.Get<AddressField>(kAddress);
            std::array<std::uint8_t, 4> numbers{};
            const int filled = field->ReadAddress(numbers);
            return std::make_tuple(numbers, filled, field->CurrentPart());
        });
        EXPECT_EQ(read, std::make_tuple(c.numbers, c.filled, c.part));
    }
}

TEST_F(Controls, AddressFieldKeysAndClicks) {
    const Hwnd hwnd = Open();
    ASSERT_TRUE(driver_->Type(hwnd, kAddress, "12.34"));
    struct Step {
        int key;
        int part;
        int caret;
    };
    // From part 1, caret 2: Left, Left, Left (to part 0's end), End, Home, Right at an end.
    for (const Step& s : {Step{vk::kLeft, 1, 1}, Step{vk::kLeft, 1, 0}, Step{vk::kLeft, 0, 2},
                          Step{vk::kEnd, 3, 0}, Step{vk::kHome, 0, 0}, Step{vk::kDecimal, 0, 0},
                          Step{vk::kRight, 0, 1}, Step{vk::kRight, 0, 2}, Step{vk::kRight, 1, 0}}) {
        // "12.34" leaves part 1 with caret 2. End jumps to the empty last part at caret 0. A dot
        // at caret 0 of part 0 changes nothing. Right at the end of part 0 moves to part 1, caret
        // 0.
        ASSERT_TRUE(driver_->Key(hwnd, kAddress, s.key));
        const auto at = Read(hwnd, [](const Dialog& d) {
            auto* f = d.Get<AddressField>(kAddress);
            return std::make_pair(f->CurrentPart(), f->Caret());
        });
        EXPECT_EQ(at, std::make_pair(s.part, s.caret)) << "key " << s.key;
    }
    // A click posted with item 4 leaves part 3 current.
    ASSERT_TRUE(driver_->Post(hwnd, UserInput::Of(InputKind::Click, kAddress).WithItem(4)));
    EXPECT_EQ(
        Read(hwnd, [](const Dialog& d) { return d.Get<AddressField>(kAddress)->CurrentPart(); }),
        3);
    const auto parts = Read(hwnd, [](const Dialog& d) {
        auto* f = d.Get<AddressField>(kAddress);
        return std::make_pair(f->PartRect(0), f->PartRect(3));
    });
    const int quarter =
        Read(hwnd, [](const Dialog& d) { return d.GetControl(kAddress)->Place().Width() / 4; });
    // Parts are a quarter of the field apart and 4 narrower than that. On a 200-wide field, part 0
    // is 46 wide and part 3 starts 150 to its right.
    EXPECT_EQ(parts.first.Width(), quarter - 4);
    EXPECT_EQ(parts.second.left - parts.first.left, 3 * quarter);
}

}  // namespace
}  // namespace pdv::test
