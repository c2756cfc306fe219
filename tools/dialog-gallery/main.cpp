// Shows the sample dialog with every control kind on the backend PDV_UI names, optionally runs a
// script of user actions against it and prints the resulting state:
//   dialog-gallery [--ini FILE] [--script FILE] [--dump] [--places]
// Without a script the window waits for a person (and ends at once where nobody can answer).

#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <string_view>

#include "GalleryDialog.h"
#include "GalleryScript.h"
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
    std::string script;
    bool dump = false;
    bool places = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--ini" && i + 1 < argc)
            ini = argv[++i];
        else if (arg == "--script" && i + 1 < argc)
            script = argv[++i];
        else if (arg == "--dump")
            dump = true;
        else if (arg == "--places")
            places = true;
        else {
            std::cerr << "usage: dialog-gallery [--ini FILE] [--script FILE] [--dump] [--places]\n";
            return 2;
        }
    }
    // The backend PDV_UI names, else the desktop's windows when a display is there.
    return pdv::RunWithChosenBackend(argv[0], [&]() -> int {
        std::promise<pdv::Hwnd> opened;
        auto openedFuture = opened.get_future();
        pdv::ModalThread window([&] {
            return std::make_unique<pdv::gallery::GalleryDialog>(
                ini, script.empty(), [&opened](pdv::Hwnd hwnd) { opened.set_value(hwnd); });
        });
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
        window.Wait(pdv::kWaitForever);
        return status;
    });
}
