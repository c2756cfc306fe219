// The desktop windows: chosen when a display is there and PDV_UI names no other backend.

#include <QApplication>
#include <memory>
#include <string_view>

#include "platform/looper/Thread.h"
#include "platform/ui/BackendChoice.h"
#include "platform/ui/qt/DrawnExit.h"
#include "platform/ui/qt/GuiThread.h"
#include "platform/ui/qt/Images.h"
#include "platform/ui/qt/QtBackend.h"

namespace pdv {
namespace {

bool Set(const char* value) {
    return value && *value;
}

// A display server, or a Qt platform that needs none (such as "offscreen").
bool DisplayThere(const EnvironmentLookup& environment) {
    const char* qtPlatform = environment("QT_QPA_PLATFORM");
    const std::string_view platform = Set(qtPlatform) ? qtPlatform : "";
    return Set(environment("DISPLAY")) || Set(environment("WAYLAND_DISPLAY")) ||
           platform == "offscreen" || platform == "minimal";
}

// Qt's event loop keeps the process's main thread and the program runs on a thread of its own
// with its own looper; Qt ends when the program has returned. The program's name is all of the
// command line Qt gets: every argument of the program is a file name, none is Qt's to take.
int RunOnDesktop(const char* programName, const ProgramRun& program) {
    int argc = 1;
    char* argv[] = {const_cast<char*>(programName), nullptr};
    QApplication app(argc, argv);
    // Windows come and go on the program's threads; only the end of the program ends Qt.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(LoadIcon(image::kAppIcon));
    ExitWhenFirstDrawnIfAsked();
    auto previous = InstallBackend(std::make_unique<QtBackend>());

    Thread run([&program] {
        const int code = program();
        gui::Post([] { QCoreApplication::quit(); });
        return code;
    });
    if (!run.Start()) {
        InstallBackend(std::move(previous));
        return 1;
    }
    QApplication::exec();
    WaitFor(run);
    // The desktop backend must not outlive Qt.
    InstallBackend(std::move(previous));
    return run.ExitCode().value_or(1);
}

BackendEntry Desktop() {
    BackendEntry entry;
    entry.name = "qt";
    entry.unnamed = BackendEntry::Unnamed::WhenUsable;
    entry.usable = DisplayThere;
    entry.whyUnusable = "no display for the desktop windows";
    entry.run = RunOnDesktop;
    return entry;
}

[[maybe_unused]] const bool registered = RegisterBackend(Desktop());

}  // namespace
}  // namespace pdv
