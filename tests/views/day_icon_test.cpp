#include "views/style/day_icon.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace day_icon_test {

namespace {

QImage rendered(int day, const QSize& size) {
    return makeDayIcon(day).pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool isNavy(const QColor& pixel) {
    const QColor navy = QColor::fromRgbF(0.16f, 0.20f, 0.34f);
    return pixel.alpha() == 255 && std::abs(pixel.red() - navy.red()) < 30 &&
           std::abs(pixel.green() - navy.green()) < 30 && std::abs(pixel.blue() - navy.blue()) < 30;
}

// The digits' ink: pixels clearly darker and bluer than the white card, below the band.
QRect inkBounds(const QImage& image, int bandBottomRow) {
    QRect bounds;
    for (int y = bandBottomRow; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && pixel.lightness() < 150 && pixel.blue() > pixel.red()) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

void expectBand(const QColor& pixel) {
    EXPECT_EQ(pixel.alpha(), 255);
    EXPECT_GT(pixel.red(), 240);
    EXPECT_LT(pixel.green(), 130);
    EXPECT_GT(pixel.blue(), 90);
    EXPECT_LT(pixel.blue(), 150);
}

// Probes in image rows (y down); the picture's own figures are y-up in 18 × 16 units.
TEST(DayIcon, SmallPictureHasCardBandNumberAndTransparentCorners) {
    const QImage image = rendered(8, QSize(18, 16));
    ASSERT_EQ(image.size(), QSize(18, 16));
    image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/day-icon-8-18x16.png"));

    for (const QPoint corner : {QPoint(0, 0), QPoint(17, 0), QPoint(0, 15), QPoint(17, 15)}) {
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    }
    expectBand(image.pixelColor(9, 2));
    EXPECT_EQ(image.pixelColor(3, 10), QColor(Qt::white));
    // The number sits in the white part, around (9, 10.5) in rows.
    bool navyFound = false;
    for (int y = 7; y <= 14; ++y) {
        for (int x = 6; x <= 12; ++x) {
            navyFound = navyFound || isNavy(image.pixelColor(x, y));
        }
    }
    EXPECT_TRUE(navyFound);
}

TEST(DayIcon, LargePictureIsDrawnSharp) {
    const QImage image = rendered(8, QSize(72, 64));
    ASSERT_EQ(image.size(), QSize(72, 64));
    image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/day-icon-8-72x64.png"));

    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(71, 63)), 0);
    expectBand(image.pixelColor(36, 10));
    // The band's gradient turns pinker to the right.
    EXPECT_GT(image.pixelColor(66, 10).blue(), image.pixelColor(6, 10).blue());
    EXPECT_EQ(image.pixelColor(10, 40), QColor(Qt::white));
    // The outline: a thin grey edge on the card's left side, 0.75 units (3 pixels) in.
    const QColor edge = image.pixelColor(3, 40);
    EXPECT_LT(edge.lightness(), 235);
    EXPECT_GT(edge.lightness(), 150);
    // A sharp edge between band and white: the band ends at row 23 (5.75 units).
    expectBand(image.pixelColor(36, 21));
    EXPECT_EQ(image.pixelColor(12, 25), QColor(Qt::white));

    const QRect ink = inkBounds(image, 24);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(isNavy(image.pixelColor(ink.center())) ||
                isNavy(image.pixelColor(ink.center() + QPoint(0, 3))));
}

TEST(DayIcon, NumbersAreCentredBelowTheBandAndTwoDigitsFitTheCard) {
    for (int day : {1, 8, 31}) {
        const QImage image = rendered(day, QSize(72, 64));
        const QRect ink = inkBounds(image, 24);
        ASSERT_FALSE(ink.isEmpty()) << day;
        // Centre (9, 5.5) y-up is (36, 42) in pixels.
        EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, 36, 1.5) << day;
        EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, 42, 1.5) << day;
        EXPECT_GT(ink.left(), 4) << day;
        EXPECT_LT(ink.right(), 67) << day;
        EXPECT_GT(ink.top(), 23) << day;
        EXPECT_LT(ink.bottom(), 61) << day;
    }
}

TEST(DayIcon, ASquareRequestKeepsTheProportionsCentred) {
    const QImage image = rendered(12, QSize(36, 36));
    ASSERT_EQ(image.size(), QSize(36, 36));
    // 36 × 32 picture in a 36 × 36 square: two transparent rows above and below.
    EXPECT_EQ(qAlpha(image.pixel(18, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(18, 35)), 0);
    expectBand(image.pixelColor(18, 6));
}

TEST(DayIcon, TheLastIconIsKeptAndReusedForItsDayOnly) {
    const QIcon nine = makeDayIcon(9);
    EXPECT_EQ(makeDayIcon(9).cacheKey(), nine.cacheKey());
    const QIcon ten = makeDayIcon(10);
    EXPECT_NE(ten.cacheKey(), nine.cacheKey());
    EXPECT_EQ(makeDayIcon(10).cacheKey(), ten.cacheKey());
    // Only the last one stays: 9 again is a new icon.
    const QIcon nineAgain = makeDayIcon(9);
    EXPECT_NE(nineAgain.cacheKey(), nine.cacheKey());
    EXPECT_NE(nineAgain.cacheKey(), ten.cacheKey());
    EXPECT_EQ(makeDayIcon(9).cacheKey(), nineAgain.cacheKey());
}

TEST(DayIcon, DifferentDaysDrawDifferentNumbers) {
    EXPECT_NE(rendered(1, QSize(72, 64)), rendered(31, QSize(72, 64)));
    EXPECT_EQ(rendered(17, QSize(72, 64)), rendered(17, QSize(72, 64)));
}

}  // namespace

}  // namespace day_icon_test
