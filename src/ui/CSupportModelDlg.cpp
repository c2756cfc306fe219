/*
 * Builds the supported-model window from its template, lists the working settings' model table in
 * it, and carries its column widths through the profile from one opening to the next. The
 * constructor puts the language file's font into the template; OnInitDialog applies texts, places
 * and columns, restores saved widths and adds one row per model; OnDestroy writes the widths and
 * the window's top-left corner back. listed_ links the last two: it is set only once the list has
 * its columns, and nothing is saved without it.
 */
#include "ui/CSupportModelDlg.h"

#include "app/ColumnWidths.h"
#include "app/DialogTextLoader.h"
#include "app/PersistentSettings.h"

namespace pdv {
namespace {

constexpr std::string_view kSection = "IDD_SUPPORT_MODEL";
constexpr int kProgramIcon = 128;

constexpr ControlKey kTextKeys[] = {{IDOK, "IDOK"}};
constexpr ControlKey kPlaceKeys[] = {{IDC_LIST_SUPPORT, "IDC_LIST_SUPPORT"}};
constexpr ColumnKey kColumns[] = {
    {"IDC_LIST_SUPPORT_MO", "Model Name", ColumnAlign::Left, 130},
    {"IDC_LIST_SUPPORT_LO", "Version", ColumnAlign::Left, 50},
    {"IDC_LIST_SUPPORT_PO", "File", ColumnAlign::Left, 200},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

}  // namespace

// Index 0 is skipped: for types named A, B and C this gives "B, C", and a model with at most one
// type gives an empty string.
std::string SupportedTypesText(const ModelProfile& model) {
    std::string text;
    for (std::size_t type = 1; type < model.FileTypes.size(); ++type) {
        if (type > 1) text += ", ";
        text += model.FileTypes[type].Name.view();
    }
    return text;
}

DialogTemplate CSupportModelDlg::MakeTemplate() {
    DialogTemplate t;
    t.name = std::string(kSection);
    t.caption = "Suppor Model";
    t.cx = 300;
    t.cy = 150;
    t.icon = kProgramIcon;
    // Only a person's OK ends it: where nobody operates windows it closes at once.
    t.style |= wstyle::kNeedsPerson;
    t.controls = {
        {IDC_LIST_SUPPORT, ControlKind::ListView, "", {7, 7, 286, 116}},
        {IDOK, ControlKind::Button, "OK", {243, 129, 50, 14}, cstyle::kDefault},
    };
    return t;
}

CSupportModelDlg::CSupportModelDlg(const PrintSettings* working, PersistentSettings* profile,
                                   Dialog* owner)
    : Dialog(MakeTemplate(), owner), working_(working), profile_(profile) {
    // The font goes into the template held by the base; without working_ the template keeps its
    // own font.
    if (working_) DialogTextLoader(working_->LanguageFile.view(), kSection).ApplyFont(Template());
}

CSupportModelDlg::~CSupportModelDlg() {
    // Destroying here, while this object is still whole, lets the window's destruction reach this
    // class's OnDestroy and its profile_ and listed_.
    Destroy();
}

bool CSupportModelDlg::OnInitDialog() {
    SetIcon(kProgramIcon);
    // Without working_ the list gets no columns or rows and listed_ stays false, so OnDestroy
    // saves nothing.
    if (!working_) return true;
    DialogTextLoader loader(working_->LanguageFile.view(), kSection);
    loader.ApplyTitle(*this);
    loader.ApplyControls(*this, &Font(), kTextKeys);
    loader.ApplyPositions(*this, &Font(), kPlaceKeys);

    auto& list = *Get<ListView>(IDC_LIST_SUPPORT);
    list.SetExtendedStyle(lvstyle::kFullRowSelect | lvstyle::kHeaderDragDrop | lvstyle::kGridLines);
    loader.ApplyColumns(list, kColumns);
    listed_ = true;
    // The prefix "Supp" must match the one given to NoteColumnWidths in OnDestroy, or the saved
    // widths are not found again.
    if (profile_) RestoreColumnWidths(*profile_, kSupportModelSection, "Supp", list, kColumnCount);
    if (working_->Models) {
        for (const ModelProfile& model : *working_->Models)
            list.InsertRow(list.RowCount(),
                           {std::string(model.MachineName.view()),
                            std::string(model.Version.view()), SupportedTypesText(model)});
    }
    return true;
}

void CSupportModelDlg::OnDestroy() {
    // Without its columns the list has no widths worth keeping.
    if (!profile_ || !listed_) return;
    const auto& list = *Get<ListView>(IDC_LIST_SUPPORT);
    // The place is kept for whoever wants it; the window opens where the dialog manager puts it.
    std::vector<std::pair<std::string, int32_t>> values = {{"MainTop", WindowRect().top},
                                                           {"MainLeft", WindowRect().left}};
    // The widths are appended to the place values, so a single write stores both.
    NoteColumnWidths(list, "Supp", kColumnCount, values);
    profile_->WriteWindowValues(kSupportModelSection, values);
}

}  // namespace pdv
