/*
 * Declares SampleWindow, a test dialog that has one control of each kind and logs every command
 * and notification it receives. It starts from a built-in template whose controls all sit at
 * placeholder rectangles. The section's font is applied in the constructor, before the window
 * exists. OnInitDialog then takes the title, labels, positions and list columns from the
 * IDD_SAMPLE section of a language file, and fills the list, drop-down list, spin button, progress
 * bar and edits with initial data. kSampleTexts holds the keys whose lines carry a label as well
 * as a rectangle, and kSamplePlaces holds the keys that carry only a rectangle.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/DialogTextLoader.h"
#include "platform/ui/Dialog.h"

namespace pdv::test {

// A window with a control of every kind, labelled and placed by a language section, that keeps
// a log of what its controls tell it.
enum SampleControl {
    kGroup = 2001,
    kLabel = 2002,
    kEdit = 2003,
    kCopies = 2004,
    kSpin = 2005,
    kPassword = 2006,
    kCheck = 2007,
    kRadioOne = 2008,
    kRadioTwo = 2009,
    kDrop = 2010,
    kBar = 2011,
    kList = 2012,
    kAddress = 2013,
    kPicture = 2014,
    kUp = 2015,
};

// The section name is also the template name, and tests find the open window by it.
inline constexpr char kSampleSection[] = "IDD_SAMPLE";

// Where the language section puts the controls, in dialog units.
inline constexpr ControlKey kSampleTexts[] = {
    {kGroup, "IDC_GROUP"}, {kLabel, "IDC_LABEL"},         {kCheck, "IDC_CHECK"},
    {kRadioOne, "IDC_ONE"}, {kRadioTwo, "IDC_TWO"},        {IDOK, "IDOK"},
    {IDCANCEL, "IDCANCEL"},
};
// None of the lines for these keys in kSampleIni has a label, only four dialog-unit numbers.
inline constexpr ControlKey kSamplePlaces[] = {
    {kEdit, "IDC_EDIT"}, {kCopies, "IDC_COPIES"}, {kSpin, "IDC_SPIN"},
    {kPassword, "IDC_PASSWORD"}, {kDrop, "IDC_DROP"}, {kBar, "IDC_BAR"},
    {kList, "IDC_LIST"}, {kAddress, "IDC_ADDRESS"}, {kPicture, "IDC_PICTURE"},
    {kUp, "IDC_UP"},
};
// IDC_LIST_ST has no line in kSampleIni, unlike the other two column keys.
inline constexpr ColumnKey kSampleColumns[] = {
    {"IDC_LIST_MO", "Model Name", ColumnAlign::Left, 100},
    {"IDC_LIST_LO", "Location", ColumnAlign::Left, 70},
    {"IDC_LIST_ST", "Status", ColumnAlign::Left, 60},
};

// The quoted ID_TITLE text keeps its comma inside the title. Its last two numbers give the client
// area that the placement test expects, and IDC_DROP's height of 60 is the height of the opened
// list.
inline constexpr char kSampleIni[] = R"([IDD_SAMPLE]
ID_TITLE="Sample, every control",0,0,260,200
ID_FONT=DejaVu Sans,-11,0,0,0,400,0,0,0,0,0,0,0,0
IDC_GROUP=Options,6,4,120,84
IDC_LABEL=&Number of copies:,12,16,64,9
IDC_COPIES=78,14,30,12
IDC_SPIN=108,14,10,12
IDC_EDIT=12,32,106,12
IDC_PASSWORD=12,48,106,12
IDC_CHECK=&Collate,12,64,50,10
IDC_ONE=De&livery,12,76,50,10
IDC_TWO=&Tandem Print,66,76,56,10
IDC_PICTURE=134,8,69,32
IDC_DROP=134,46,80,60
IDC_UP=222,46,24,14
IDC_ADDRESS=134,64,112,12
IDC_BAR=134,80,112,8
IDC_LIST=6,94,248,78
IDC_LIST_MO=Model Name,110
IDC_LIST_LO=Location,70
IDOK=&Print,140,178,54,14
IDCANCEL=Cancel,200,178,54,14
)";

class SampleWindow : public Dialog {
  public:
    // The font is applied to the template before the dialog is made, so the section's dialog units
    // are turned into pixels with the section's own font.
    explicit SampleWindow(std::string languageFile)
        : Dialog(BuiltIn()), languageFile_(std::move(languageFile)) {
        DialogTextLoader(languageFile_, kSampleSection).ApplyFont(Template());
    }

    std::vector<std::string> log;

  protected:
    bool OnInitDialog() override {
        DialogTextLoader loader(languageFile_, kSampleSection);
        loader.ApplyTitle(*this);
        // Font() is passed so that dialog-unit rectangles convert with the font now in use.
        loader.ApplyControls(*this, &Font(), kSampleTexts);
        loader.ApplyPositions(*this, &Font(), kSamplePlaces);
        auto* list = Get<ListView>(kList);
        loader.ApplyColumns(*list, kSampleColumns);
        // The checkbox style is what the script's CheckRow step acts on, and header drag-and-drop
        // lets columns be moved.
        list->SetExtendedStyle(lvstyle::kCheckBoxes | lvstyle::kGridLines |
                               lvstyle::kFullRowSelect | lvstyle::kHeaderDragDrop);
        const std::array<std::array<const char*, 3>, 3> rows = {{
            {"LX500", "2nd floor", "Ready"},
            {"MX100", "Print room", "Warning"},
            {"RV230", "Reception", "Power off"},
        }};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Each row carries 100 plus its index as item data.
            list->InsertRow(static_cast<int>(i), {rows[i][0], rows[i][1], rows[i][2]}, 100 + i);
        }
        list->SetTextColour(2, 0x000000C0);  // red
        auto* drop = Get<DropDownList>(kDrop);
        for (const char* size : {"A4", "Letter", "Legal"}) drop->AddString(size);
        drop->SetCurSel(0);
        auto* spin = Get<SpinButton>(kSpin);
        // The range 1 to 999 matches the three-digit limit set on the copies edit below.
        spin->SetRange(1, 999);
        // The buddy ties spin steps to the kCopies edit, which starts at "1", the same value as
        // the spin position.
        spin->SetBuddy(kCopies);
        spin->SetPosition(1);
        Get<Edit>(kCopies)->SetText("1");
        Get<Edit>(kCopies)->SetLimit(3);
        Get<ProgressBar>(kBar)->SetPosition(40);
        Get<Edit>(kEdit)->SetText("report.pdf");
        // Of the radio buttons kRadioOne to kRadioTwo, only kRadioOne is checked at the start.
        CheckRadioButton(kRadioOne, kRadioTwo, kRadioOne);
        return true;
    }
    void OnCommand(const Command& command) override {
        // The log line is "command <id> <code>". The base class is called after the logging, so it
        // still receives every command that is recorded.
        log.push_back("command " + std::to_string(command.id) + " " +
                      std::to_string(static_cast<int>(command.code)));
        Dialog::OnCommand(command);
    }
    void OnNotify(Notification& n) override {
        // A notification is only logged and is not passed on.
        log.push_back("notify " + std::to_string(n.id) + " " + std::to_string(static_cast<int>(n.code)) +
                      " item=" + std::to_string(n.item) + " col=" + std::to_string(n.column) +
                      " state=" + std::to_string(n.oldState) + ">" + std::to_string(n.newState));
    }

  private:
    // The {0,0,10,10} rectangles are placeholders that ApplyControls and ApplyPositions replace.
    // kDigitsOnly on kCopies is why a letter typed into it is dropped.
    static DialogTemplate BuiltIn() {
        DialogTemplate t;
        t.name = kSampleSection;
        t.caption = "Sample";
        t.cx = 200;
        t.cy = 150;
        t.controls = {
            {kGroup, ControlKind::GroupBox, "Group", {0, 0, 10, 10}},
            {kLabel, ControlKind::Label, "Label", {0, 0, 10, 10}},
            {kCopies, ControlKind::Edit, "", {0, 0, 10, 10}, cstyle::kDigitsOnly},
            {kSpin, ControlKind::SpinButton, "", {0, 0, 10, 10}},
            {kEdit, ControlKind::Edit, "", {0, 0, 10, 10}},
            {kPassword, ControlKind::Edit, "", {0, 0, 10, 10}, cstyle::kPassword},
            {kCheck, ControlKind::CheckBox, "Check", {0, 0, 10, 10}},
            {kRadioOne, ControlKind::RadioButton, "One", {0, 0, 10, 10}, cstyle::kGroup},
            {kRadioTwo, ControlKind::RadioButton, "Two", {0, 0, 10, 10}},
            {kPicture, ControlKind::Picture, "", {0, 0, 10, 10}, cstyle::kStretch, 177},
            {kDrop, ControlKind::DropDownList, "", {0, 0, 10, 10}},
            {kUp, ControlKind::Button, "Up", {0, 0, 10, 10}, 0, 143},
            {kAddress, ControlKind::AddressField, "", {0, 0, 10, 10}},
            {kBar, ControlKind::ProgressBar, "", {0, 0, 10, 10}},
            {kList, ControlKind::ListView, "", {0, 0, 10, 10}, cstyle::kSortHeader},
            {IDOK, ControlKind::Button, "OK", {0, 0, 10, 10}, cstyle::kDefault},
            {IDCANCEL, ControlKind::Button, "Cancel", {0, 0, 10, 10}},
        };
        return t;
    }
    std::string languageFile_;
};

}  // namespace pdv::test
