/*
 * Paints the strip of day columns above the hour grid and turns mouse events on it into callbacks.
 * setValues stores one set of values; painting, sizing and hit testing work out their geometry
 * from it and the widget's current width, so no rectangles are kept between calls. The static
 * height functions let an owner size the strip from columns it has not handed over yet. Positions
 * are computed left to right and then passed through a mirror for right-to-left layouts. Painting
 * and hit testing share the same chip rectangles and chip counts, which keeps the clickable areas
 * on the drawn ones.
 */
#include "views/time_grid/time_grid_header_view.h"
#include "foundation/text_chooser.h"
#include "logic/event_block_style.h"
#include "logic/month_grid.h"
#include "views/style/app_font.h"
#include "views/style/painting.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The limit includes the row that the line for left-out events takes.
constexpr int kMaximumChipRows = 4;
// These sizes hold for a text scale of 1. Row height, circle and weather width are multiplied by
// the scale where they are used; the two band minimums are not, so they act as a floor for small
// text.
constexpr double kChipRowHeight = 18;
constexpr double kDayCircle = 26;
constexpr double kWeatherWidth = 108;
constexpr double kBandMinimum = 48;
constexpr double kBandMinimumWithWeather = 64;

// The height of a line of text in the font: what the band's rows are measured with.
double lineHeight(double size, QFont::Weight weight) {
    return QFontMetricsF(AppFont::pixelFont(size, weight)).height();
}

// The fullest day sets the row count for the whole strip. Days with 2, 0 and 7 events give 4 rows,
// and a strip without all-day events still keeps 1, which leaves room for the label in the gutter.
int chipRows(const QList<TimeGridHeaderView::Column>& columns) {
    qsizetype most = 0;
    for (const TimeGridHeaderView::Column& column : columns) {
        most = std::max(most, column.allDay.size());
    }
    return int(std::clamp<qsizetype>(most, 1, kMaximumChipRows));
}

// A single day with weather is enough to raise the band of every column, since all columns share
// one band height.
bool anyWeather(const QList<TimeGridHeaderView::Column>& columns) {
    return std::any_of(columns.cbegin(), columns.cend(),
                       [](const TimeGridHeaderView::Column& column) { return column.weather.has_value(); });
}

// Painting and both hit tests take their split into shown chips and left-out events from here. If
// one of them counted differently, clicks would land on chips that are not drawn.
MonthCellChips chipsOf(const TimeGridHeaderView::Column& column) {
    return chipsWithinRows(int(column.allDay.size()), kMaximumChipRows);
}

// The 8 pixels of padding do not scale: 4 lie above the first row, the rest below the last. Two
// rows at scale 1 give 18 * 2 + 8 = 44.
double allDayHeight(const QList<TimeGridHeaderView::Column>& columns, double fontScale) {
    return fontScale * kChipRowHeight * chipRows(columns) + 8;
}

}  // namespace

TimeGridHeaderView::TimeGridHeaderView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and neither the hover
    // callback nor the pointer shape would follow a plain mouse movement.
    setMouseTracking(true);
}

void TimeGridHeaderView::setValues(Values values) {
    m_values = std::move(values);
    // The size hint depends on the columns and the text scale, so a surrounding layout has to be
    // told that it may have changed; the repaint alone would not do that.
    updateGeometry();
    update();
}

double TimeGridHeaderView::dayBandHeight(bool hasWeather, double fontScale) {
    const double s = fontScale;
    const double datePart = kDayCircle * s + lineHeight(11 * s, QFont::Normal) + 1;
    if (!hasWeather) {
        return std::max(kBandMinimum, datePart + 8);
    }
    // Mirrors the two-row block of drawWeather: the taller of temperature text and icon, a gap of
    // 2, then the detail line. Changing fonts or gaps there means changing them here as well.
    const double weatherPart =
        std::max(lineHeight(14 * s, QFont::Medium), 20 * s) + 2 + lineHeight(12 * s, QFont::Normal);
    return std::max(kBandMinimumWithWeather, std::max(datePart, weatherPart) + 8);
}

