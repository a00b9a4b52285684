// The segmented picker's colours come from the palette it sits in, also after the look turns from light
// to dark: the unselected segments in the button colour, the selected one in the accent.
#include "views/segmented_picker.h"

#include "views/style/app_palette.h"

#include <QApplication>
#include <QScopeGuard>
#include <QToolButton>

#include <gtest/gtest.h>

namespace segmented_picker_test {

namespace {

// A point inside the segment's frame, clear of its border and its text.
QColor fillOf(SegmentedPicker& picker, qsizetype index) {
    const QToolButton* button = picker.button(index);
    const QImage shot = picker.grab().toImage();
    return shot.pixelColor(button->geometry().topLeft() + QPoint(3, 3));
}

TEST(SegmentedPicker, TheSegmentsTakeTheColoursOfTheLookTheyAreShownIn) {
    const QPalette saved = QApplication::palette();
    const auto restore = qScopeGuard([&saved] { QApplication::setPalette(saved); });
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QPalette palette = appPalette(scheme);
        // Made in the other look, then the application turns.
        QApplication::setPalette(
            appPalette(scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark));
        SegmentedPicker picker({{QStringLiteral("Day"), QStringLiteral("day")},
                                {QStringLiteral("Week"), QStringLiteral("week")}});
        picker.setSelectedTag(QStringLiteral("day"));
        picker.show();
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();
        EXPECT_EQ(fillOf(picker, 1), palette.color(QPalette::Button)) << int(scheme);
        EXPECT_EQ(fillOf(picker, 0), palette.color(QPalette::Highlight)) << int(scheme);
        EXPECT_EQ(picker.button(1)->palette().color(QPalette::ButtonText).rgb(),
                  palette.color(QPalette::ButtonText).rgb())
            << int(scheme);
    }
}

}  // namespace

}  // namespace segmented_picker_test
