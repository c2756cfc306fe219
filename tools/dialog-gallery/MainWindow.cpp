/*
 * Builds the main window's sample state and writes out what the window leaves. The constructor
 * reads the setup record from the installation folder, loads its models and fills `saved_` with
 * three printers and default print choices. It also fills `files_` with the given names. `saved_`
 * points at `setup_` and `models_`, and the Help callout captures `this`, so a MainSamples must
 * outlive any window made from it. Report expects a window that Make returned, because it casts
 * that window to CMainDlg.
 */
#include "MainWindow.h"

#include "app/MessageTable.h"
#include "app/ModelProfiles.h"
#include "ui/CMainDlg.h"

namespace pdv::gallery {
namespace {

// Starts from SamplePrinter and marks the entry as a network printer: with output on, two copies,
// otherwise unchecked with zero copies. ModelIndex becomes the position of the last model whose
// machine name equals `model`, so a model listed third gets index 2. A name no model matches
// leaves ModelIndex as SamplePrinter set it.
PrinterEntry Printer(const std::vector<ModelProfile>& models, const char* model,
                     const char* location, std::uint8_t last, bool output) {
    PrinterEntry printer = SamplePrinter(model, location, last);
    printer.KindPort = kKindNetwork;
    printer.OutPut = output ? 1 : 0;
    printer.PrnCopies = output ? 2 : 0;
    for (std::size_t i = 0; i < models.size(); ++i) {
        if (models[i].MachineName.view() == model) printer.ModelIndex = static_cast<uint16_t>(i);
    }
    return printer;
}

// Any result other than Ok or Cancel is written as "none".
const char* ResultName(DialogResult result) {
    switch (result) {
        case DialogResult::Ok:
            return "OK";
        case DialogResult::Cancel:
            return "Cancel";
        default:
            return "none";
    }
}

}  // namespace

MainSamples::MainSamples(std::string installation, std::string languageFile,
                         const std::vector<std::string>& files, std::ostream& out)
    : setup_(ReadSetupRecord(installation)), out_(out) {
    FileCheckTexts checkTexts;
    // The return value is not checked, and checkTexts is not used after this call.
    LoadModelProfiles(setup_, models_, saved_.DeptCodeEnabled, checkTexts);
    const MessageTable texts(languageFile);
    // These pointers tie `saved_` to the members `setup_` and `models_`, so those members must
    // stay where they are while `saved_` is in use.
    saved_.Setup = &setup_;
    saved_.Models = &models_;
    saved_.LanguageFile = languageFile;
    saved_.Copies = 2;
    saved_.CopyMode = 1;
    saved_.Collate = 1;
    saved_.PaperSize = texts.Text("IDS_PAPER_A4");
    saved_.PaperSource = texts.Text("IDS_AUTO_SEL");
    saved_.MediaType = texts.Text("IDS_DEFAULT");
    saved_.Duplex = kDuplexLongEdge;
    saved_.ShowDialog = 1;
    // The selection window's sample search lets two seconds pass.
    saved_.TimeOut = 2;
    // This count must match the three entries filled below.
    saved_.PrinterNum = 3;
    saved_.Printers[0] = Printer(models_, "Acme LX500", "Front desk", 20, true);
    saved_.Printers[1] = Printer(models_, "Acme MX100", "Mail room", 31, true);
    saved_.Printers[2] = Printer(models_, "Acme RV230", "Reception", 40, false);
    BuildActiveFileTypes(saved_);
    for (const std::string& file : files) {
        // Names beyond kMaxFiles are dropped without a message.
        if (files_.Count == kMaxFiles) break;
        files_.Files[files_.Count++] = file;
    }
}

std::unique_ptr<Dialog> MainSamples::Make(std::function<void(Hwnd)> opened) {
    MainWindowCallouts callouts;
    callouts.selection = SampleSelectionCallouts();
    const std::string help = setup_.PathOf("PDV.html");
    // The flush makes the line appear at once, while the window is still open.
    callouts.help = [this, help] { out_ << "help\t" << help << "\n" << std::flush; };
    return std::make_unique<Announced<CMainDlg>>(std::move(opened), saved_, files_, models_,
                                                 std::move(callouts), nullptr);
}

void MainSamples::Report(const Dialog& window, DialogResult result, std::ostream& out) const {
    out << "result\t" << ResultName(result) << "\n";
    for (int i = 0; i < files_.Count; ++i) out << "file\t" << files_.Files[i].view() << "\n";
    // This cast is only valid for a window that Make built. Working() is the window's working
    // copy, so these values can differ from `saved_`.
    const PrintSettings& s = static_cast<const CMainDlg&>(window).Working();
    for (int i = 0; i < s.PrinterNum; ++i) {
        const PrinterEntry& p = s.Printers[i];
        out << "printer\t" << p.ModelName.view() << "\t" << p.Port.view() << "\toutput " << p.OutPut
            << "\tcopies " << p.PrnCopies << "\n";
    }
    // The password itself is never written out.
    out << "copies\t" << s.Copies << "\n"
        << "copy-mode\t" << (s.CopyMode == 1 ? "delivery" : "tandem") << "\n"
        << "collate\t" << s.Collate << "\n"
        << "paper-size\t" << s.PaperSize.view() << "\n"
        << "paper-source\t" << s.PaperSource.view() << "\n"
        << "media-type\t" << s.MediaType.view() << "\n"
        << "duplex\t" << s.Duplex << "\n"
        << "password\t" << (s.Password.empty() ? "empty" : "given") << "\n"
        << "save-password\t" << s.PasswordSet << "\n"
        << "dept-code\t" << s.DeptCode.view() << "\n"
        << "show-dialog\t" << s.ShowDialog << "\n";
}

}  // namespace pdv::gallery
