/*
 * Stacks the day header over the scrolling hour canvas and feeds both from one set of values.
 * apply reads the clock once, turns the days into header columns and canvas columns through static
 * functions that use no widget state, and hands each part its share of style and callbacks. An
 * event filter on the vertical scroll bar keeps the header as wide as the visible canvas, so the
 * columns of both parts stay in line.
 */
#include "views/time_grid/time_grid_pane.h"
#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "logic/rounding.h"
#include "logic/time_grid_geometry.h"
#include "views/style/plain_widgets.h"
#include "views/style/weekend_color.h"
#include "views/time_grid/time_grid_scroll_view.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QScrollBar>

#include <cmath>

namespace {

NamedColor weekdayColor(const QDate& date) {
    return weekendColor(date.dayOfWeek()).value_or(NamedColor::secondaryLabel);
}

}  // namespace

// Header, divider and scroll view are created without a parent; adding them to the layouts of this
// widget makes it their owner. The scroll view starts without columns and remembers the hour until
// it can scroll there. Its stretch of 1 gives it the height the header leaves.
TimeGridPane::TimeGridPane(int scrollToHour, QWidget* parent)
    : QWidget(parent),
      m_header(new TimeGridHeaderView),
      m_scroll(new TimeGridScrollView({}, scrollToHour)),
      m_headerRow(new QHBoxLayout) {
    QFrame* divider = midToneLine(nullptr);

    m_headerRow->setContentsMargins(0, 0, 0, 0);
    m_headerRow->setSpacing(0);
    m_headerRow->addWidget(m_header);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(m_headerRow);
    layout->addWidget(divider);
    layout->addWidget(m_scroll, 1);

    // While the scroll bar takes room beside the canvas, the header leaves the same room free.
    m_scroll->verticalScrollBar()->installEventFilter(this);
}

TimeGridCanvasView* TimeGridPane::canvas() const {
    return m_scroll->canvas();
}

bool TimeGridPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Resize ||
         event->type() == QEvent::LayoutDirectionChange)) {
        alignHeaderWithCanvas();
    }
    // The base filter returns false, so the scroll bar still handles the event itself.
    return QWidget::eventFilter(watched, event);
}

void TimeGridPane::alignHeaderWithCanvas() {
    // The scroll bar stands at the trailing edge: the right one, or the left one right to left. A
    // layout's margins are not mirrored, so the free room is put on that side here.
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // isVisibleTo asks whether the bar would show once the scroll view does, so the inset is right
    // even before the window is on screen. A bar 14 wide gives a margin of 14, a hidden one 0.
    const int inset = bar->isVisibleTo(m_scroll) ? bar->width() : 0;
    if (m_scroll->isRightToLeft()) {
        m_headerRow->setContentsMargins(inset, 0, 0, 0);
    } else {
        m_headerRow->setContentsMargins(0, 0, inset, 0);
    }
}

std::optional<TimeGridHeaderView::Weather> TimeGridPane::headerWeather(const DayForecast& forecast) {
    const std::optional<int> tempMax = roundedToInt(forecast.tempMax);
    const std::optional<int> tempMin = roundedToInt(forecast.tempMin);
    const std::optional<int> humidity = roundedToInt(forecast.humidity);
    const std::optional<int> wind = roundedToInt(forecast.windMax);
    // One unusable value drops the whole forecast: a day with good temperatures but a humidity
    // that is not a number shows no weather at all.
    if (!tempMax || !tempMin || !humidity || !wind) {
        return std::nullopt;
    }
    return TimeGridHeaderView::Weather{forecast.symbolName, *tempMax, *tempMin, *humidity, *wind};
}

