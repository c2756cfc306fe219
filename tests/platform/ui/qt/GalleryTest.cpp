/*
 * Checks the gallery dialog under the Qt backend in three ways: the same input script must leave
 * the same dump as under the headless backend, each control must sit at the pixel rectangle
 * computed from its language section, and a picture of the window must save as a non-blank PNG.
 * OpenGallery runs the dialog modally on a thread of its own and hands its handle back through a
 * callback that the test polls. RunHeadless puts the headless backend in for a while, drives the
 * script there through WindowDriver, and then puts the Qt backend back. Reading the dialog's state
 * always goes through PostWindowTask, so that the reads happen on the dialog's own thread.
 */
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QTest>
#include <fstream>
#include <sstream>

#include "GalleryDialog.h"
#include "GalleryScript.h"
#include "QtPerson.h"
#include "QtTestSupport.h"
#include "app/DialogTextLoader.h"
#include "platform/ui/DialogDump.h"
#include "platform/ui/WindowDriver.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "platform/ui/qt/QtFonts.h"
#include "support/TempDir.h"

namespace pdv {
namespace {

using namespace gallery;

// Both the gallery itself and the expected rectangles read this section file, so a layout change
// moves both sides together.
const std::string kIni = PDV_SOURCE_DIR "/tools/dialog-gallery/gallery.ini";

// Both backends get exactly this text, so any difference between the two dumps comes from the
// backend and not from the input.
std::string SampleScript() {
    std::ifstream in(PDV_SOURCE_DIR "/tools/dialog-gallery/sample.script");
    std::stringstream text;
    text << in.rdbuf();
    // Beyond the sample: pasting, keys, double clicks, parts of the address field, focus moves.
    text << "paste 1003 Big \n"
            "key 1003 end\n"
            "key 1003 back\n"
            "dblclick 1012 2\n"
            "click 1014\n"
            "key 1014 right\n"
            "focus 1015\n"
            "key 0 tab\n"
            "click 1006\n";
    return text.str();
}

// The gallery, open on a thread of its own, shown by the current backend.
class OpenGallery {
  public:
    // The dialog is built inside the thread's function, so it is created, runs and is destroyed on
    // that thread; only its handle leaves it, through the atomic.
    OpenGallery()
        : thread_([this] {
              GalleryDialog dialog(kIni, false, [this](Hwnd hwnd) { hwnd_ = hwnd; });
              dialog.DoModal();
              return 0;
          }) {
        EXPECT_TRUE(thread_.Start());
    }
    // Quitting ends DoModal. The window is torn down on Qt's thread afterwards, so the destructor
    // also waits until the backend can no longer find the section's window, which keeps the next
    // test from finding the old one.
    ~OpenGallery() {
        thread_.PostQuit(0);
        EXPECT_TRUE(test::PumpUntilEnded(thread_));
        // The window goes on Qt's thread once the dialog's thread has let it go.
        EXPECT_TRUE(test::PumpUntil([] { return !test::QtEnvironment::Backend().FindWindow(kSection); }));
    }
    // If the callback never fires, the expectation fails and the handle returned is 0.
    Hwnd WaitForHwnd() {
        EXPECT_TRUE(test::PumpUntil([this] { return hwnd_ != 0; }));
        return hwnd_;
    }

