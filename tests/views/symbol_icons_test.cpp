/*
 * Checks the symbol lookup, the icons and the pixmaps against a hand-kept list of names, so a name
 * without a drawing fails here. The checks render the symbols offscreen and count their solid
 * pixels, because an icon object can exist and still paint nothing. Colour is tested along two
 * paths: pixmaps take the colour they are given, while icons take theirs from the application
 * palette. One test replaces that shared palette and puts it back before it ends. The last test
 * writes a picture for people to look at and checks only that it was saved.
 */
#include "views/style/symbol_icons.h"
#include "logic/weather_symbols.h"
#include "views/style/app_palette.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace symbol_icons_test {

namespace {

// Every symbol name the views are described with.
// clang-format off
const char* const kSymbolNames[] = {
    "airplane", "arrow.clockwise", "arrow.counterclockwise", "arrow.down", "arrow.down.circle",
    "arrow.down.doc", "arrow.left", "arrow.left.and.right", "arrow.right", "arrow.right.to.line",
    "arrow.triangle.2.circlepath", "arrow.up", "arrowtriangle.down.fill", "arrowtriangle.up.fill", "at",
    "bell", "bell.fill", "briefcase", "calendar", "calendar.badge.clock", "calendar.badge.exclamationmark",
    "calendar.badge.plus", "calendar.circle", "calendar.day.timeline.left", "car.fill", "cart",
    "chart.line.downtrend.xyaxis", "chart.line.uptrend.xyaxis", "checklist", "checkmark", "checkmark.circle",
    "checkmark.circle.fill", "checkmark.seal.fill", "checkmark.square", "chevron.down", "chevron.left",
    "chevron.left.circle", "chevron.right", "chevron.right.circle", "chevron.up.chevron.down", "circle",
    "circle.lefthalf.filled", "clock", "cloud.bolt.rain.fill", "cloud.drizzle.fill", "cloud.fill",
    "cloud.fog.fill", "cloud.heavyrain.fill", "cloud.rain.fill", "cloud.sleet.fill", "cloud.snow.fill",
    "cloud.sun", "cloud.sun.fill", "desktopcomputer", "doc.on.clipboard", "doc.on.doc",
    "doc.text.magnifyingglass", "ellipsis.circle", "exclamationmark.circle.fill",
    "exclamationmark.triangle.fill", "eye", "eye.slash", "figure.run", "figure.walk", "film", "folder",
    "gearshape", "globe", "graduationcap", "heart", "heart.fill", "house", "humidity.fill", "icloud",
    "info.circle", "largecircle.fill.circle", "leaf", "link", "link.badge.plus", "list.bullet",
    "magnifyingglass", "map", "mappin.and.ellipse", "mappin.slash", "mic", "mic.fill", "minus.circle",
    "minus.circle.fill", "minus.magnifyingglass", "newspaper", "paintpalette", "pencil", "person", "person.2",
    "person.2.fill", "person.badge.clock", "person.badge.plus", "person.crop.circle",
    "person.crop.circle.fill", "photo", "photo.badge.plus", "photo.fill", "play.circle.fill", "plus",
    "plus.circle", "plus.circle.fill", "plus.magnifyingglass", "plus.square.on.square", "power",
    "questionmark.circle", "questionmark.circle.fill", "repeat", "return", "safari", "seal", "shuffle",
    "sparkles", "square", "square.and.arrow.down", "square.and.pencil", "square.fill", "square.grid.1x2",
    "square.grid.3x3", "square.on.square", "square.stack.3d.up", "star", "sun.horizon.fill", "sun.max",
    "sun.max.fill", "text.alignleft", "text.viewfinder", "textformat", "textformat.size",
    "textformat.size.larger", "textformat.size.smaller", "tram.fill", "trash", "video", "video.fill", "wind",
    "xmark", "xmark.circle", "xmark.circle.fill", "xmark.seal",
};
// clang-format on

int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only pixels more than half opaque count, so the faint fringe of antialiasing cannot
            // make an empty drawing look filled.
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return count;
}

TEST(SymbolIcons, EveryNameTheViewsUseHasADrawing) {
    for (const char* name : kSymbolNames) {
        const QString symbol = QString::fromLatin1(name);
        EXPECT_TRUE(isKnownSymbol(symbol)) << name;
        const QIcon icon = symbolIcon(symbol);
        // A null icon ends the test at this name, since ASSERT returns from the function, while a
        // failed EXPECT lets the loop go on to the other names.
        ASSERT_FALSE(icon.isNull()) << name;
        const QImage image = icon.pixmap(24, 24).toImage();
        EXPECT_GT(opaquePixels(image), 10) << name;
    }
}

