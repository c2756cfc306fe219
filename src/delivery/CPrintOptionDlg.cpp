/*
 * Builds the print options window, fills its three drop-down lists from the offered model profile
 * and sets its duplex radio buttons from the working settings. kLists ties each list to its
 * profile table and to the working-settings field it edits, so Fill, Chosen, SameAsWorking and
 * CopyChoices all walk the same three entries. Each list item carries the index of its table entry
 * as item data, and Chosen reads the name back through that index. Every list or radio change
 * re-evaluates whether Apply is enabled. OK copies the choices into the working settings, and
 * Apply also saves them to the profile when one is given.
 */
#include "delivery/CPrintOptionDlg.h"

#include "app/DialogTextLoader.h"
#include "app/PersistentSettings.h"

namespace pdv {
namespace {

// Serves as the template's name and as the language-file section that every loader in this window
// reads for texts, font and placements.
constexpr std::string_view kSection = "IDD_PRINDOVA_OPTION";
constexpr int kProgramIcon = 128;

// Controls whose texts the language file may replace, each looked up in kSection by its key.
constexpr ControlKey kTextKeys[] = {
    {IDOK, "IDOK"},
    {IDCANCEL, "IDCANCEL"},
    {IDC_BTN_SAVE, "IDC_BTN_SAVE"},
    {IDC_GBOX_TRAY, "IDC_GBOX_TRAY"},
    {IDC_LAB_MEDIA_TYPE, "IDC_LAB_MEDIA_TYPE"},
    {IDC_GBOX_PAPERSIZE, "IDC_GBOX_PAPERSIZE"},
    {IDC_RBTN_NONE, "IDC_RBTN_NONE"},
    {IDC_RBTN_LONG_EDGE, "IDC_RBTN_LONG_EDGE"},
    {IDC_RBTN_SHORT_EDGE, "IDC_RBTN_SHORT_EDGE"},
    {IDC_GBOX_DUPLEX, "IDC_GBOX_DUPLEX"},
    {IDC_LAB_PAPER_SOURCE, "IDC_LAB_PAPER_SOURCE"},
};
// Controls whose placement the language file may replace; the lists keep their template texts.
constexpr ControlKey kPlaceKeys[] = {
    {IDC_CBOX_PAPER_SIZE, "IDC_CBOX_PAPER_SIZE"},
    {IDC_CBOX_PAPER_SOURCE, "IDC_CBOX_PAPER_SOURCE"},
    {IDC_CBOX_MEDIA_TYPE, "IDC_CBOX_MEDIA_TYPE"},
};

// The duplex mode of each radio button.
constexpr std::pair<int, uint16_t> kDuplexButtons[] = {
    {IDC_RBTN_NONE, kDuplexNone},
    {IDC_RBTN_LONG_EDGE, kDuplexLongEdge},
    {IDC_RBTN_SHORT_EDGE, kDuplexShortEdge},
};

}  // namespace

// Each entry pairs a drop-down id with member pointers to its profile table and its settings
// field; a fourth list also needs the array size declared in the header.
const CPrintOptionDlg::OptionList CPrintOptionDlg::kLists[3] = {
    {IDC_CBOX_PAPER_SIZE, &ModelProfile::Papers, &PrintSettings::PaperSize},
    {IDC_CBOX_PAPER_SOURCE, &ModelProfile::Trays, &PrintSettings::PaperSource},
    {IDC_CBOX_MEDIA_TYPE, &ModelProfile::Media, &PrintSettings::MediaType},
};

// Static, so the constructor can build its Dialog base from it before any member exists.
DialogTemplate CPrintOptionDlg::MakeTemplate() {
    DialogTemplate t;
    t.name = std::string(kSection);
    t.caption = "Option";
    t.cx = 187;
    t.cy = 174;
    t.icon = kProgramIcon;
    // Only a person's choice ends it: where nobody operates windows it takes its Cancel at once.
    t.style |= wstyle::kNeedsPerson;
    t.controls = {
        {IDOK, ControlKind::Button, "OK", {7, 151, 50, 14}, cstyle::kDefault},
        {IDCANCEL, ControlKind::Button, "Cancel", {69, 151, 50, 14}},
        {IDC_BTN_SAVE, ControlKind::Button, "&Apply", {130, 152, 50, 13}},
        {IDC_GBOX_PAPERSIZE, ControlKind::GroupBox, "Paper Si&ze", {7, 2, 102, 30}},
        {IDC_CBOX_PAPER_SIZE, ControlKind::DropDownList, "", {12, 13, 90, 56}},
        {IDC_GBOX_TRAY, ControlKind::GroupBox, "Source && Tray", {7, 33, 147, 52}},
        {IDC_LAB_PAPER_SOURCE, ControlKind::Label, "Paper So&urce:", {13, 48, 50, 10}},
        {IDC_CBOX_PAPER_SOURCE, ControlKind::DropDownList, "", {66, 48, 81, 51}},
        {IDC_LAB_MEDIA_TYPE, ControlKind::Label, "&Media Type:", {13, 65, 50, 10}},
        {IDC_CBOX_MEDIA_TYPE, ControlKind::DropDownList, "", {66, 65, 81, 55}},
        {IDC_GBOX_DUPLEX, ControlKind::GroupBox, "&Duplex", {7, 91, 147, 52}},
        {IDC_RBTN_NONE, ControlKind::RadioButton, "None", {13, 104, 70, 11}, cstyle::kGroup},
        {IDC_RBTN_LONG_EDGE, ControlKind::RadioButton, "Flip on long edge", {13, 115, 70, 11}},
        {IDC_RBTN_SHORT_EDGE, ControlKind::RadioButton, "Flip on short edge", {13, 126, 70, 11}},
    };
    return t;
}

// The font goes onto the template here, before the window is made from it; texts and positions
// wait for OnInitDialog, when the controls exist.
CPrintOptionDlg::CPrintOptionDlg(PrintSettings& working, const ModelProfile* offered,
                                 PersistentSettings* profile, Dialog* owner)
    : Dialog(MakeTemplate(), owner),
      working_(working),
      offered_(offered),
      profile_(profile),
      languageFile_(working.LanguageFile.view()) {
    DialogTextLoader(languageFile_, kSection).ApplyFont(Template());
}

bool CPrintOptionDlg::OnInitDialog() {
    DialogTextLoader loader(languageFile_, kSection);
    loader.ApplyTitle(*this);
    loader.ApplyControls(*this, &Font(), kTextKeys);
    loader.ApplyPositions(*this, &Font(), kPlaceKeys);

    for (const OptionList& list : kLists) Fill(list);
    // The check starts at None. A working Duplex equal to kDuplexNone or to no listed mode leaves
    // None checked; kDuplexLongEdge checks IDC_RBTN_LONG_EDGE.
    int checked = IDC_RBTN_NONE;
    for (const auto& [id, mode] : kDuplexButtons)
        if (working_.Duplex == mode && mode != kDuplexNone) checked = id;
    CheckRadioButton(IDC_RBTN_NONE, IDC_RBTN_SHORT_EDGE, checked);
    // Run after filling, so Apply starts enabled only when a list could not show its working
    // value, e.g. a working paper size the table lacks, where the first item is chosen instead.
    EvaluateApply();
    SetIcon(kProgramIcon);
    return true;
}

// With no offered profile every list stays empty, and Chosen reports nothing for each.
const std::vector<OptionEntry>* CPrintOptionDlg::Table(const OptionList& list) const {
    return offered_ ? &(offered_->*list.table) : nullptr;
}

// Item indices differ from table indices once nameless entries are skipped, hence the item data.
// Example: table {"A4", "", "Letter"} with working "Letter" gives items A4 (data 0) and Letter
// (data 2), and selects item 1. A working value that matches nothing selects the first item.
void CPrintOptionDlg::Fill(const OptionList& list) {
    auto& box = *Get<DropDownList>(list.id);
    box.ResetContent();
    const std::vector<OptionEntry>* table = Table(list);
    if (!table) return;
    int chosen = 0;
    for (std::size_t entry = 0; entry < table->size(); ++entry) {
        const OptionEntry& option = (*table)[entry];
        // An entry without a name cannot be told from the others; it is not offered.
        if (option.Name.empty()) continue;
        const int item = box.AddString(option.Name.view());
        box.SetItemData(item, entry);
        if (option.Name == working_.*list.value) chosen = item;
    }
    // A table with no named entry leaves nothing selected.
    if (box.Count() > 0) box.SetCurSel(chosen);
}

// Item data outside the table also yields nothing, so a stale index never reads past the vector.
std::optional<std::string_view> CPrintOptionDlg::Chosen(const OptionList& list) const {
    const auto& box = *Get<DropDownList>(list.id);
    const std::vector<OptionEntry>* table = Table(list);
    const int item = box.CurSel();
    if (!table || item < 0) return std::nullopt;
    const std::size_t entry = box.ItemData(item);
    if (entry >= table->size()) return std::nullopt;
    return (*table)[entry].Name.view();
}

// The first checked button in kDuplexButtons order decides.
std::optional<uint16_t> CPrintOptionDlg::ChosenDuplex() const {
    for (const auto& [id, mode] : kDuplexButtons)
        if (IsChecked(id)) return mode;
    return std::nullopt;
}

// Any list whose chosen name differs, or a checked duplex mode other than the working one, makes
// the choices differ.
bool CPrintOptionDlg::SameAsWorking() const {
    // A list without a choice, or no radio button checked, differs in nothing.
    for (const OptionList& list : kLists) {
        const auto name = Chosen(list);
        if (name && *name != (working_.*list.value).view()) return false;
    }
    const auto duplex = ChosenDuplex();
    return !duplex || *duplex == working_.Duplex;
}

void CPrintOptionDlg::EvaluateApply() {
    GetControl(IDC_BTN_SAVE)->Enable(!SameAsWorking());
}

void CPrintOptionDlg::CopyChoices() {
    // A list without a choice (its table offers nothing) leaves its value as it was.
    for (const OptionList& list : kLists)
        if (const auto name = Chosen(list)) working_.*list.value = *name;
    if (const auto duplex = ChosenDuplex()) working_.Duplex = *duplex;
}

// Copying first makes the choices equal the working settings, which is why the button can be
// disabled outright. The pressed button is then disabled, so focus moves on to the next control in
// tab order.
void CPrintOptionDlg::Apply() {
    CopyChoices();
    GetControl(IDC_BTN_SAVE)->Enable(false);
    if (profile_) profile_->SavePaperOptions(working_);
    SetFocus(NextTabControl(IDC_BTN_SAVE));
}

// List notifications other than a selection change are ignored; any command from a radio button
// re-evaluates Apply.
void CPrintOptionDlg::OnCommand(const Command& command) {
    switch (command.id) {
        case IDOK:
            // The main window saves the choices with its other settings.
            CopyChoices();
            EndDialog(DialogResult::Ok);
            return;
        case IDCANCEL:
            EndDialog(DialogResult::Cancel);
            return;
        case IDC_BTN_SAVE:
            Apply();
            return;
        case IDC_CBOX_PAPER_SIZE:
        case IDC_CBOX_PAPER_SOURCE:
        case IDC_CBOX_MEDIA_TYPE:
            if (command.code == CommandCode::SelectionChanged) EvaluateApply();
            return;
        case IDC_RBTN_NONE:
        case IDC_RBTN_LONG_EDGE:
        case IDC_RBTN_SHORT_EDGE:
            EvaluateApply();
            return;
        default:
            return;
    }
}

}  // namespace pdv
