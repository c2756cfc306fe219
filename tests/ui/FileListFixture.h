/*
 * Builds a test harness for the file-list pane. FileListDlg hosts a FileListPane inside a dialog
 * with the main window's template name and a Close button, and passes commands, notifications and
 * messages on to the pane. FileListTest runs that dialog modally on a thread of its own through
 * ModalThread and reads its state through the headless driver. The pane edits the fixture's own
 * FileList in place, so tests can check both the rows and files. Tests start with Open, which
 * waits for the window, and finish with Close, which clicks Close and waits for the modal thread
 * to end.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/DialogTextLoader.h"
#include "support/FileTypeRules.h"
#include "support/RunFixtures.h"
#include "ui/FileListPane.h"

namespace pdv::test {

// A small window that owns the file list as the main window will: the list's controls, a Close
// button, the dropped files, and the printers whose models decide what is taken.
class FileListDlg : public Dialog {
  public:
    // models and changes are held by reference, so the fixture's members must outlive the window;
    // files is passed to the pane.
    FileListDlg(FileList& files, const std::vector<ModelProfile>& models,
                std::vector<PrinterEntry> printers, std::string languageFile,
                PersistentSettings* profile, std::atomic<int>& changes)
        : Dialog(MakeTemplate()),
          pane_(*this, files),
          models_(models),
          printers_(std::move(printers)),
          languageFile_(std::move(languageFile)),
          profile_(profile) {
        // Tests count these calls: one accepted batch, move or delete is expected to add exactly
        // one.
        pane_.SetListChanged([&changes] { ++changes; });
    }
    ~FileListDlg() override { Destroy(); }

    static DialogTemplate MakeTemplate() {
        DialogTemplate t;
        t.name = "IDD_PRINDOVA_DIALOG";
        t.cx = 330;
        t.cy = 110;
        // Without this style the window would not accept the files that DropFiles sends it.
        t.style |= wstyle::kAcceptFiles;
        // The pane's own controls come first; Close uses IDCANCEL, the id that the fixture's Close
        // clicks.
        t.controls = FileListPane::Controls();
        t.controls.push_back({IDCANCEL, ControlKind::Button, "Close", {266, 92, 50, 14}});
        return t;
    }
    const FileListPane& Pane() const { return pane_; }
    void SetPrinters(std::vector<PrinterEntry> printers) {
        printers_ = std::move(printers);
        // This runs on the window's thread, through the posted task in FileListTest::SetPrinters.
        pane_.RebuildActiveProfile(models_, printers_);
    }

  protected:
    bool OnInitDialog() override {
        // The dialog's texts come from the language file's section with the template's name.
        DialogTextLoader loader(languageFile_, "IDD_PRINDOVA_DIALOG");
        // The pane opens before the types are built, so it already has its texts and profile when
        // RebuildActiveProfile runs.
        pane_.Open(loader, languageFile_, profile_);
        pane_.RebuildActiveProfile(models_, printers_);
        return true;
    }
    void OnCommand(const Command& command) override {
        // Commands the pane does not claim, such as IDCANCEL from Close, go on to Dialog's own
        // handling.
        if (!pane_.OnCommand(command)) Dialog::OnCommand(command);
    }
    void OnNotify(Notification& notification) override { pane_.OnNotify(notification); }
    void OnMessage(Message& message) override { pane_.OnMessage(message); }
    void OnDestroy() override {
        // The name column's width is written only when a profile was given; Saved in the fixture
        // reads it back from the file.
        if (profile_) profile_->WriteWindowValues(kMainSettingsSection, {pane_.SavedWidth()});
    }

  private:
    FileListPane pane_;
    const std::vector<ModelProfile>& models_;
    std::vector<PrinterEntry> printers_;
    std::string languageFile_;
    PersistentSettings* profile_;
};

inline PrinterEntry PrinterOf(const char* model) {
    PrinterEntry p{};
    p.ModelName = model;
    return p;
}

// The window on a thread of its own with two models: "Pdf Printer" takes PDF and TIFF,
// "Photo Printer" JPEG; files of every kind in a folder of the test.
class FileListTest : public RunWindowsTest {
  protected:
    void SetUp() override {
        RunWindowsTest::SetUp();
        ModelProfile pdf;
        pdf.MachineName = "Pdf Printer";
        pdf.FileTypes = {FullRule("PDF", {"pdf"}, "PDF", {}, 0, kTypePdf),
                         FullRule("TIFF", {"tif", "tiff"}, "TIFF", {}, 0, kTypeTif)};
        ModelProfile photo;
        photo.MachineName = "Photo Printer";
        photo.FileTypes = {FullRule("JPEG", {"jpg"}, "JPEG", {}, 0, kTypeJpg)};
        models = {pdf, photo};
        files = FileList{};
    }
    void TearDown() override {
        modal.reset();
        RunWindowsTest::TearDown();
    }

    Hwnd Open(std::vector<PrinterEntry> printers = {PrinterOf("Pdf Printer")}) {
        // printers is copied into the lambda, because the dialog is built later, on the modal
        // thread.
        modal = std::make_unique<ModalThread>([this, printers]() -> std::unique_ptr<Dialog> {
            return std::make_unique<FileListDlg>(files, models, printers, languageFile,
                                                 profile.get(), changes);
        });
        // The window is found by its template name; when it never appears, the test records a
        // failure and gets 0.
        const auto hwnd = driver->WaitForWindow("IDD_PRINDOVA_DIALOG");
        EXPECT_TRUE(hwnd.has_value());
        return hwnd.value_or(0);
    }
    void Close(Hwnd hwnd) {
        ASSERT_TRUE(driver->Click(hwnd, IDCANCEL));
        // Wait succeeds only once the modal thread has ended.
        ASSERT_TRUE(modal->Wait());
    }
    // A document file of the test's folder, made when first named.
    std::string File(const std::string& name) {
        const std::string path = dir / ("docs/" + name);
        // The file is written only when it is missing, so naming it again returns the same path
        // without rewriting it. Its contents do not matter, because types are judged by extension.
        if (!std::filesystem::exists(path)) dir.Write("docs/" + name, "%PDF-1.4\n");
        return path;
    }
    void List(std::initializer_list<std::string> paths) {
        files.Count = 0;
        // The list is replaced, not added to, and must be set before Open so that the window shows
        // it.
        for (const std::string& p : paths) files.Files[files.Count++] = p;
    }
    // n files named f1.pdf ... in the list before the window opens.
    void ListSome(int n) {
        files.Count = 0;
        for (int i = 1; i <= n; ++i)
            files.Files[files.Count++] = File("f" + std::to_string(i) + ".pdf");
    }
    // The rows as they read: position and path.
    std::vector<std::vector<std::string>> Rows(Hwnd hwnd) {
        // Inspect runs the lambda on the window's thread; the result is dereferenced, since the
        // window is expected to exist.
        return *driver->Inspect(hwnd, [](const Dialog& d) {
            std::vector<std::vector<std::string>> rows;
            const auto& list = *d.Get<ListView>(IDC_LIST_FILE_NAME);
            for (int i = 0; i < list.RowCount(); ++i)
                rows.push_back({list.ItemText(i, 0), list.ItemText(i, 1)});
            return rows;
        });
    }
    std::vector<std::string> Paths(Hwnd hwnd) {
        std::vector<std::string> paths;
        for (const auto& row : Rows(hwnd)) paths.push_back(row[1]);
        return paths;
    }
    std::vector<int> Selected(Hwnd hwnd) {
        return *driver->Inspect(hwnd, [](const Dialog& d) {
            return d.Get<ListView>(IDC_LIST_FILE_NAME)->SelectedRows();
        });
    }
    bool Enabled(Hwnd hwnd, int id) {
        return *driver->Inspect(hwnd,
                                [id](const Dialog& d) { return d.GetControl(id)->IsEnabled(); });
    }
    int Focused(Hwnd hwnd) {
        return *driver->Inspect(hwnd, [](const Dialog& d) { return d.FocusedId(); });
    }
    // The boxes shown since the last call: icon, then the text.
    std::vector<std::pair<MessageBoxIcon, std::string>> Boxes() {
        std::vector<std::pair<MessageBoxIcon, std::string>> shown;
        // TakeBoxes empties the backend's record, so each call returns only the boxes shown since
        // the one before; every box must carry the program's caption.
        for (const MessageBoxRequest& box : ui->TakeBoxes()) {
            EXPECT_EQ(box.caption, "Prindova");
            shown.emplace_back(box.icon, box.text);
        }
        return shown;
    }
    void Choose(std::vector<std::string> paths, int filterIndex = 1) {
        FileDialogAnswer answer;
        answer.chosen = true;
        answer.paths = std::move(paths);
        answer.filterIndex = filterIndex;
        // This scripts the answer to the next file dialog, so it has to come before the click on
        // Add.
        ui->ScriptFileDialog(answer);
    }
    void SetPrinters(Hwnd hwnd, std::vector<PrinterEntry> printers) {
        ASSERT_TRUE(PostWindowTask(
            hwnd, [printers](Dialog& d) { static_cast<FileListDlg&>(d).SetPrinters(printers); }));
        // Sync waits until the posted task has run, so later checks see the new set of types.
        ASSERT_TRUE(driver->Sync(hwnd));
    }

    std::vector<ModelProfile> models;
    FileList files{};
    std::atomic<int> changes{0};
    std::unique_ptr<ModalThread> modal;
};

}  // namespace pdv::test
