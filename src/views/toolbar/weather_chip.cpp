/*
 * Draws a compact weather readout as rows of small text and symbol runs. setWeather turns a record
 * into texts, lines() turns the texts into runs for the current scale and palette, and contentSize
 * measures those runs. Sizing and painting both go through lines() and contentSize, so the size
 * asked for fits what is drawn. While there are no texts, the size hint is 0 by 0 and nothing is
 * painted.
 */
#include "views/toolbar/weather_chip.h"

#include "foundation/text_chooser.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Used twice: between the symbol and the temperature, and between the temperature and the column.
// contentSize and paintEvent both add the second gap and have to agree on it.
constexpr double kPartSpacing = 8;
constexpr double kWeatherColumnSpacing = 1;

}  // namespace

WeatherChip::WeatherChip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("weatherChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool WeatherChip::setWeather(const WeatherInfo& weather, double fontScale) {
    // An unset m_record equals no record, so the first call always gets past this check. The same
    // record at the same scale later costs no layout or repaint and gives the same answer again.
    if (m_record == weather && m_fontScale == fontScale) {
        return m_texts.has_value();
    }
    m_record = weather;
    m_texts = weatherChipTexts(weather);
    m_fontScale = fontScale;
    retranslate();
    // The size policy is fixed, so the layout follows sizeHint() and must be told that it may have
    // changed.
    updateGeometry();
    update();
    return m_texts.has_value();
}

// setWeather reaches this only for a new record or scale, so a change of language alone needs a
// call from outside. Before the first record the ordinary text is used.
void WeatherChip::retranslate() {
    setToolTip(m_record && m_record->locationFallback
                   ? L(QStringLiteral("位置情報を取得できないため、東京の天気を表示しています"),
                       QStringLiteral("Location unavailable: showing the weather for Tokyo"))
                   : L(QStringLiteral("現在地の天気（現在気温・最高/最低・湿度）"),
                       QStringLiteral("Weather for your location (current, high/low, humidity)")));
}

void WeatherChip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // Colors are looked up while painting and do not affect the size, so a repaint is enough.
        update();
    }
}

WeatherChip::Lines WeatherChip::lines() const {
    Lines lines;
    if (!m_texts) {
        return lines;
    }
    const double s = m_fontScale;
    const QColor label = namedColor(NamedColor::label, this);
    const QColor muted = mutedTextColor(this);
    const QFont small = AppFont::pixelFont(11 * s, QFont::Medium);
    lines.main = {
        {{}, m_texts->symbolName, AppFont::pixelFont(18 * s), label, 0},
        {m_texts->temperature, {}, AppFont::pixelFont(17 * s, QFont::DemiBold), label, kPartSpacing},
    };
    // High and low appear only as a pair: with one of them missing the row stays empty and the
    // details have the column to themselves.
    if (m_texts->high && m_texts->low) {
        const QColor red = withAlpha(namedColor(NamedColor::systemRed, this), 0.85);
        const QColor blue = withAlpha(namedColor(NamedColor::systemBlue, this), 0.85);
        const QFont arrow = AppFont::pixelFont(8 * s, QFont::Bold);
        lines.highLow = {
            {{}, QStringLiteral("arrow.up"), arrow, red, 0},
            {*m_texts->high, {}, small, red, 1},
            {{}, QStringLiteral("arrow.down"), arrow, blue, 5},
            {*m_texts->low, {}, small, blue, 1},
        };
    }
    const QFont symbol = AppFont::pixelFont(8 * s);
    lines.details = {
        {{}, QStringLiteral("humidity.fill"), symbol, muted, 0},
        {m_texts->humidity, {}, small, muted, 2},
    };
    if (m_texts->wind) {
        lines.details.append({{}, QStringLiteral("wind"), symbol, muted, 6});
        lines.details.append({*m_texts->wind, {}, small, muted, 2});
    }
    return lines;
}

// The column is as wide as its wider row and adds its spacing only when both rows exist. Two rows
// of 14 make 14 + 1 + 14 = 29, which sets the height when the main row is only 22 high.
QSizeF WeatherChip::contentSize(const Lines& lines) const {
    const double columnWidth = std::max(runsWidth(lines.highLow), runsWidth(lines.details));
    double columnHeight = runsHeight(lines.details);
    if (!lines.highLow.isEmpty()) {
        columnHeight += kWeatherColumnSpacing + runsHeight(lines.highLow);
    }
    return {runsWidth(lines.main) + kPartSpacing + columnWidth,
            std::max(runsHeight(lines.main), columnHeight)};
}

QSize WeatherChip::sizeHint() const {
    if (!m_texts) {
        return {0, 0};
    }
    const QSizeF content = contentSize(lines());
    // Rounded up so that a fraction of a pixel is not cut off.
    return {int(std::ceil(content.width() + 2 * kChipPaddingX)),
            int(std::ceil(content.height() + 2 * kChipPaddingY))};
}

void WeatherChip::paintEvent(QPaintEvent*) {
    if (!m_texts) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintChipFrame(painter, rect(), this);
    const Lines parts = lines();
    const QSizeF content = contentSize(parts);
    const double left = (width() - content.width()) / 2;
    const double centerY = height() / 2.0;
    drawRuns(painter, parts.main, left, centerY);
    const double columnLeft = left + runsWidth(parts.main) + kPartSpacing;
    // The same sum as in contentSize; change both together, or the column is no longer centered in
    // the space measured for it.
    double columnHeight = runsHeight(parts.details);
    if (!parts.highLow.isEmpty()) {
        columnHeight += kWeatherColumnSpacing + runsHeight(parts.highLow);
    }
    double top = centerY - columnHeight / 2;
    if (!parts.highLow.isEmpty()) {
        const double lineHeight = runsHeight(parts.highLow);
        // drawRuns is given the vertical center of a row, not its top, hence the half height.
        drawRuns(painter, parts.highLow, columnLeft, top + lineHeight / 2);
        top += lineHeight + kWeatherColumnSpacing;
    }
    drawRuns(painter, parts.details, columnLeft, top + runsHeight(parts.details) / 2);
}