// Every symbol the weather and the tray's quote can ask for, whatever code the service sends.
TEST(SymbolIcons, EveryWeatherCodeAndTheQuoteArrowsHaveAnIcon) {
    QSet<QString> names = {QStringLiteral("arrowtriangle.up.fill"),
                           QStringLiteral("arrowtriangle.down.fill")};
    // Codes that share a symbol collapse in the set, so each name is rendered once however many of
    // the 102 codes lead to it.
    for (int code = -1; code <= 100; ++code) {
        names.insert(weatherSymbolName(code));
    }
    for (const QString& name : names) {
        EXPECT_TRUE(isKnownSymbol(name)) << name.toStdString();
        const QIcon icon = symbolIcon(name);
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        EXPECT_GT(opaquePixels(icon.pixmap(22, 22).toImage()), 10) << name.toStdString();
    }
}

TEST(SymbolIcons, UnknownNamesGiveNothing) {
    // The third name is shaped like a relative path: symbols are found by name, and path parts in
    // it must not lead to a file.
    for (const char* name : {"no.such.symbol", "", "../icons/calendar"}) {
        EXPECT_FALSE(isKnownSymbol(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(symbolIcon(QString::fromLatin1(name)).isNull()) << name;
        EXPECT_TRUE(symbolPixmap(QString::fromLatin1(name), 16, Qt::red).isNull()) << name;
    }
}

TEST(SymbolIcons, APixmapIsDrawnInTheGivenColourOnly) {
    for (const char* name : {"bell.fill", "checkmark.seal.fill", "cloud.sun.fill"}) {
        const QImage image = symbolPixmap(QString::fromLatin1(name), 32, QColor(255, 45, 85)).toImage();
        ASSERT_EQ(image.size(), QSize(32, 32)) << name;
        int coloured = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only nearly solid pixels are compared, because undoing the premultiplication
                // gets coarser as alpha falls. At alpha 201 a green of 45 is stored as 35 and
                // reads back as 44, well inside the tolerance of 3.
                if (pixel.alpha() > 200) {
                    ++coloured;
                    // Edge pixels lose a little to premultiplied rounding.
                    EXPECT_NEAR(pixel.red(), 255, 3) << name << " at " << x << "," << y;
                    EXPECT_NEAR(pixel.green(), 45, 3) << name << " at " << x << "," << y;
                    EXPECT_NEAR(pixel.blue(), 85, 3) << name << " at " << x << "," << y;
                }
            }
        }
        // Without this floor a blank pixmap would pass, as the colour checks above would never
        // run.
        EXPECT_GT(coloured, 30) << name;
    }
}

TEST(SymbolIcons, IconsPaintInThePalettesTextColour) {
    const QPalette saved = QApplication::palette();
    const auto inkOf = [](const QIcon& icon) {
        const QImage image = icon.pixmap(32, 32).toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 255) {
                    return QColor::fromRgb(image.pixel(x, y));
                }
            }
        }
        return QColor();
    };
    // The icon is made once, before either palette is set, so both checks together show that its
    // colour is chosen when it is rendered and not when it is created.
    const QIcon trash = symbolIcon(QStringLiteral("trash"));
    QApplication::setPalette(appPalette(ColorScheme::dark));
    EXPECT_EQ(inkOf(trash).rgb(), appPalette(ColorScheme::dark).color(QPalette::WindowText).rgb());
    QApplication::setPalette(appPalette(ColorScheme::light));
    EXPECT_EQ(inkOf(trash).rgb(), appPalette(ColorScheme::light).color(QPalette::WindowText).rgb());
    // The palette belongs to the whole application and would leak into later tests. The checks
    // above are EXPECTs, so a failure still reaches this line.
    QApplication::setPalette(saved);
}

// A contact sheet to look at the drawings as a user would: symbol-sheet.png next to the test binary.
TEST(SymbolIcons, ContactSheet) {
    const int columns = 12;
    const int cell = 40;
    const int count = int(std::size(kSymbolNames));
    // The row count is rounded up so that a part-filled last row gets its space: 13 names would
    // need (13 + 11) / 12 = 2 rows.
    QImage sheet(columns * cell, ((count + columns - 1) / columns) * cell, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < count; ++i) {
        // The 8 pixels centre a 24-pixel symbol in its 40-pixel cell. Index 13 lands in column 1,
        // row 1, at (48, 48).
        const QPoint origin((i % columns) * cell + 8, (i / columns) * cell + 8);
        painter.drawPixmap(origin,
                           symbolPixmap(QString::fromLatin1(kSymbolNames[i]), 24, QColor(30, 30, 30)));
    }
    painter.end();
    EXPECT_TRUE(sheet.save(QCoreApplication::applicationDirPath() + QStringLiteral("/symbol-sheet.png")));
}

}  // namespace

}  // namespace symbol_icons_test
