/*
 * Lays out, paints and hit-tests a centred row of stock chips. setQuotes() stores the quotes, and
 * fitToWidth() then decides from the widget's width how many are shown; painting, chip rectangles
 * and clicks all work from that count. Chip widths are not stored but measured from freshly built
 * runs, so a change of text or scale needs a new fit. A click counts when press and release hit
 * the same chip.
 */
#include "views/toolbar/stocks_widget.h"

#include "foundation/text_chooser.h"
#include "logic/stock_presets.h"
#include "logic/toolbar_widgets.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStocksChipSpacing = 10;
constexpr double kNameSpacing = 3;

}  // namespace

StocksWidget::StocksWidget(std::function<void(const QString&)> onChoose, QWidget* parent)
    : QWidget(parent), m_onChoose(std::move(onChoose)) {
    setObjectName(QStringLiteral("stocksWidget"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void StocksWidget::setQuotes(const QList<StockQuote>& quotes, double fontScale) {
    const QList<StockQuote> shown = toolbarStockQuotes(quotes);
    // Repeated calls with the same quotes and scale cost no new layout or repaint.
    if (shown == m_quotes && fontScale == m_fontScale) {
        return;
    }
    m_quotes = shown;
    m_fontScale = fontScale;
    updateGeometry();
    // The widget may keep its size after updateGeometry(), and then no resize event would refresh
    // the count.
    fitToWidth();
    update();
}

// Builds the name followed by the value. Colours and texts are looked up on each call, so the same
// function serves both measuring and painting.
QList<ChipRun> StocksWidget::chipRuns(const StockQuote& quote) const {
    const double s = m_fontScale;
    const std::optional<StockChipValue> value = stockChipValue(quote);
    QList<ChipRun> runs{{stockDisplayName(quote),
                         {},
                         AppFont::pixelFont(11 * s, QFont::Medium),
                         namedColor(NamedColor::label, this),
                         0}};
    // Without a value the chip is just the name.
    if (!value) {
        return runs;
    }
    const QFont number = AppFont::pixelFont(12 * s, QFont::DemiBold);
    switch (value->trend) {
        case StockChipValue::Trend::none:
            runs.append({value->text, {}, number, mutedTextColor(this), kNameSpacing});
            break;
        case StockChipValue::Trend::up:
        case StockChipValue::Trend::down: {
            const bool up = value->trend == StockChipValue::Trend::up;
            const QColor color = namedColor(up ? NamedColor::systemGreen : NamedColor::systemRed, this);
            // The triangle takes the usual gap after the name, and the number follows it 1 pixel
            // later so the two read as one.
            runs.append(
                {{},
                 up ? QStringLiteral("arrowtriangle.up.fill") : QStringLiteral("arrowtriangle.down.fill"),
                 AppFont::pixelFont(7 * s),
                 color,
                 kNameSpacing});
            runs.append({value->text, {}, number, color, 1});
            break;
        }
    }
    return runs;
}

QList<double> StocksWidget::chipWidths() const {
    QList<double> widths;
    for (const StockQuote& quote : m_quotes) {
        widths.append(runsWidth(chipRuns(quote)));
    }
    return widths;
}

// Adds the padding at both ends, the gaps between chips and the first `count` widths; `count` must
// not exceed the number of quotes. Two chips of 60 and 50 need 16 + 10 + 110 = 136.
double StocksWidget::rowWidth(int count) const {
    if (count <= 0) {
        return 0;
    }
    const QList<double> widths = chipWidths();
    double width = 2 * kChipPaddingX + kStocksChipSpacing * (count - 1);
    for (int i = 0; i < count; ++i) {
        width += widths[i];
    }
    return width;
}

QSize StocksWidget::sizeHint() const {
    if (m_quotes.isEmpty()) {
        return {0, 0};
    }
    return {int(std::ceil(rowWidth(int(m_quotes.size())))), minimumSizeHint().height()};
}

// The height covers the tallest of all the quotes, not just the shown ones, so it stays the same
// when chips drop out at a narrow width.
QSize StocksWidget::minimumSizeHint() const {
    double height = 0;
    for (const StockQuote& quote : m_quotes) {
        height = std::max(height, runsHeight(chipRuns(quote)));
    }
    return {0, m_quotes.isEmpty() ? 0 : int(std::ceil(height + 2 * kChipPaddingY))};
}

// Translated texts can have other widths, so the row is measured and fitted again, not just
// repainted.
void StocksWidget::retranslate() {
    updateGeometry();
    fitToWidth();
    update();
}

void StocksWidget::fitToWidth() {
    // Uses the same spacing and padding as rowWidth(), which must agree for the fitted row to lie
    // inside the widget.
    const int shown = stockChipsThatFit(chipWidths(), kStocksChipSpacing, kChipPaddingX, width());
    if (shown != m_shown) {
        m_shown = shown;
        update();
    }
    setToolTip(m_shown > 0 ? L(QStringLiteral("株価（前日比）。クリックでチャートを表示"),
                               QStringLiteral("Stocks (change from yesterday). Click for a chart."))
                           : QString());
}

void StocksWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWidth();
}

// An index that is not shown gives an empty rectangle. With chips of 60 and 50 in a widget 200
// wide, the first starts at (200 - 136) / 2 + 8 = 40 and the second at 40 + 60 + 10 = 110.
QRectF StocksWidget::chipRect(int index) const {
    if (index < 0 || index >= m_shown) {
        return {};
    }
    const QList<double> widths = chipWidths();
    // The row is centred in the width it was given.
    double x = (width() - rowWidth(m_shown)) / 2 + kChipPaddingX;
    for (int i = 0; i < index; ++i) {
        x += widths[i] + kStocksChipSpacing;
    }
    return {x, 0, widths[index], double(height())};
}

int StocksWidget::chipAt(const QPointF& point) const {
    for (int i = 0; i < m_shown; ++i) {
        // The whole chip takes clicks, half the spacing on either side included.
        if (chipRect(i).adjusted(-kStocksChipSpacing / 2, 0, kStocksChipSpacing / 2, 0).contains(point)) {
            return i;
        }
    }
    return -1;
}

void StocksWidget::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton ? chipAt(event->position()) : -1;
    // A press beside the chips or with another button is left unaccepted and passes on to the
    // parent widget.
    event->setAccepted(m_pressed >= 0);
}

void StocksWidget::mouseReleaseEvent(QMouseEvent* event) {
    // The pressed chip is cleared whatever the release does. Requiring the same chip again lets
    // the user cancel by dragging away, and keeps the index within the chips shown now.
    const int pressed = std::exchange(m_pressed, -1);
    if (event->button() == Qt::LeftButton && pressed >= 0 && chipAt(event->position()) == pressed) {
        m_onChoose(m_quotes[pressed].symbol);
    }
}

void StocksWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The runs read their colours while painting, so a repaint is enough for a new palette.
        update();
    }
}

void StocksWidget::paintEvent(QPaintEvent*) {
    if (m_shown == 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double row = rowWidth(m_shown);
    // The frame is centred with the same row width that chipRect() uses, so it encloses the chips.
    paintChipFrame(painter, QRectF((width() - row) / 2, 0, row, height()), this);
    for (int i = 0; i < m_shown; ++i) {
        drawRuns(painter, chipRuns(m_quotes[i]), chipRect(i).left(), height() / 2.0);
    }
}
