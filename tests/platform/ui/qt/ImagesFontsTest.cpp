/*
 * Checks the built-in pictures by their numbers. Each known number gives a picture of a fixed
 * size, each animation frame differs from the frame before it, unknown numbers give a null
 * picture, and the application icon carries three sizes. It also checks how font records become
 * QFonts: weight, italics, the sign of the height, and the dialog-unit metrics taken from them.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "platform/ui/qt/Images.h"
#include "platform/ui/qt/QtFonts.h"

namespace pdv {
namespace {

TEST(Images, EveryPictureTheWindowsNameIsBuiltIn) {
    struct Case {
        int id;
        QSize size;
    };
    // The expected pixel size for each single picture; the frames of both animations are added
    // below.
    std::vector<Case> cases = {{image::kAppIcon, {32, 32}},        {image::kCopiesUncollated, {84, 40}},
                               {image::kCopiesCollated, {84, 40}}, {image::kArrowUp, {16, 16}},
                               {image::kArrowDown, {16, 16}},      {image::kSendIdle, {104, 48}}};
    // Animation frames use consecutive numbers starting at their first id, one per frame.
    for (int i = 0; i < image::kSearchFrames; ++i) cases.push_back({image::kSearchFirst + i, {48, 48}});
    for (int i = 0; i < image::kSendFrames; ++i) cases.push_back({image::kSendFirst + i, {104, 48}});
    for (const Case& c : cases) {
        const QPixmap picture = LoadImage(c.id);
        EXPECT_EQ(picture.size(), c.size) << "image " << c.id;
    }
    // Each frame of an animation differs from the one before it.
    for (int i = 1; i < image::kSendFrames; ++i) {
        // The frames are compared through QImage, so they are compared by their pixels.
        EXPECT_NE(LoadImage(image::kSendFirst + i).toImage(), LoadImage(image::kSendFirst + i - 1).toImage())
            << "sending frame " << i;
    }
    for (int i = 1; i < image::kSearchFrames; ++i) {
        EXPECT_NE(LoadImage(image::kSearchFirst + i).toImage(),
                  LoadImage(image::kSearchFirst + i - 1).toImage())
            << "searching frame " << i;
    }
    EXPECT_NE(LoadImage(image::kCopiesCollated).toImage(), LoadImage(image::kCopiesUncollated).toImage());
}

TEST(Images, UnknownNumbersGiveNothingAndTheIconHasAllItsSizes) {
    // Numbers outside the known set, including negative ones, must give a null pixmap and never an
    // error.
    for (int id : {0, 1, 127, 170, 185, -5})
        EXPECT_TRUE(LoadImage(id).isNull()) << id;
    // The icon must list 16, 32 and 48 pixel sizes among its available sizes.
    const QList<QSize> sizes = LoadIcon(image::kAppIcon).availableSizes();
    for (QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)})
        EXPECT_TRUE(sizes.contains(size)) << size.width();
}

// Builds a font record with weight 400 and no italics unless told otherwise.
LogFont Font(const char* face, int height, int weight = 400, std::uint8_t italic = 0) {
    LogFont font;
    font.faceName = face;
    font.height = height;
    font.weight = weight;
    font.italic = italic;
    return font;
}

TEST(Fonts, FontRecordsBecomeQtFonts) {
    // A negative height gives the pixel size of the characters: -12 becomes a pixel size of 12.
    const QFont plain = ToQFont(Font("DejaVu Sans", -12));
    EXPECT_EQ(plain.pixelSize(), 12);
    EXPECT_EQ(plain.weight(), QFont::Normal);
    EXPECT_FALSE(plain.italic());
    EXPECT_EQ(QFontInfo(plain).family(), "DejaVu Sans");

    // Weight 700 maps to QFont::Bold, and any nonzero italic value turns italics on.
    const QFont bold = ToQFont(Font("DejaVu Sans", -11, 700, 1));
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_TRUE(bold.italic());

    // A positive height is the cell height: ascent and descent together come close to it.
    for (int cell : {13, 16, 24}) {
        // A positive height is the cell height, so ascent plus descent must come within 1 pixel of
        // it, for example 15 to 17 for a cell of 16.
        const QFontMetrics metrics(ToQFont(Font("DejaVu Sans", cell)));
        EXPECT_NEAR(metrics.ascent() + metrics.descent(), cell, 1) << cell;
    }
}

TEST(Fonts, DialogUnitsGrowWithTheFont) {
    const FontMetrics small = MeasureQFont(ToQFont(Font("DejaVu Sans", -11)));
    const FontMetrics large = MeasureQFont(ToQFont(Font("DejaVu Sans", -22)));
    const QFontMetrics exact(ToQFont(Font("DejaVu Sans", -11)));
    // charHeight is exactly ascent plus descent of the same font.
    EXPECT_EQ(small.charHeight, exact.ascent() + exact.descent());
    // The mean advance of the 52 letters, rounded to whole pixels.
    const double mean = QFontMetricsF(ToQFont(Font("DejaVu Sans", -11)))
                            .horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
                        52.0;
    // Rounding to whole pixels moves the value by at most 0.5, and the tolerance of 0.6 allows for
    // that.
    EXPECT_NEAR(small.averageCharWidth, mean, 0.6);
    EXPECT_GT(large.averageCharWidth, small.averageCharWidth);
    EXPECT_GT(large.charHeight, small.charHeight);
}

}  // namespace
}  // namespace pdv
