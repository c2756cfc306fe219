// The yardstick of the desktop start-up benchmark: a Qt Widgets program that shows one empty
// window whose client area has the given size, framed as the program's dialogs are, and does
// nothing else. With PDV_EXIT_WHEN_DRAWN set it ends once the window is on the screen, as the
// program does.
//   bench_empty_window WIDTH HEIGHT [TEXT]
// With TEXT the window shows that one line in the program's dialog font (DejaVu Sans, 11
// pixels): the least any window with words in it pays for the font system.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>
#include <cstdlib>
#include <iostream>

#include "platform/ui/qt/DrawnExit.h"

int main(int argc, char** argv) {
    const int width = argc >= 3 ? std::atoi(argv[1]) : 0;
    const int height = argc >= 3 ? std::atoi(argv[2]) : 0;
    if (width <= 0 || height <= 0 || argc > 4) {
        std::cerr << "usage: bench_empty_window WIDTH HEIGHT [TEXT]\n";
        return 2;
    }
    // The program gives Qt no argument either.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    pdv::ExitWhenFirstDrawnIfAsked();
    QWidget window(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("Empty window"));
    window.setFixedSize(width, height);
    if (argc == 4) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        auto* label = new QLabel(QString::fromUtf8(argv[3]), &window);
        label->setFont(font);
        label->move(10, 10);
    }
    window.show();
    return QApplication::exec();
}
