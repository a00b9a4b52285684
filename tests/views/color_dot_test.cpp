// The colour dots of calendar choosers: their colour at any size, in every mode, in a highlighted menu
// row, and one icon per colour text.
#include "views/style/color_dot.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>

#include <gtest/gtest.h>

namespace color_dot_test {

namespace {

// Asks ColorDot::image for icons and checks them two ways: by cacheKey, to see which texts share
// an icon, and by reading pixels of what the icons draw. The pixel checks compare exact values,
// because the two fallback blues differ by one step: the blue channel is 244 when no text is given
// and 245 when the text can't be read. The last test goes through a real QMenu and looks for the
// dot in a grab of its highlighted row.
const QRgb kDefaultBlue = qRgb(0x42, 0x85, 0xF4);
// What Color.fromHex gives for a text that is no colour.
const QRgb kUnreadableBlue = qRgb(66, 133, 245);

TEST(ColorDot, OneIconPerTextAndTheDefaultBlue) {
    const QIcon absent = ColorDot::image(std::nullopt);
    const QIcon blue = ColorDot::image(QStringLiteral("#4285F4"));
    EXPECT_EQ(ColorDot::image(QStringLiteral("#4285F4")).cacheKey(), blue.cacheKey());
    EXPECT_NE(absent.cacheKey(), blue.cacheKey()) << "no text and the blue are two entries";
    EXPECT_NE(ColorDot::image(QStringLiteral("#4285f4")).cacheKey(), blue.cacheKey())
        << "texts compare exactly";
    // Unreadable text keeps one icon too, so repeated calls don't build a new one.
    EXPECT_EQ(ColorDot::image(QStringLiteral("#12")).cacheKey(),
              ColorDot::image(QStringLiteral("#12")).cacheKey());
    for (const QIcon& icon : {absent, blue}) {
        EXPECT_EQ(icon.pixmap(12, 12).toImage().pixel(6, 6), kDefaultBlue);
    }
    // A null QString still counts as a text, unlike std::nullopt, so it gets the unreadable blue.
    for (const QIcon& icon : {ColorDot::image(QString()), ColorDot::image(QStringLiteral("#12"))}) {
        EXPECT_EQ(icon.pixmap(12, 12).toImage().pixel(6, 6), kUnreadableBlue);
    }
}

TEST(ColorDot, DrawsItsColourAtAnySizeAndInEveryMode) {
    const QIcon red = ColorDot::image(QStringLiteral("#E53935"));
    for (const qreal ratio : {1.0, 2.0, 3.0}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", mode " << int(mode));
            const QPixmap pixmap = red.pixmap(QSize(12, 12), ratio, mode);
            const QImage image = pixmap.toImage();
            ASSERT_EQ(image.size(), QSize(12, 12) * ratio) << "drawn for the pixels, not scaled up";
            EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(0xE5, 0x39, 0x35));
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "a transparent margin";
            // The margin is ratio pixels deep, and int(ratio / 2) samples rows 0, 1 and 1 for
            // ratios 1, 2 and 3, all inside it.
            EXPECT_EQ(image.pixelColor(image.width() / 2, int(ratio / 2)).alpha(), 0)
                << "one unit in 12 all round";
        }
    }
}

TEST(ColorDot, KeepsItsColourInAHighlightedMenuRow) {
    QMenu menu;
    QPalette palette = menu.palette();
    palette.setColor(QPalette::Highlight, QColor(0x20, 0x20, 0x80));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    menu.setPalette(palette);
    QAction* work = menu.addAction(ColorDot::image(QStringLiteral("#43A047")), QStringLiteral("Work"));
    menu.addAction(QStringLiteral("Home"));
    menu.show();
    menu.setActiveAction(work);
    // RGB32 makes each pixel opaque, so it can equal a qRgb value, whose alpha is 255.
    const QImage shot = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect row = menu.actionGeometry(work);
    int dotPixels = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            dotPixels += shot.pixel(x, y) == qRgb(0x43, 0xA0, 0x47) ? 1 : 0;
        }
    }
    // Only exact matches count, so edge pixels blended with the highlight add nothing.
    EXPECT_GT(dotPixels, 20) << "the dot is drawn in its own green on the highlight";
}

}  // namespace

}  // namespace color_dot_test
