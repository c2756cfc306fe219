/*
 * Edits the search settings: whether the address list is searched, its single addresses and
 * ranges, and the time-out. The window works on copies, entries_ and total_, kept in step with the
 * list's rows. Add checks each new entry with RefuseAddressEntry before it joins both, and Delete
 * rebuilds them from the rows left. Rows are text written by AddressRowText and read back by
 * AddressRowEntry, so the two formats must stay matched. Only Commit, on OK, writes the time-out,
 * the rows' entries, their total and the option into the block.
 */
#include "discovery/CSearchSettingDlg.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "app/DialogTextLoader.h"
#include "app/MessageTable.h"
#include "platform/ui/MessageBox.h"

namespace pdv {
namespace {

constexpr std::string_view kSection = "IDD_SEARCHSETTING";
constexpr int kProgramIcon = 128;
constexpr int kSpinWidth = 10;  // dialog units the spin takes from its field's right side
constexpr int kColumnMargin = 5;

constexpr ControlKey kTextKeys[] = {
    {IDOK, "IDOK"},
    {IDCANCEL, "IDCANCEL"},
    {IDC_CHK_RANGE, "IDC_CHK_RANGE"},
    {IDC_RDO_RANGE, "IDC_RDO_RANGE"},
    {IDC_RDO_DIRECT, "IDC_RDO_DIRECT"},
    {IDC_BTN_IPADD, "IDC_BTN_IPADD"},
    {IDC_BTN_IPDEL, "IDC_BTN_IPDEL"},
    {IDC_LAB_TIME_OUT, "IDC_LAB_TIME_OUT"},
    {IDC_LAB_SECONDS, "IDC_LAB_SECONDS"},
    {IDC_STC_DLGSERCHSETTING02, "IDC_STC_DLGSERCHSETTING02"},
};
constexpr ControlKey kPlaceKeys[] = {
    {IDC_IPADDRESS_START, "IDC_IPADDRESS_START"},
    {IDC_IPADDRESS_END, "IDC_IPADDRESS_END"},
    {IDC_EDT_TIMEOUT, "IDC_EDT_TIMEOUT"},
    {IDC_IPADDRESS_DIRECT, "IDC_IPADDRESS_DIRECT"},
    {IDC_LST_SEARCHIP, "IDC_LST_SEARCHIP"},
    {IDC_STC_DLGSERCHSETTING01, "IDC_STC_DLGSERCHSETTING01"},
};

// The address fields and what they take with them.
constexpr int kAddressControls[] = {IDC_IPADDRESS_START, IDC_IPADDRESS_END, IDC_IPADDRESS_DIRECT,
                                    IDC_RDO_RANGE,       IDC_RDO_DIRECT,    IDC_BTN_IPADD,
                                    IDC_BTN_IPDEL,       IDC_LST_SEARCHIP};

bool SameAddress(const std::uint8_t (&a)[4], const std::uint8_t (&b)[4]) {
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

// Reads "%d.%d.%d.%d" at the cursor: blanks before a number are skipped, a number's digits run
// as far as they go; what is missing reads as 0.
void ReadAddress(std::string_view& rest, std::uint8_t (&address)[4]) {
    for (int i = 0; i < 4; ++i) {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        int number = 0;
        while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
            // The cap keeps a long run of digits from overflowing int; the digits are still all
            // consumed, so the cursor ends past the number.
            number = std::min(number * 10 + (rest.front() - '0'), 0xFFFF);
            rest.remove_prefix(1);
        }
        address[i] = static_cast<std::uint8_t>(number);
        // Only the separators between the four numbers are eaten; after the fourth the cursor
        // stays where it is, for example before " - " in a range row.
        if (i < 3 && !rest.empty() && rest.front() == '.') rest.remove_prefix(1);
    }
}

// The digits at the start of a text as a number (0 when there are none), kept from growing
// beyond what any check needs.
int LeadingNumber(std::string_view text) {
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        // Capping at 1000 keeps any digit run from overflowing while staying above the largest
        // limit checked, 60.
        number = std::min(number * 10 + (c - '0'), 1000);
    }
    return number;
}

}  // namespace

std::string AddressRowText(const AddressRange& e) {
    char row[48];
    // Each number is padded to three places so rows line up; the widest row, two full addresses
    // and " - ", fits the buffer with room to spare.
    if (e.UseEndAddress == 1)
        std::snprintf(row, sizeof row, "%3d.%3d.%3d.%3d - %3d.%3d.%3d.%3d", e.StartAddress[0],
                      e.StartAddress[1], e.StartAddress[2], e.StartAddress[3], e.EndAddress[0],
                      e.EndAddress[1], e.EndAddress[2], e.EndAddress[3]);
    else
        std::snprintf(row, sizeof row, "%3d.%3d.%3d.%3d", e.StartAddress[0], e.StartAddress[1],
                      e.StartAddress[2], e.StartAddress[3]);
    return row;
}

