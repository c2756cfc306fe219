#include "platform/ui/qt/Images.h"

#include <QImageReader>
#include <QString>

// The resource file is compiled into this library; a static library needs it registered by hand.
static void RegisterAssets() { Q_INIT_RESOURCE(assets); }

namespace pdv {
namespace {

QString ResourceName(int id) {
    using namespace image;
    switch (id) {
        case kAppIcon: return QStringLiteral("app-icon-32");
        case kCopiesUncollated: return QStringLiteral("copies-uncollated");
        case kCopiesCollated: return QStringLiteral("copies-collated");
        case kArrowUp: return QStringLiteral("arrow-up");
        case kArrowDown: return QStringLiteral("arrow-down");
        case kSendIdle: return QStringLiteral("send-idle");
    }
    if (id >= kSearchFirst && id < kSearchFirst + kSearchFrames)
        return QStringLiteral("search-%1").arg(id - kSearchFirst);
    if (id >= kSendFirst && id < kSendFirst + kSendFrames)
        return QStringLiteral("send-%1").arg(id - kSendFirst);
    return {};
}

QString ResourcePath(const QString& name) {
    static const bool registered = (RegisterAssets(), true);
    (void)registered;
    return QStringLiteral(":/images/%1.png").arg(name);
}

// Every built-in picture is a PNG. Naming the format and turning the guessing off spares Qt
// the search through its image plugins for one that recognises the data, which loads every
// plugin it has.
QPixmap LoadPng(const QString& name) {
    QImageReader reader(ResourcePath(name), "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon MakeAppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) icon.addPixmap(LoadPng(QStringLiteral("app-icon-%1").arg(size)));
    return icon;
}

}  // namespace

QPixmap LoadImage(int id) {
    const QString name = ResourceName(id);
    if (name.isEmpty()) return {};
    return LoadPng(name);
}

QIcon LoadIcon(int id) {
    if (id != image::kAppIcon) return QIcon(LoadImage(id));
    // Every window and message box wears the program icon: its pictures are decoded once, and
    // kept to the end of the process (never destroyed, as a picture must not be after Qt).
    static const QIcon* const appIcon = new QIcon(MakeAppIcon());
    return *appIcon;
}

}  // namespace pdv