double TimeGridHeaderView::heightFor(const QList<Column>& columns, double fontScale) {
    // The final 1 is the separator line, which paintEvent draws at the band's lower edge and which
    // pushes the all-day area down by a pixel.
    return dayBandHeight(anyWeather(columns), fontScale) + allDayHeight(columns, fontScale) + 1;
}

double TimeGridHeaderView::currentBandHeight() const {
    return dayBandHeight(anyWeather(m_values.columns), m_values.fontScale);
}

double TimeGridHeaderView::allDayAreaHeight() const {
    return allDayHeight(m_values.columns, m_values.fontScale);
}

// Worked out afresh on each call from the current width and layout direction, so a resize or a
// change of direction needs no cached state to be refreshed.
TimeGridGeometry::Columns TimeGridHeaderView::columnGeometry() const {
    return TimeGridGeometry::columns(width(), m_values.gutterWidth, int(m_values.columns.size()),
                                     isRightToLeft());
}

QRectF TimeGridHeaderView::chipRect(int column, int row) const {
    const TimeGridGeometry::Columns columns = columnGeometry();
    const double s = m_values.fontScale;
    // The 1 skips the separator line and the 4 is the padding above the first row. Each chip is 2
    // pixels lower than its row, which leaves the gap between chips. In a column 100 wide the chip
    // is 96 wide and starts 1 pixel from the leading edge; the width never falls below 10. The
    // result is already mirrored.
    return columns.mirror().rect(QRectF(columns.leadingOffset(column) + 1,
                                        currentBandHeight() + 1 + 4 + row * kChipRowHeight * s,
                                        std::max(10.0, columns.width - 4), kChipRowHeight * s - 2));
}