AddressRange AddressRowEntry(std::string_view row) {
    AddressRange entry{};
    std::string_view rest = row;
    ReadAddress(rest, entry.StartAddress);
    // The end address is read from just after the dash, wherever the start reading stopped; a row
    // with no dash is a single address.
    const std::size_t dash = row.find('-');
    if (dash != std::string_view::npos) {
        rest = row.substr(dash + 1);
        ReadAddress(rest, entry.EndAddress);
        entry.UseEndAddress = 1;
    }
    return entry;
}

std::int64_t AddressCount(const AddressRange& entry) {
    if (entry.UseEndAddress != 1) return 1;
    return std::int64_t{AddressNumber(entry.EndAddress)} - AddressNumber(entry.StartAddress) + 1;
}

std::int64_t AddressCount(const std::vector<AddressRange>& entries) {
    std::int64_t total = 0;
    for (const AddressRange& entry : entries) total += AddressCount(entry);
    return total;
}

std::optional<std::string_view> RefuseAddressEntry(const std::vector<AddressRange>& entries,
                                                   std::int64_t total, const AddressRange& entry) {
    const bool range = entry.UseEndAddress == 1;
    const std::int64_t count = AddressCount(entry);
    // Checks go in this order: the width of a range, a list already over its limit, the same entry
    // twice, then the list the entry would make; a total of 250 and a range of 10 give 260,
    // refused with the total's key.
    if (range && (count < 1 || count > kMaxRangeAddresses)) return "IDS_ADR_WIDE";
    if (total > kMaxListAddresses) return "IDS_ADR_TOTAL_KEY";
    // Overlaps are the user's business; only the very same entry twice is refused.
    for (const AddressRange& e : entries) {
        // A single address and a range are never the same entry, even when they start alike.
        if ((e.UseEndAddress == 1) != range || !SameAddress(e.StartAddress, entry.StartAddress))
            continue;
        if (!range || SameAddress(e.EndAddress, entry.EndAddress)) return "IDS_SAME_ADDRESS";
    }
    if (total + count > kMaxListAddresses) return "IDS_ADR_TOTAL_KEY";
    return std::nullopt;
}

std::optional<std::string> TimeOutRewrite(std::string_view text) {
    const int number = LeadingNumber(text);
    // "075" reads 75 and becomes "60"; "abc" and "" read 0 and become "1"; "7" stays, so a field
    // whose text is already in this form is left alone.
    std::string shown = std::to_string(std::clamp(number, kMinSearchTimeOut, kMaxSearchTimeOut));
    if (shown == text) return std::nullopt;
    return shown;
}

DialogTemplate CSearchSettingDlg::MakeTemplate() {
    DialogTemplate t;
    t.name = std::string(kSection);
    t.caption = "Search settings";
    t.cx = 251;
    t.cy = 185;
    t.icon = kProgramIcon;
    // Nobody can choose addresses where windows cannot be operated: the window then takes its
    // Cancel at once.
    t.style |= wstyle::kNeedsPerson;
    // Places are in dialog units and texts are English defaults; OnInitDialog replaces them from
    // the language file for the controls in its key tables.
    t.controls = {
        {IDC_CHK_RANGE, ControlKind::CheckBox, "&Search following IP Address", {7, 7, 150, 10}},
        {IDC_STC_DLGSERCHSETTING01, ControlKind::GroupBox, "", {7, 20, 237, 118}},
        {IDC_RDO_RANGE,
         ControlKind::RadioButton,
         "IP Address (&Range)",
         {14, 30, 100, 10},
         cstyle::kGroup},
        {IDC_IPADDRESS_START, ControlKind::AddressField, "", {24, 42, 90, 13}},
        {IDC_STC_DLGSERCHSETTING02, ControlKind::Label, "-", {118, 44, 8, 8}},
        {IDC_IPADDRESS_END, ControlKind::AddressField, "", {128, 42, 90, 13}},
        {IDC_RDO_DIRECT, ControlKind::RadioButton, "&IP Address(Direct)", {14, 60, 100, 10}},
        {IDC_IPADDRESS_DIRECT, ControlKind::AddressField, "", {24, 72, 90, 13}},
        {IDC_BTN_IPADD, ControlKind::Button, "&ADD", {187, 72, 50, 14}},
        {IDC_LST_SEARCHIP,
         ControlKind::ListView,
         "",
         {14, 90, 166, 42},
         cstyle::kNoHeader | cstyle::kShowSelectionAlways},
        {IDC_BTN_IPDEL, ControlKind::Button, "&Delete", {187, 90, 50, 14}},
        {IDC_LAB_TIME_OUT, ControlKind::Label, "&Time Out", {7, 148, 40, 8}},
        {IDC_EDT_TIMEOUT, ControlKind::Edit, "", {50, 146, 30, 12}, cstyle::kDigitsOnly},
        {IDC_SPN_TIMEOUT, ControlKind::SpinButton, "", {70, 146, kSpinWidth, 12}},
        {IDC_LAB_SECONDS, ControlKind::Label, "Sec (1-60)", {86, 148, 50, 8}},
        {IDOK, ControlKind::Button, "OK", {136, 164, 50, 14}, cstyle::kDefault},
        {IDCANCEL, ControlKind::Button, "Cancel", {194, 164, 50, 14}},
    };
    return t;
}

