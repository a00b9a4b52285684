// Every symbol the weather and the tray's quote can ask for has a drawing.
#include "logic/weather_symbols.h"
#include "views/style/symbol_icons.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Counts the pixels more than half opaque, so faint antialiased edges don't pass for a drawing.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return count;
}

TEST(WeatherSymbolIcons, EveryWeatherCodeAndTheQuoteArrowsHaveAnIcon) {
    QSet<QString> names = {QStringLiteral("arrowtriangle.up.fill"),
                           QStringLiteral("arrowtriangle.down.fill")};
    // The set keeps one entry per name, so codes that share a symbol are tested once.
    for (int code = -1; code <= 100; ++code) {
        names.insert(weatherSymbolName(code));
    }
    for (const QString& name : names) {
        EXPECT_TRUE(isKnownSymbol(name)) << name.toStdString();
        const QIcon icon = symbolIcon(name);
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        // An icon can be non-null and still paint nothing, hence the count on the rendered 22 by
        // 22 picture.
        EXPECT_GT(opaquePixels(icon.pixmap(22, 22).toImage()), 10) << name.toStdString();
    }
}

}  // namespace