// Hands out a copy of the event, so a callback can still use it after the values have been
// replaced. The gaps between chips hit nothing.
std::optional<CalendarEvent> TimeGridHeaderView::eventAt(const QPointF& point) const {
    if (point.y() <= currentBandHeight()) {
        return std::nullopt;
    }
    for (int i = 0; i < m_values.columns.size(); ++i) {
        const QList<CalendarEvent>& events = m_values.columns[i].allDay;
        for (int k = 0; k < chipsOf(m_values.columns[i]).shown; ++k) {
            if (chipRect(i, k).contains(point)) {
                return events[k];
            }
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> TimeGridHeaderView::moreLineDayAt(const QPointF& point) const {
    if (point.y() <= currentBandHeight()) {
        return std::nullopt;
    }
    for (int i = 0; i < m_values.columns.size(); ++i) {
        const MonthCellChips chips = chipsOf(m_values.columns[i]);
        // The line sits in the row straight after the shown chips, so its row index equals their
        // count. With three chips shown in rows 0 to 2 it is row 3.
        if (chips.more > 0 && chipRect(i, chips.shown).contains(point)) {
            return m_values.columns[i].day;
        }
    }
    return std::nullopt;
}

QSize TimeGridHeaderView::sizeHint() const {
    // Rounded up, so that a fractional height does not cut off the last pixel row. The width of
    // 400 is only a hint; the columns divide whatever width the widget really gets.
    return QSize(400, int(std::ceil(heightFor(m_values.columns, m_values.fontScale))));
}

QColor TimeGridHeaderView::accentColor() const {
    return m_values.accentColor.value_or(palette().color(QPalette::Highlight));
}

void TimeGridHeaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double band = currentBandHeight();
    const double area = allDayAreaHeight();
    const QColor label = namedColor(NamedColor::label, this);
    const QColor separator = namedColor(NamedColor::separator, this);
    const QColor accent = accentColor();
    const TimeGridGeometry::Columns columns = columnGeometry();
    const LayoutMirror mirror = columns.mirror();

    // Later fills lie over earlier ones: first the faint tints of band and all-day area, then
    // today's translucent tint over the full height, then separators, text and chips. Moving a
    // tint further down would veil what is already drawn.
    painter.fillRect(QRectF(0, 0, width(), band), withAlpha(label, 0.07));
    painter.fillRect(QRectF(0, band + 1, width(), area), withAlpha(label, 0.03));
    for (int i = 0; i < m_values.columns.size(); ++i) {
        const Column& column = m_values.columns[i];
        const double x = columns.left(i);
        if (column.isToday) {
            painter.fillRect(QRectF(x, 0, columns.width, height()), withAlpha(accent, 0.1));
        }
        painter.fillRect(QRectF(columns.separatorLeft(i), 0, 1, height()), separator);
        drawDayHeader(painter, column, columns.leadingOffset(i), columns.width, band, mirror);
        const MonthCellChips chips = chipsOf(column);
        for (int k = 0; k < chips.shown; ++k) {
            drawAllDayChip(painter, chipRect(i, k), column.allDay[k]);
        }
        if (chips.more > 0) {
            drawMoreLine(painter, chipRect(i, chips.shown), chips.more);
        }
        // The bar covers the band's last 2 pixels, directly above the separator line, and is drawn
        // after the day header so that it stays on top.
        if (m_values.showsSelection && column.isSelected) {
            painter.fillRect(QRectF(x, band - 2, columns.width, 2), accent);
        }
    }
    painter.fillRect(QRectF(0, band, width(), 1), separator);

    const QFont labelFont = AppFont::pixelFont(10 * m_values.fontScale);
    const QString allDay = L(QStringLiteral("終日"), QStringLiteral("All day"));
    const double allDayWidth = QFontMetricsF(labelFont).horizontalAdvance(allDay);
    painter.setPen(namedColor(NamedColor::secondaryLabel, this));
    // The label ends 6 pixels before the gutter does: with a gutter of 60 and a text 36 wide it
    // starts at 18. The mirror gets the text width too, because in a right-to-left layout the
    // text's other edge becomes its left one.
    drawTextAt(painter,
               mirror.topLeft(QPointF(m_values.gutterWidth - 6 - allDayWidth, band + 5), allDayWidth), allDay,
               labelFont);
}

void TimeGridHeaderView::drawDayHeader(QPainter& painter, const Column& column, double x, double width,
                                       double band, const LayoutMirror& mirror) const {
    const double s = m_values.fontScale;
    const QFont weekdayFont = AppFont::pixelFont(11 * s);
    const QFont numberFont = AppFont::pixelFont(16 * s, column.isToday ? QFont::Bold : QFont::Normal);
    const QFontMetricsF weekdayMetrics(weekdayFont);
    const QFontMetricsF numberMetrics(numberFont);
    const double weekdayWidth = weekdayMetrics.horizontalAdvance(column.weekday);
    const double weekdayHeight = weekdayMetrics.height();
    const double circle = kDayCircle * s;
    // Without weather the width is 0 and the gap of 6 is dropped as well, so the date alone is
    // centred in the column.
    const double weatherWidth = column.weather ? kWeatherWidth * s : 0;
    const double dateWidth = std::max(circle, weekdayWidth);
    const double contentWidth = dateWidth + (column.weather ? weatherWidth + 6 : 0);
    // Content is centred but starts at least 4 pixels into the column. With a date 26 wide and
    // weather at scale 1 the content is 26 + 108 + 6 = 140: a column of 200 puts it 30 in, while a
    // column of 120 would give -10 and falls back to 4.
    const double left = x + std::max(4.0, (width - contentWidth) / 2);
    const double top = (band - (weekdayHeight + 1 + circle)) / 2;

    painter.setPen(namedColor(column.weekdayColor, this));
    drawTextAt(painter, mirror.topLeft(QPointF(left + (dateWidth - weekdayWidth) / 2, top), weekdayWidth),
               column.weekday, weekdayFont);

    const QRectF circleRect =
        mirror.rect(QRectF(left + (dateWidth - circle) / 2, top + weekdayHeight + 1, circle, circle));
    if (column.isToday) {
        // Antialiasing, brush and the missing outline are meant for the circle only. The white pen
        // is set after the restore, which would otherwise undo it.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accentColor());
        painter.drawEllipse(circleRect);
        painter.restore();
        painter.setPen(Qt::white);
    } else {
        painter.setPen(namedColor(NamedColor::label, this));
    }
    const double numberWidth = numberMetrics.horizontalAdvance(column.dayNumber);
    // The circle is already mirrored, so the number is centred on it directly; mirroring again
    // would move it to the wrong side.
    drawTextAt(painter,
               QPointF(circleRect.center().x() - numberWidth / 2,
                       circleRect.center().y() - numberMetrics.height() / 2),
               column.dayNumber, numberFont);

    if (column.weather) {
        drawWeather(painter, *column.weather, left + dateWidth + 6, band / 2, weatherWidth, mirror);
    }
}

void TimeGridHeaderView::drawWeather(QPainter& painter, const Weather& weather, double x, double centerY,
                                     double available, const LayoutMirror& mirror) const {
    const double s = m_values.fontScale;
    const QString temperature = QStringLiteral("%1°/%2°").arg(weather.tempMax).arg(weather.tempMin);
    // The second percent sign is not followed by a digit, so arg leaves it as it stands.
    const QString humidity = QStringLiteral("%1%").arg(weather.humidity);
    const QString wind = QStringLiteral("%1m/s").arg(weather.wind);
    const QFont temperatureFont = AppFont::pixelFont(14 * s, QFont::Medium);
    const QFont detailFont = AppFont::pixelFont(12 * s);
    const QFontMetricsF temperatureMetrics(temperatureFont);
    const QFontMetricsF detailMetrics(detailFont);
    const QColor secondary = namedColor(NamedColor::secondaryLabel, this);
    const double icon = 20 * s;
    const double smallIcon = 11 * s;
    const double temperatureWidth = temperatureMetrics.horizontalAdvance(temperature);
    const double temperatureHeight = temperatureMetrics.height();
    const double humidityWidth = detailMetrics.horizontalAdvance(humidity);
    const double windWidth = detailMetrics.horizontalAdvance(wind);
    const double detailHeight = detailMetrics.height();

    const double firstRow = icon + 4 + temperatureWidth;
    const double secondRow = smallIcon + 2 + humidityWidth + 8 + smallIcon + 2 + windWidth;
    // The detail row appears only if both rows fit the available width, which grows with the text
    // scale and does not depend on the column. At scale 1 the second row needs 34 pixels besides
    // its texts, leaving 74 of the 108 for humidity and wind together. Otherwise icon and
    // temperature stand alone, centred on their own height.
    const bool twoRows = std::max(firstRow, secondRow) <= available;
    const double blockHeight = twoRows ? temperatureHeight + 2 + detailHeight : temperatureHeight;
    const double top = centerY - blockHeight / 2;

    drawSymbol(painter, weather.symbol,
               mirror.rect(QRectF(x, top + (temperatureHeight - icon) / 2, icon, icon)),
               namedColor(NamedColor::label, this));
    painter.setPen(secondary);
    drawTextAt(painter, mirror.topLeft(QPointF(x + icon + 4, top), temperatureWidth), temperature,
               temperatureFont);
    if (!twoRows) {
        return;
    }
    const double rowTop = top + temperatureHeight + 2;
    const double iconTop = rowTop + (detailHeight - smallIcon) / 2;
    drawSymbol(painter, QStringLiteral("humidity.fill"),
               mirror.rect(QRectF(x, iconTop, smallIcon, smallIcon)), secondary);
    drawTextAt(painter, mirror.topLeft(QPointF(x + smallIcon + 2, rowTop), humidityWidth), humidity,
               detailFont);
    const double windX = x + smallIcon + 2 + humidityWidth + 8;
    drawSymbol(painter, QStringLiteral("wind"), mirror.rect(QRectF(windX, iconTop, smallIcon, smallIcon)),
               secondary);
    drawTextAt(painter, mirror.topLeft(QPointF(windX + smallIcon + 2, rowTop), windWidth), wind, detailFont);
}

void TimeGridHeaderView::drawAllDayChip(QPainter& painter, const QRectF& rect,
                                        const CalendarEvent& event) const {
    const double opacity = m_values.itemOpacity;
    const QColor eventColor = eventBaseColor(event);
    const QColor background =
        m_values.windowBackground.value_or(namedColor(NamedColor::windowBackground, this));
    const QColor fill = eventFillColor(eventColor, background, m_values.fillStrength, kAllDayChipColorShare);
    // The stripe and the title start at the chip's leading edge.
    const LayoutMirror mirror{rect.left(), rect.width(), isRightToLeft()};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, rect, 5, withAlpha(fill, opacity));
    fillRoundedRect(painter,
                    mirror.rect(QRectF(rect.left() + 1, rect.top() + 1, 3, std::max(1.0, rect.height() - 2))),
                    2, withAlpha(eventColor, opacity));
    const QFont font = AppFont::pixelFont(10 * m_values.fontScale, QFont::Medium);
    const QFontMetricsF metrics(font);
    // The title starts 6 pixels in, past the stripe that covers pixels 1 to 4, and stops 4 before
    // the end. A chip 96 wide gives it 86. The elided text is measured again below, since its own
    // width decides where it starts when mirrored.
    const QString title = metrics.elidedText(event.summary, Qt::ElideRight, std::max(8.0, rect.width() - 10));
    painter.setPen(withAlpha(namedColor(NamedColor::label, this), opacity));
    drawTextAt(painter,
               mirror.topLeft(QPointF(rect.left() + 6, rect.center().y() - metrics.height() / 2),
                              metrics.horizontalAdvance(title)),
               title, font);
    painter.restore();
}

void TimeGridHeaderView::drawMoreLine(QPainter& painter, const QRectF& rect, int more) const {
    const QFont font = AppFont::pixelFont(10 * m_values.fontScale, QFont::Medium);
    const QFontMetricsF metrics(font);
    // Uses the same insets as a chip title, so the line lines up with the titles above it.
    const QString line = metrics.elidedText(Lf(QStringLiteral("他 %d 件"), QStringLiteral("%d more"), more),
                                            Qt::ElideRight, std::max(8.0, rect.width() - 10));
    const LayoutMirror mirror{rect.left(), rect.width(), isRightToLeft()};
    painter.setPen(namedColor(NamedColor::secondaryLabel, this));
    drawTextAt(painter,
               mirror.topLeft(QPointF(rect.left() + 6, rect.center().y() - metrics.height() / 2),
                              metrics.horizontalAdvance(line)),
               line, font);
}

void TimeGridHeaderView::hover(const std::optional<CalendarEvent>& event,
                               const QPoint& globalPosition) const {
    if (m_values.callbacks.hover) {
        // The callback is copied before the call because it may lead to setValues, which would
        // destroy the stored function while it runs. The press, double-click and leave handlers go
        // on using this view afterwards, so a hover callback must not delete it.
        const auto callback = m_values.callbacks.hover;
        callback(event, globalPosition);
    }
}

void TimeGridHeaderView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A left press anywhere on the strip first reports that nothing is hovered, so a hover card
    // does not stay open over what the click opens.
    hover(std::nullopt, event->globalPosition().toPoint());
    const std::optional<QDateTime> day = moreLineDayAt(event->position());
    if (day && m_values.callbacks.openDay) {
        const auto callback = m_values.callbacks.openDay;
        callback(*day);  // may replace this view
    }
}