QList<TimeGridHeaderView::Column> TimeGridPane::headerColumns(const Values& values, const QDateTime& now) {
    const QTimeZone zone = appTimeZone();
    // Instants are turned into dates in the application's zone before they are compared. At 23:30
    // UTC a zone nine hours ahead is already at 08:30 on the next day, and that day is the one
    // marked as today.
    const QDate today = now.toTimeZone(zone).date();
    std::optional<QDate> selected;
    if (values.selectedDate) {
        selected = values.selectedDate->toTimeZone(zone).date();
    }
    const DateFormatter& weekdayFormatter = cachedDateFormatter(QStringLiteral("E"));
    QList<TimeGridHeaderView::Column> columns;
    columns.reserve(values.days.size());
    for (const TimeGridDay& day : values.days) {
        const QDate date = day.day.toTimeZone(zone).date();
        TimeGridHeaderView::Column column;
        column.day = day.day;
        column.weekday = weekdayFormatter.format(day.day);
        column.weekdayColor = weekdayColor(date);
        column.dayNumber = QString::number(date.day());
        column.isToday = date == today;
        // An empty optional equals no date, so without a selection no column is marked.
        column.isSelected = selected == date;
        // Calling an empty std::function throws, so the source is tested first. The source may
        // also have nothing for a single day, which then simply has no weather.
        if (values.forecast) {
            if (const std::optional<DayForecast> forecast = values.forecast(day.day)) {
                column.weather = headerWeather(*forecast);
            }
        }
        column.allDay = day.allDay;
        columns.append(std::move(column));
    }
    return columns;
}

// The blocks are laid out in pixels for this hour height, so the canvas must be given the same
// one; apply passes a single value to both.
QList<TimeGridCanvasView::DayColumn> TimeGridPane::canvasColumns(const QList<TimeGridDay>& days,
                                                                 double hourHeight, const QDateTime& now) {
    const QTimeZone zone = appTimeZone();
    const QDate today = now.toTimeZone(zone).date();
    QList<TimeGridCanvasView::DayColumn> columns;
    columns.reserve(days.size());
    for (const TimeGridDay& day : days) {
        const TimeGridGeometry::DayBounds bounds = TimeGridGeometry::DayBounds::of(day.day, zone);
        columns.append(
            TimeGridCanvasView::DayColumn{day.day, day.day.toTimeZone(zone).date() == today,
                                          TimeGridGeometry::dayBlocks(day.timed, bounds, hourHeight)});
    }
    return columns;
}

void TimeGridPane::apply(const Values& values) {
    // Read once for both parts, so header and canvas agree on today even when midnight passes
    // during the call.
    const QDateTime now = Clock::shared().now();
    const double fontScale = values.style.fontScale;
    const double hourHeight = TimeGridGeometry::effectiveHourHeight(values.hourHeightSetting, fontScale);
    // With a single day there is nothing to select between or drag to, so the selection bar and
    // dragging across days are switched off.
    const bool severalDays = values.days.size() >= 2;
    const std::optional<QColor> background = values.style.theme.background;

    TimeGridHeaderView::Values header;
    header.columns = headerColumns(values, now);
    header.fontScale = fontScale;
    header.windowBackground = background;
    header.fillStrength = values.style.eventFillStrength;
    header.itemOpacity = values.style.itemOpacity;
    header.showsSelection = severalDays;
    // Filled by position, so the order has to follow the members of the header's Callbacks.
    header.callbacks = {values.callbacks.openEvent, values.callbacks.contextMenu, values.callbacks.hover,
                        values.openDay};
    // The height is taken from the columns before the header values are moved away on the next
    // line.
    m_header->setFixedHeight(int(std::ceil(TimeGridHeaderView::heightFor(header.columns, fontScale))));
    m_header->setValues(std::move(header));

    TimeGridCanvasView::Values canvas;
    canvas.columns = canvasColumns(values.days, hourHeight, now);
    canvas.hourHeight = hourHeight;
    canvas.fontScale = fontScale;
    canvas.windowBackground = background;
    canvas.fillStrength = values.style.eventFillStrength;
    canvas.itemOpacity = values.style.itemOpacity;
    canvas.allowsDayDrag = severalDays;
    canvas.callbacks = values.callbacks;
    m_scroll->apply(std::move(canvas));
    // The new canvas height can make the scroll bar appear or vanish, so the header's margin is
    // set again last.
    alignHeaderWithCanvas();
}
