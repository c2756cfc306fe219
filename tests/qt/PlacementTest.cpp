#include <QComboBox>
#include <QImage>
#include <QTest>

#include "QtTestSupport.h"
#include "SampleWindow.h"
#include "app/WindowTextFormat.h"
#include "platform/ui/qt/QtFonts.h"
#include "support/TempDir.h"

namespace pdv {
namespace {

// The sample window, open on a thread of its own for one test.
class OpenSample : public ::testing::Test {
  protected:
    void SetUp() override {
        languageFile_ = dir_.Write("English.ini", test::kSampleIni);
        thread_ = std::make_unique<Thread>([file = languageFile_] {
            test::SampleWindow window(file);
            window.DoModal();
            return 0;
        });
        ASSERT_TRUE(thread_->Start());
        window_ = test::WaitForQtWindow(test::kSampleSection);
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(test::SyncWindow(window_->GetHwnd()));
    }
    void TearDown() override {
        if (!thread_) return;
        thread_->PostQuit(0);
        EXPECT_TRUE(test::PumpUntilEnded(*thread_));
        // The window goes on Qt's thread once the dialog's thread has let it go.
        EXPECT_TRUE(test::PumpUntil(
            [] { return !test::QtEnvironment::Backend().FindWindow(test::kSampleSection); }));
    }

    // The rectangle of a key in pixels of the section's font, measured here on its own.
    QRect Expected(std::string_view key) const {
        IniFile ini(languageFile_, test::kSampleSection);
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

    test::Watchdog watchdog_;
    test::TempDir dir_;
    std::string languageFile_;
    std::unique_ptr<Thread> thread_;
    QtWindow* window_ = nullptr;
};

TEST_F(OpenSample, EveryControlSitsAtItsPlaceFromTheLanguageSection) {
    std::vector<ControlKey> keys(std::begin(test::kSampleTexts), std::end(test::kSampleTexts));
    keys.insert(keys.end(), std::begin(test::kSamplePlaces), std::end(test::kSamplePlaces));
    for (const ControlKey& key : keys) {
        QWidget* widget = window_->ControlWidget(key.id);
        ASSERT_NE(widget, nullptr) << key.key;
        const QRect expected = Expected(key.key);
        if (dynamic_cast<QComboBox*>(widget)) {
            // The closed list is one line high; the section's height is for the opened one.
            EXPECT_EQ(widget->geometry().topLeft(), expected.topLeft()) << key.key;
            EXPECT_EQ(widget->width(), expected.width()) << key.key;
            EXPECT_LE(widget->height(), expected.height()) << key.key;
        } else {
            EXPECT_EQ(widget->geometry(), expected) << key.key;
        }
        EXPECT_TRUE(widget->isVisible()) << key.key;
        EXPECT_EQ(QFontInfo(widget->font()).family(), "DejaVu Sans") << key.key;
        EXPECT_EQ(widget->font().pixelSize(), 11) << key.key;
    }
    // The title with its comma, and a client area of the section's size.
    EXPECT_EQ(window_->windowTitle(), "Sample, every control");
    EXPECT_EQ(window_->size(), Expected("ID_TITLE").size());
}

TEST_F(OpenSample, APictureOfTheWindowIsSavedAsPng) {
    const std::string file = dir_ / "sample.png";
    EXPECT_TRUE(test::QtEnvironment::Backend().SaveWindowPng(window_->GetHwnd(), file));
    const QImage picture(QString::fromStdString(file), "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), window_->size() * picture.devicePixelRatio());
    // Something was drawn: the picture is not of one colour.
    const QRgb first = picture.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < picture.height() && !varied; y += 3)
        for (int x = 0; x < picture.width() && !varied; x += 3) varied = picture.pixel(x, y) != first;
    EXPECT_TRUE(varied);
    EXPECT_FALSE(test::QtEnvironment::Backend().SaveWindowPng(0, dir_ / "none.png"));
    EXPECT_FALSE(test::QtEnvironment::Backend().SaveWindowPng(window_->GetHwnd(), dir_ / "no/such/dir.png"));
}

}  // namespace
}  // namespace pdv