// Qt delivers the second press of a double click here instead of to mousePressEvent. The base
// handler, which would forward it there, is not called, so a double click on the line of left-out
// events opens the day once.
void TimeGridHeaderView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    hover(std::nullopt, event->globalPosition().toPoint());
    const std::optional<CalendarEvent> target = eventAt(event->position());
    if (target && m_values.callbacks.openEvent) {
        const auto callback = m_values.callbacks.openEvent;
        callback(*target);
    }
}

void TimeGridHeaderView::mouseMoveEvent(QMouseEvent* event) {
    setCursor(moreLineDayAt(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Reports every move, with no event when the pointer is off the chips; that is how the
    // receiver learns that a chip was left.
    hover(eventAt(event->position()), event->globalPosition().toPoint());
}

void TimeGridHeaderView::leaveEvent(QEvent* event) {
    hover(std::nullopt, QCursor::pos());
    QWidget::leaveEvent(event);
}

void TimeGridHeaderView::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted before the hit test, so a right click beside the chips does not travel on to the
    // parent's context menu either.
    event->accept();
    const std::optional<CalendarEvent> target = eventAt(event->pos());
    if (target && m_values.callbacks.contextMenu) {
        const auto callback = m_values.callbacks.contextMenu;
        callback(*target, event->globalPos());
    }
}

void TimeGridHeaderView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Chips, text and columns change sides with the direction, and all of it is computed while
    // painting, so a repaint is enough.
    if (event->type() == QEvent::LayoutDirectionChange) {
        update();
    }
}
