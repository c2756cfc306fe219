#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/ActiveProfile.h"
#include "app/DialogTextLoader.h"
#include "app/FileList.h"
#include "app/ModelProfile.h"
#include "app/PrinterEntry.h"
#include "platform/ui/Dialog.h"
#include "ui/FileListChecks.h"
#include "ui/RowOrderButtons.h"

namespace pdv {

class PersistentSettings;

inline constexpr int IDC_GBOX_FILE_NAME = 1087;
inline constexpr int IDC_LIST_FILE_NAME = 1060;
inline constexpr int IDC_BTN_FUP = 1062;
inline constexpr int IDC_BTN_FDOWN = 1063;
inline constexpr int IDC_BTN_FILE_DEL = 1025;
inline constexpr int IDC_BTN_FILE_OPEN = 1021;
// Where the main window keeps its places and widths in the user's profile.
inline constexpr std::string_view kMainSettingsSection = "Settings";

// The file list of the main window: the files of the run in print order, added through the
// open-file dialog (Add) or by dropping them on the window, removed (Del) and moved (UP, Down).
// It edits the application's FileList in place and keeps the merged profile of the window's
// printers, which decides what files are taken and what the open-file dialog offers.
//
// The window owns it and hands it its hooks: Open from OnInitDialog, OnCommand, OnNotify and
// OnMessage (true when it was the file list's), SavedWidth when the window goes. The window's
// template holds Controls() and accepts dropped files.
class FileListPane {
  public:
    FileListPane(Dialog& dialog, FileList& files) : dialog_(dialog), files_(files) {}

    // The controls, in tab order, with the places of the shipped language file.
    static std::vector<ControlTemplate> Controls();

    // Texts, places, columns (column 0's width from the profile when given), the message texts,
    // the rows of the file list and the buttons' first states.
    void Open(DialogTextLoader& loader, const std::string& languageFile,
              const PersistentSettings* profile);
    // Called after every addition and deletion (the window's Print button depends on it).
    void SetListChanged(std::function<void()> hook) { listChanged_ = std::move(hook); }

    // When the window opens and whenever its printers change.
    void RebuildActiveProfile(const std::vector<ModelProfile>& models,
                              std::span<const PrinterEntry> printers);
    const std::optional<ModelProfile>& ActiveProfile() const { return active_; }
    const OpenFileFilter& Filter() const { return filter_; }

    bool OnCommand(const Command& command);
    bool OnNotify(const Notification& notification);
    bool OnMessage(Message& message);

    // Whether files were added, removed or moved since the window opened.
    bool Changed() const { return changed_; }
    // Column 0's width under its name in kMainSettingsSection.
    std::pair<std::string, int32_t> SavedWidth() const;

  private:
    void Add();
    void Drop(const std::vector<std::string>& names);
    void Delete();
    void Move(bool up);
    void SelectionChanged();
    void Take(const FileBatch& batch);
    void ShowRefusals(const FileBatch& batch);
    // Lists the files from `first` on below the rows there; the widest of their names.
    int ListFiles(int first);
    // Rows for the files from `first` on; the name column only ever widens.
    void AppendRows(int first);
    // Every row again; the name column fits the names.
    void Refill();
    void EnableAdd();
    void Box(const std::string& text, MessageBoxIcon icon);
    ListView& List() const;
    const ModelProfile* ActiveProfilePtr() const { return active_ ? &*active_ : nullptr; }

    Dialog& dialog_;
    FileList& files_;
    RowOrderButtons order_{dialog_, IDC_LIST_FILE_NAME, IDC_BTN_FUP, IDC_BTN_FDOWN};
    std::function<void()> listChanged_;
    std::optional<ModelProfile> active_;
    OpenFileFilter filter_;
    int filterIndex_ = 1;
    bool dialogDone_ = false;
    bool changed_ = false;
    std::string notSupport_;
    std::string fileOver_;
    std::string sameFile_;
    std::string fileNameLong_;
    std::string appTitle_;
};

}  // namespace pdv
