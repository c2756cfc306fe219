// Shows the sample dialog with every control kind on the backend PDV_UI names, optionally runs a
// script of user actions against it and prints the resulting state:
//   dialog-gallery [--ini FILE] [--script FILE] [--dump] [--places]
// Without a script the window waits for a person (and ends at once where nobody can answer).
//
// With --window it shows one of the program's search windows instead, on sample contents and
// with the texts of a language file (English.ini beside the program unless --language names
// one); once the window has closed it prints its result and what it leaves:
//   dialog-gallery --window IDD_SEARCHING|IDD_SEARCHSETTING|IDD_SELECT_PRINTER [--language FILE]
//   [...] [FILE...]
// The search sends nothing: it reports three sample printers once the time-out has passed.
// IDD_PRINDOVA_OPTION (the print options window on sample paper, tray and media tables; it saves
// nothing), IDD_ABOUTBOX and IDD_SUPPORT_MODEL (three sample models) are shown the same way.
// IDD_PRINDOVA_DIALOG is the main window with the models of the sample installation (copied
// beside the tool), three printers of them and the files named after the options, by default the
// three sample files beside the tool; it saves nothing.

#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "GalleryDialog.h"
#include "GalleryScript.h"
#include "MainWindow.h"
#include "OptionWindows.h"
#include "SearchWindows.h"
#include "platform/sys/Folders.h"
#include "platform/ui/BackendChoice.h"
#include "platform/ui/DialogDump.h"

namespace {

std::string BesideProgram(std::string_view name) {
    const std::string program = pdv::ProgramPath();
    const std::size_t slash = program.rfind('/');
    return (slash == std::string::npos ? std::string(".") : program.substr(0, slash)) + "/" +
           std::string(name);
}

}  // namespace

int main(int argc, char** argv) {
    std::string ini = BesideProgram("gallery.ini");
    std::string language = BesideProgram("English.ini");
    std::string windowName = pdv::gallery::kSection;
    std::string script;
    bool dump = false;
    bool places = false;
    std::vector<std::string> files;
    bool unknown = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--ini" && i + 1 < argc)
            ini = argv[++i];
        else if (arg == "--language" && i + 1 < argc)
            language = argv[++i];
        else if (arg == "--window" && i + 1 < argc)
            windowName = argv[++i];
        else if (arg == "--script" && i + 1 < argc)
            script = argv[++i];
        else if (arg == "--dump")
            dump = true;
        else if (arg == "--places")
            places = true;
        else if (!arg.starts_with("--"))
            files.emplace_back(arg);
        else
            unknown = true;
    }
    using pdv::gallery::MainSamples;
    const bool mainWindow = windowName == MainSamples::kWindow;
    if (unknown || (!files.empty() && !mainWindow)) {
        std::cerr << "usage: dialog-gallery [--ini FILE] [--window NAME] [--language FILE] "
                     "[--script FILE] [--dump] [--places] [FILE...]   (files: main window only)\n";
        return 2;
    }
    if (windowName != pdv::gallery::kSection && windowName != "IDD_SEARCHING" &&
        windowName != "IDD_SEARCHSETTING" && windowName != "IDD_SELECT_PRINTER" &&
        !pdv::gallery::OptionSamples::Shows(windowName) && !mainWindow) {
        std::cerr << "dialog-gallery: no window " << windowName << "\n";
        return 2;
    }
    if (mainWindow && files.empty()) {
        for (const char* sample : {"sample.pdf", "sample-g4-le.tif", "sample.jpg"})
            files.push_back(BesideProgram(std::string("samples/") + sample));
    }
    // The backend PDV_UI names, else the desktop's windows when a display is there.
    return pdv::RunWithChosenBackend(argv[0], [&]() -> int {
        std::promise<pdv::Hwnd> opened;
        auto openedFuture = opened.get_future();
        const auto announce = [&opened](pdv::Hwnd hwnd) { opened.set_value(hwnd); };
        pdv::gallery::SearchSamples samples(language);
        pdv::gallery::OptionSamples options(language);
        MainSamples mainSamples(BesideProgram("sample-installation"), language, files, std::cout);
        // The window lives on a thread of its own; what it leaves is read before it goes.
        pdv::Thread window([&]() -> int {
            std::unique_ptr<pdv::Dialog> dialog;
            if (windowName == "IDD_SEARCHING")
                dialog = samples.Searching(announce);
            else if (windowName == "IDD_SEARCHSETTING")
                dialog = samples.Settings(announce);
            else if (windowName == "IDD_SELECT_PRINTER")
                dialog = samples.Selection(announce);
            else if (pdv::gallery::OptionSamples::Shows(windowName))
                dialog = options.Make(windowName, announce);
            else if (mainWindow)
                dialog = mainSamples.Make(announce);
            else
                dialog =
                    std::make_unique<pdv::gallery::GalleryDialog>(ini, script.empty(), announce);
            const pdv::DialogResult result = dialog->DoModal();
            if (pdv::gallery::OptionSamples::Shows(windowName))
                options.Report(*dialog, result, std::cout);
            else if (mainWindow)
                mainSamples.Report(*dialog, result, std::cout);
            else if (windowName != pdv::gallery::kSection)
                samples.Report(*dialog, result, std::cout);
            return 0;
        });
        window.Start();
        if (openedFuture.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            std::cerr << "dialog-gallery: the window did not open\n";
            return 1;
        }
        const pdv::Hwnd hwnd = openedFuture.get();
        pdv::WindowDriver driver;
        int status = 0;
        if (!script.empty()) {
            std::ifstream in(script);
            if (!in) {
                std::cerr << "dialog-gallery: cannot read " << script << "\n";
                status = 2;
            } else if (!pdv::gallery::RunScript(driver, hwnd, in, std::cerr)) {
                status = 1;
            }
        }
        if (dump) {
            const auto state = driver.Inspect(
                hwnd, [places](const pdv::Dialog& d) { return pdv::DumpDialog(d, places); });
            std::cout << state.value_or("window closed\n");
        }
        if (!script.empty()) driver.Close(hwnd);
        pdv::WaitFor(window);
        return status;
    });
}