CSearchSettingDlg::CSearchSettingDlg(SearchSettingsEdit& block, std::string languageFile,
                                     Dialog* owner)
    : Dialog(MakeTemplate(), owner), block_(block), languageFile_(std::move(languageFile)) {
    // The language file's font goes into the template at construction, ahead of the texts and
    // places OnInitDialog sets.
    DialogTextLoader(languageFile_, kSection).ApplyFont(Template());
}

bool CSearchSettingDlg::OnInitDialog() {
    DialogTextLoader loader(languageFile_, kSection);
    loader.ApplyTitle(*this);
    loader.ApplyControls(*this, &Font(), kTextKeys);
    loader.ApplyPositions(*this, &Font(), kPlaceKeys);
    SetIcon(kProgramIcon);

    // The spin sits inside its field's right side, wherever the language file put the field.
    auto* field = Get<Edit>(IDC_EDT_TIMEOUT);
    auto* spin = Get<SpinButton>(IDC_SPN_TIMEOUT);
    spin->AttachInside(IDC_EDT_TIMEOUT, kSpinWidth);

    // A copy: Add and Delete change entries_ and total_, never the block, until Commit.
    entries_ = block_.Addresses;
    total_ = AddressCount(entries_);

    Get<CheckBox>(IDC_CHK_RANGE)->SetCheck(block_.UseIpOption == 1);
    // Two characters are enough for the largest time-out, 60.
    field->SetLimit(2);
    spin->SetRange(kMinSearchTimeOut, kMaxSearchTimeOut);
    spin->SetPosition(block_.TimeOut);
    // Setting the text runs the field's own rules: a stored value out of range is shown mended.
    field->SetText(std::to_string(block_.TimeOut));

    auto* list = Get<ListView>(IDC_LST_SEARCHIP);
    list->SetExtendedStyle(lvstyle::kFullRowSelect);
    // The single column spans the list less a margin, never below zero width.
    list->InsertColumn(0, "name", std::max(list->Place().Width() - kColumnMargin, 0));
    for (const AddressRange& entry : entries_) AppendRow(entry);

    // The window always opens in range mode, whatever the stored list holds.
    CheckRadioButton(IDC_RDO_RANGE, IDC_RDO_DIRECT, IDC_RDO_RANGE);
    ApplyEnabling();
    return true;
}

void CSearchSettingDlg::ApplyEnabling() {
    // Unchecked, every address control is disabled and the radio buttons no longer matter;
    // checked, all are enabled, and then range mode turns off the direct field while single mode
    // turns off the two range fields.
    const bool on = IsChecked(IDC_CHK_RANGE);
    for (const int id : kAddressControls) GetControl(id)->Enable(on);
    if (!on) return;
    const bool range = IsChecked(IDC_RDO_RANGE);
    GetControl(IDC_IPADDRESS_START)->Enable(range);
    GetControl(IDC_IPADDRESS_END)->Enable(range);
    GetControl(IDC_IPADDRESS_DIRECT)->Enable(!range);
}

void CSearchSettingDlg::OnCommand(const Command& command) {
    switch (command.id) {
        case IDC_CHK_RANGE:
        case IDC_RDO_RANGE:
        case IDC_RDO_DIRECT:
            ApplyEnabling();
            return;
        case IDC_BTN_IPADD:
            Add();
            return;
        case IDC_BTN_IPDEL:
            Delete();
            return;
        case IDC_EDT_TIMEOUT:
            // Only changes of its text matter; other notices from the field are ignored.
            if (command.code == CommandCode::Changed) TimeOutChanged();
            return;
        case IDOK:
            Commit();
            return;
        case IDCANCEL:
            EndDialog(DialogResult::Cancel);
            return;
        default:
            return;
    }
}