  private:
    std::atomic<Hwnd> hwnd_{0};
    Thread thread_;
};

// The dialog is dumped on its own thread. The atomic flag is stored after the string is written,
// so once the test thread sees the flag the string is ready to return.
std::string DumpOn(Hwnd hwnd) {
    std::string dump;
    std::atomic<bool> read{false};
    PostWindowTask(hwnd, [&](Dialog& d) {
        dump = DumpDialog(d);
        read = true;
    });
    EXPECT_TRUE(test::PumpUntil([&] { return read.load(); }));
    return dump;
}

// InstallBackend hands back the backend it replaces; the Qt one is held here and put back at the
// end. The inner block makes sure the modal thread has finished before that swap.
std::string RunHeadless() {
    auto qt = InstallBackend(std::make_unique<HeadlessBackend>());
    std::string dump;
    {
        // The dialog's open callback fulfils the promise on the modal thread; the test gives it
        // five seconds before it reads the handle.
        std::promise<Hwnd> opened;
        ModalThread modal([&opened] {
            return std::make_unique<GalleryDialog>(kIni, false,
                                                   [&opened](Hwnd hwnd) { opened.set_value(hwnd); });
        });
        auto future = opened.get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        const Hwnd hwnd = future.get();
        WindowDriver driver;
        std::istringstream script(SampleScript());
        std::ostringstream errors;
        // RunScript writes each failing line into the errors stream, which is printed if it
        // returns false.
        EXPECT_TRUE(RunScript(driver, hwnd, script, errors)) << errors.str();
        dump = driver.Dump(hwnd);
        // Closing ends the modal loop, so Wait can return true once the dialog thread is done.
        driver.Close(hwnd);
        EXPECT_TRUE(modal.Wait());
    }
    InstallBackend(std::move(qt));
    return dump;
}

TEST(QtGallery, TheSameScriptLeavesTheSameStateAsOnTheHeadlessBackend) {
    // The watchdog gets a longer limit because this test opens the gallery twice and replays the
    // whole script under each backend.
    test::Watchdog watchdog(std::chrono::seconds(40));
    const std::string headless = RunHeadless();

    OpenGallery gallery;
    const Hwnd hwnd = gallery.WaitForHwnd();
    QtWindow* window = test::WaitForQtWindow(kSection);
    ASSERT_NE(window, nullptr);
    const auto sync = [hwnd] { EXPECT_TRUE(test::SyncWindow(hwnd)); };
    std::istringstream script(SampleScript());
    std::string line;
    // Each line is parsed on its own. A line that parses without error into no input is skipped,
    // and sync runs after every action so the dialog's thread has handled the events before the
    // next line.
    while (std::getline(script, line)) {
        std::string error;
        const auto input = ParseScriptLine(line, error);
        ASSERT_TRUE(error.empty()) << line << ": " << error;
        if (!input) continue;
        EXPECT_TRUE(test::PerformWithQt(*window, *input, sync)) << line;
        sync();
    }
    const std::string qt = DumpOn(hwnd);
    // An empty headless dump would make the equality below pass without comparing anything.
    ASSERT_FALSE(headless.empty());
    EXPECT_EQ(qt, headless);
    // The script did change something worth comparing.
    EXPECT_NE(headless.find("192.168.1.5"), std::string::npos);
}

// The rectangle of a key in pixels of the section's font, measured here on its own.
QRect Expected(std::string_view key) {
    // Reads the section's font and measures it as a QFont, then looks up the key's rectangle in
    // dialog units and converts it to pixels with those metrics. Keys that carry text are read
    // with GetTextRect; other keys fall back to GetRect.
    IniFile ini(kIni, kSection);
    LogFont font;
    EXPECT_TRUE(ini.GetFont(font, "ID_FONT"));
    const FontMetrics metrics = MeasureQFont(ToQFont(font));
    std::string text;
    DluRect dlu;
    if (!ini.GetTextRect(text, dlu, key)) {
        EXPECT_TRUE(ini.GetRect(dlu, key)) << key;
    }
    const Rect r = DluToPixels(dlu, metrics);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

TEST(QtGallery, EveryControlSitsAtItsPlaceFromTheLanguageSection) {
    test::Watchdog watchdog;
    OpenGallery gallery;
    ASSERT_TRUE(test::SyncWindow(gallery.WaitForHwnd()));
    QtWindow* window = test::WaitForQtWindow(kSection);
    ASSERT_NE(window, nullptr);
    // Each entry pairs a control id with the key in the section that holds its rectangle.
    const ControlKey keys[] = {
        {kOk, "IDOK"},           {kCancel, "IDCANCEL"},          {kGroup, "IDC_GBOX_OPTIONS"},
        {kNameLabel, "IDC_LAB_NAME"}, {kCollate, "IDC_CHBOX_COLLATE"}, {kDelivery, "IDC_RBTN_DELIVERY"},
        {kTandem, "IDC_RBTN_TANDEM"}, {kAdvance, "IDC_BTN_ADVANCE"}, {kStatus, "IDC_LAB_STATUS"},
        {kName, "IDC_EBOX_NAME"}, {kCopies, "IDC_EBOX_COPIES"},   {kCopiesSpin, "IDC_SPIN_COPIES"},
        {kPassword, "IDC_EBOX_PASSWORD"}, {kCopiesPicture, "IDC_COPY_IMG"}, {kPaper, "IDC_CBOX_PAPER"},
        {kAddress, "IDC_IPADDRESS"}, {kProgress, "IDC_PROGRESS"}, {kPrinters, "IDC_LIST_PRINTERS"},
    };
    for (const ControlKey& key : keys) {
        QWidget* widget = window->ControlWidget(key.id);
        ASSERT_NE(widget, nullptr) << key.key;
        const QRect expected = Expected(key.key);
        // A combo box is checked only for its position, its width, and a height no larger than the
        // section's.
        if (dynamic_cast<QComboBox*>(widget)) {
            // The closed list is one line high; the section's height is for the opened one.
            EXPECT_EQ(widget->geometry().topLeft(), expected.topLeft()) << key.key;
            EXPECT_EQ(widget->width(), expected.width()) << key.key;
            EXPECT_LE(widget->height(), expected.height()) << key.key;
        } else {
            EXPECT_EQ(widget->geometry(), expected) << key.key;
        }
        EXPECT_TRUE(widget->isVisible()) << key.key;
        // Every control must show the section's font at a 12-pixel size.
        EXPECT_EQ(QFontInfo(widget->font()).family(), "DejaVu Sans") << key.key;
        EXPECT_EQ(widget->font().pixelSize(), 12) << key.key;
    }
    // The title with its comma, and a client area of the section's size.
    EXPECT_EQ(window->windowTitle(), "Gallery, every control");
    // The title key's rectangle is taken as the client size that the window must have.
    EXPECT_EQ(window->size(), Expected("ID_TITLE").size());
}

TEST(QtGallery, APictureOfTheWindowIsSavedAsPng) {
    test::Watchdog watchdog;
    test::TempDir dir;
    OpenGallery gallery;
    const Hwnd hwnd = gallery.WaitForHwnd();
    ASSERT_TRUE(test::SyncWindow(hwnd));
    QtWindow* window = test::WaitForQtWindow(kSection);
    ASSERT_NE(window, nullptr);
    const std::string file = dir / "gallery.png";
    EXPECT_TRUE(test::QtEnvironment::Backend().SaveWindowPng(hwnd, file));
    const QImage picture(QString::fromStdString(file), "PNG");
    ASSERT_FALSE(picture.isNull());
    // The saved picture is in device pixels: a 300×200 window at a ratio of 2 is 600×400.
    EXPECT_EQ(picture.size(), window->size() * picture.devicePixelRatio());
    // Something was drawn: the picture is not of one colour.
    const QRgb first = picture.pixel(0, 0);
    bool varied = false;
    // Every third pixel in each direction is sampled, and both loops stop at the first pixel that
    // differs from the top-left one.
    for (int y = 0; y < picture.height() && !varied; y += 3)
        for (int x = 0; x < picture.width() && !varied; x += 3) varied = picture.pixel(x, y) != first;
    EXPECT_TRUE(varied);
    // Saving fails both for handle 0 and for a path whose directory does not exist.
    EXPECT_FALSE(test::QtEnvironment::Backend().SaveWindowPng(0, dir / "none.png"));
    EXPECT_FALSE(test::QtEnvironment::Backend().SaveWindowPng(hwnd, dir / "no/such/dir.png"));
}

}  // namespace
}  // namespace pdv
