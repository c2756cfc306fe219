/*
 * Chooses between Qt's desktop windows and the other backends from environment variables. When Qt
 * is chosen, Qt's event loop runs on the calling thread while the program runs on a Thread of its
 * own. The program thread ends Qt's loop once the program returns. The Qt backend is installed
 * before that thread starts and the previous backend is put back only after the thread has been
 * waited for.
 */
#include "platform/ui/qt/UiMain.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/looper/Thread.h"
#include "platform/ui/qt/GuiThread.h"
#include "platform/ui/qt/Images.h"
#include "platform/ui/qt/QtBackend.h"

namespace pdv {
namespace {

// A null or empty value counts as unset.
bool Set(const char* value) { return value && *value; }

}  // namespace

UiChoice ChooseUi(const char* pdvUi, const char* display, const char* waylandDisplay,
                  const char* qtPlatform) {
    const std::string_view named = Set(pdvUi) ? pdvUi : "";
    if (named == "console" || named == "headless") return UiChoice::Other;
    const std::string_view platform = Set(qtPlatform) ? qtPlatform : "";
    // Example: QT_QPA_PLATFORM=offscreen without DISPLAY still gives Desktop, while PDV_UI=console
    // gives Other even with DISPLAY set.
    const bool needsNoServer = platform == "offscreen" || platform == "minimal";
    return Set(display) || Set(waylandDisplay) || needsNoServer ? UiChoice::Desktop
                                                               : UiChoice::Other;
}

UiChoice ChooseUiFromEnvironment() {
    return ChooseUi(std::getenv("PDV_UI"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                    std::getenv("QT_QPA_PLATFORM"));
}

int RunWithUserInterface(const char* programName, const std::function<int()>& program) {
    if (ChooseUiFromEnvironment() != UiChoice::Desktop) {
        // The notice appears only when PDV_UI asked for "qt" explicitly; otherwise the fallback is
        // silent.
        if (const char* wanted = std::getenv("PDV_UI"); wanted && std::string_view(wanted) == "qt")
            std::fputs("PDV: no display for the desktop windows; using the console\n", stderr);
        InstallBackend(CreateBackendFromEnvironment());
        return program();
    }
    // QApplication keeps referring to argc and argv, so both must live as long as app does.
    int argc = 1;
    char* argv[] = {const_cast<char*>(programName), nullptr};
    QApplication app(argc, argv);
    // Windows come and go on the program's threads; only the end of the program ends Qt.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(LoadIcon(image::kAppIcon));
    auto previous = InstallBackend(std::make_unique<QtBackend>());

    Thread run([&program] {
        const int code = program();
        // Quitting is posted through gui::Post so that exec() below returns once the program has
        // finished.
        gui::Post([] { QCoreApplication::quit(); });
        return code;
    });
    // If the thread cannot start, the previous backend goes back and Qt's loop is never entered.
    if (!run.Start()) {
        InstallBackend(std::move(previous));
        return 1;
    }
    QApplication::exec();
    WaitFor(run);
    // The desktop backend must not outlive Qt.
    InstallBackend(std::move(previous));
    // A missing exit code counts as failure, 1.
    return run.ExitCode().value_or(1);
}

}  // namespace pdv
