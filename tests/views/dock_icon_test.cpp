#include "views/style/dock_icon.h"
#include "foundation/app_time_zone.h"
#include "platform/preferences_store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

#include <gtest/gtest.h>

#include <algorithm>

namespace dock_icon_test {

namespace {

// The artwork's own figures are y-up in a 1024 square; probes below are in image rows (y-down).
class DockIconDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_day1 = new QImage(makeDockIconImage(1, 1024));
        s_day31 = new QImage(makeDockIconImage(31, 1024));
        s_day1->save(QCoreApplication::applicationDirPath() + QStringLiteral("/dock-icon-day-1.png"));
        s_day31->save(QCoreApplication::applicationDirPath() + QStringLiteral("/dock-icon-day-31.png"));
    }
    static void TearDownTestSuite() {
        delete s_day1;
        delete s_day31;
    }

    // The bounding box of the day number: pixels close to the digits' navy in the page's white part,
    // clear of its rounded bottom corners.
    static QRect digitBounds(const QImage& image) {
        const QColor navy = QColor::fromRgbF(0.16f, 0.2f, 0.34f);
        QRect bounds;
        for (int y = 390; y < 780; ++y) {
            for (int x = 300; x < 724; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (std::abs(pixel.red() - navy.red()) < 40 && std::abs(pixel.blue() - navy.blue()) < 40 &&
                    pixel.green() < 120) {
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        return bounds;
    }

    static inline QImage* s_day1 = nullptr;
    static inline QImage* s_day31 = nullptr;
};

TEST_F(DockIconDrawing, TheTileHasRoundedCornersOnATransparentSquare) {
    EXPECT_EQ(s_day1->size(), QSize(1024, 1024));
    EXPECT_EQ(qAlpha(s_day1->pixel(10, 10)), 0);
    EXPECT_EQ(qAlpha(s_day1->pixel(100, 100)), 0);  // cut off by the corner radius
    EXPECT_EQ(qAlpha(s_day1->pixel(1000, 512)), 0);
    const QColor sky = s_day1->pixelColor(130, 512);
    EXPECT_EQ(sky.alpha(), 255);
    EXPECT_LT(sky.lightnessF(), 0.4);
    EXPECT_GT(sky.blue(), sky.green());
}

TEST_F(DockIconDrawing, PageHeaderAndRings) {
    EXPECT_EQ(s_day1->pixelColor(300, 740), QColor(Qt::white));
    const QColor header = s_day1->pixelColor(512, 330);
    EXPECT_GT(header.red(), 240);
    EXPECT_LT(header.green(), 130);
    // The header's gradient turns pinker to the right.
    EXPECT_GT(s_day1->pixelColor(780, 330).blue(), s_day1->pixelColor(244, 330).blue());
    // The rings show above the page's top edge (row 274), a little shaded by the page's shadow.
    const QColor ring = s_day1->pixelColor(410, 245);
    EXPECT_NEAR(ring.red(), 230, 6);
    EXPECT_NEAR(ring.green(), 237, 6);
    EXPECT_NEAR(ring.blue(), 255, 6);
}

TEST_F(DockIconDrawing, ThePageCastsASoftShadowDownwards) {
    // Going down from the page's bottom edge (row 786) the shadow fades, although the sky itself
    // darkens in that direction.
    double previous = 0;
    for (int row : {792, 806, 820, 836, 852}) {
        const double lightness = s_day1->pixelColor(512, row).lightnessF();
        EXPECT_GT(lightness, previous) << row;
        previous = lightness;
    }
}

TEST_F(DockIconDrawing, TheFirstStarSitsWhereTheSequencePutsIt) {
    // Centre (457.03, 900.66) y-up, radius 2.39, alpha 0.67.
    const QColor star = s_day1->pixelColor(457, 123);
    const QColor nearby = s_day1->pixelColor(457, 133);
    EXPECT_GT(star.lightness(), nearby.lightness() + 60);
    EXPECT_EQ(s_day31->pixelColor(457, 123), star);
}

TEST_F(DockIconDrawing, OneAndTwoDigitDaysAreCentredOnTheSamePoint) {
    const QRect one = digitBounds(*s_day1);
    const QRect thirtyOne = digitBounds(*s_day31);
    ASSERT_FALSE(one.isEmpty());
    ASSERT_FALSE(thirtyOne.isEmpty());
    EXPECT_GT(thirtyOne.width(), one.width() * 2);
    // The glyphs centre on (512, 432) y-up, row 592.
    for (const QRect& bounds : {one, thirtyOne}) {
        EXPECT_NEAR(bounds.center().x() + 0.5, 512, 2);
        EXPECT_NEAR(bounds.center().y() + 0.5, 592, 2);
        EXPECT_GT(bounds.height(), 180);
    }
}

TEST(DockIconImage, ScalesToTheRequestedSize) {
    const QImage small = makeDockIconImage(7, 64);
    EXPECT_EQ(small.size(), QSize(64, 64));
    EXPECT_EQ(small.pixelColor(300 / 16, 740 / 16), QColor(Qt::white));
    EXPECT_TRUE(makeDockIconImage(7, 0).isNull());
}

TEST(DockIconUpdate, DrawsOncePerDayOfTheApplicationTimeZone) {
    setAppTimeZone(QStringLiteral("Asia/Tokyo"));
    DockIcon::resetForTesting();
    QGuiApplication::setWindowIcon(QIcon());

    const QDateTime evening = QDateTime::fromString(QStringLiteral("2024-03-10T14:00:00Z"), Qt::ISODate);
    EXPECT_TRUE(DockIcon::update(evening));  // 23:00 on the 10th in Tokyo
    EXPECT_EQ(DockIcon::drawnDay(), 10);
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
    // The sizes a desktop asks for, none larger.
    const QList<QSize> sizes = QGuiApplication::windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(256, 256)));
    EXPECT_FALSE(
        std::any_of(sizes.begin(), sizes.end(), [](const QSize& size) { return size.width() > 256; }));
    EXPECT_FALSE(DockIcon::update(evening.addSecs(50 * 60)));
    EXPECT_TRUE(DockIcon::update(evening.addSecs(90 * 60)));  // 00:30 on the 11th
    EXPECT_EQ(DockIcon::drawnDay(), 11);

    DockIcon::resetForTesting();
    PreferencesStore::shared().remove(QStringLiteral("timeZoneIdentifier"));
    resetAppTimeZoneForTesting();
}

}  // namespace

}  // namespace dock_icon_test
