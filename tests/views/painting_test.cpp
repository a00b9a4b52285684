// The banded rounded fill of painting.cpp (straight middle in bands, ends copied from stored images)
// against the rasterizer's own rounded rect: the same pixels, give or take rounding, wherever the rect
// lies within its pixels and whatever was drawn before it.
#include "views/style/painting.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace painting_test {

namespace {

struct RoundedCase {
    QRectF rect;
    double radius;
    QColor color;
    double scale;  // the painter's scale; 1 on a screen of whole pixels
};

// The largest difference of a colour channel between the two images.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

QImage drawn(const RoundedCase& shape, bool banded) {
    QImage image(240, 360, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 248, 240));
    QPainter painter(&image);
    painter.scale(shape.scale, shape.scale);
    painter.setRenderHint(QPainter::Antialiasing);
    if (banded) {
        fillRoundedRect(painter, shape.rect, shape.radius, shape.color);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(shape.color);
        // One radius for both directions, at most half the shorter side.
        const double radius = std::min({shape.radius, shape.rect.width() / 2, shape.rect.height() / 2});
        painter.drawRoundedRect(shape.rect, radius, radius);
    }
    return image;
}

TEST(RoundedFill, MatchesTheRasterizersRoundedRect) {
    const QColor red(213, 0, 0, 200);
    // Rects of one width and colour at different fractions of a pixel come first: each must draw its
    // own ends, not those stored for the one before.
    const RoundedCase cases[] = {
        {QRectF(20, 14, 120.5, 200), 6, red, 1},
        {QRectF(20.25, 14.5, 120.5, 200), 6, red, 1},
        {QRectF(20.75, 14.25, 120.5, 200.6), 6, red, 1},
        {QRectF(21, 14, 120.5, 200.3), 6, red, 1},
        {QRectF(33.4, 100.7, 80, 150.2), 2, QColor(11, 128, 67), 1},    // opaque, small corners
        {QRectF(5.5, 30.1, 12, 300), 9, QColor(142, 36, 170, 90), 1},   // corners of half the width
        {QRectF(10.3, 10.6, 90, 150), 6, QColor(3, 155, 229, 180), 2},  // a screen of double density
        {QRectF(10, 20, 100, 40), 6, QColor(244, 81, 30, 160), 1},      // too short for bands
    };
    for (const RoundedCase& shape : cases) {
        SCOPED_TRACE(testing::Message() << shape.rect.x() << "," << shape.rect.y() << " "
                                        << shape.rect.width() << "x" << shape.rect.height());
        const QImage expected = drawn(shape, false);
        EXPECT_LE(largestDifference(drawn(shape, true), expected), 3);
        // Drawn again from what the first drawing stored.
        EXPECT_LE(largestDifference(drawn(shape, true), expected), 3);
    }
}

}  // namespace

}  // namespace painting_test