void CSearchSettingDlg::Add() {
    AddressRange entry{};
    std::array<std::uint8_t, 4> start{};
    std::array<std::uint8_t, 4> end{};
    // In range mode both fields must hold something, and the end is kept with UseEndAddress set;
    // in single mode only the direct field is read.
    if (IsChecked(IDC_RDO_RANGE)) {
        // A field left entirely empty adds nothing; empty parts of the others read as 0.
        if (Get<AddressField>(IDC_IPADDRESS_START)->ReadAddress(start) == 0 ||
            Get<AddressField>(IDC_IPADDRESS_END)->ReadAddress(end) == 0)
            return;
        std::copy(end.begin(), end.end(), entry.EndAddress);
        entry.UseEndAddress = 1;
    } else if (Get<AddressField>(IDC_IPADDRESS_DIRECT)->ReadAddress(start) == 0) {
        return;
    }
    std::copy(start.begin(), start.end(), entry.StartAddress);
    if (const auto refusal = RefuseAddressEntry(entries_, total_, entry)) {
        Refuse(*refusal);
        return;
    }
    // The row and the totals change only after the refusal check, so a refused entry leaves the
    // list, entries_ and total_ as they were.
    AppendRow(entry);
    entries_.push_back(entry);
    total_ += AddressCount(entry);
}

void CSearchSettingDlg::AppendRow(const AddressRange& entry) {
    auto* list = Get<ListView>(IDC_LST_SEARCHIP);
    const int row = list->InsertRow(list->RowCount(), {AddressRowText(entry)});
    list->EnsureVisible(row);
}

void CSearchSettingDlg::Delete() {
    auto* list = Get<ListView>(IDC_LST_SEARCHIP);
    const std::vector<int> selected = list->SelectedRows();
    // Rows go from the last selected to the first, so when they come in ascending order each
    // deletion leaves the indices still to delete in place.
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) list->DeleteRow(*row);
    // entries_ and total_ are rebuilt from the remaining rows rather than erased by index, so they
    // follow exactly what the list shows.
    entries_ = RowEntries();
    total_ = AddressCount(entries_);
}

std::vector<AddressRange> CSearchSettingDlg::RowEntries() const {
    const auto* list = Get<ListView>(IDC_LST_SEARCHIP);
    std::vector<AddressRange> entries;
    entries.reserve(static_cast<std::size_t>(list->RowCount()));
    // Each row's text is parsed back, giving the same values AddressRowText wrote.
    for (int row = 0; row < list->RowCount(); ++row)
        entries.push_back(AddressRowEntry(list->ItemText(row, 0)));
    return entries;
}

void CSearchSettingDlg::TimeOutChanged() {
    // The value reaches the settings only on OK, so that Cancel leaves them as they were.
    auto* field = Get<Edit>(IDC_EDT_TIMEOUT);
    if (const auto shown = TimeOutRewrite(field->Text())) field->SetText(*shown);
}

void CSearchSettingDlg::Commit() {
    // The field is read again here because its text may hold anything typed since the last
    // rewrite; an out-of-range value keeps the window open with a message.
    const int number = LeadingNumber(Get<Edit>(IDC_EDT_TIMEOUT)->Text());
    if (number < kMinSearchTimeOut || number > kMaxSearchTimeOut) {
        Refuse("IDS_TIMEOUT_INAC");
        return;
    }
    block_.TimeOut = static_cast<std::uint16_t>(number);
    block_.Addresses = RowEntries();
    // The total is clamped to 0 to 65535 so it fits the 16-bit field.
    block_.AddressTotal = static_cast<std::uint16_t>(std::clamp<std::int64_t>(total_, 0, 0xFFFF));
    block_.UseIpOption = IsChecked(IDC_CHK_RANGE) ? 1 : 0;
    block_.SearchSettingsChanged = 1;
    EndDialog(DialogResult::Ok);
}

void CSearchSettingDlg::Refuse(std::string_view key) {
    // Both the message and the title are looked up by key in the language file each time, and the
    // box is owned by this window.
    const MessageTable messages(languageFile_);
    MessageBox(messages.Text(key), messages.Text("IDS_APP_TITLE"), MessageBoxButtons::Ok,
               MessageBoxIcon::Error, GetHwnd());
}

}  // namespace pdv
