/*
 * Builds the month grid's cells from the application state, computes where they lie and paints
 * them. reload() copies the state into m_cells and m_style, and painting and hit testing then read
 * those copies. The geometry methods derive each rectangle from the widget's current size, the
 * text scale and the layout direction, and paintEvent and hitTest go through the same ones, so a
 * click lands on what is drawn there. Hovered, pressed and drop positions are indices into
 * m_cells, so they hold only while they match the loaded cells.
 */
#include "views/month/month_view.h"

#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "logic/weather_symbols.h"
#include "state/app_state.h"
#include "views/hover/event_hover_preview.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/prepared_lines.h"
#include "views/style/state_view_style.h"
#include "views/style/weekend_color.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace {

// The outer padding and the weekday row keep their size at every text scale; the cell header, the
// chip offset and the chip stride below are multiplied by it where they are used.
constexpr double kMonthPadding = 8;
constexpr double kHeaderHeight = 28;
constexpr double kMonthCellPadding = 4;
constexpr double kMonthCellHeaderHeight = 20;
constexpr double kChipTop = 24;          // below the cell's padding: the header and its spacing
constexpr double kMonthChipStride = 19;  // a chip and the space below it
constexpr double kMoreIndent = 3;
constexpr double kWeatherSpacing = 3;
constexpr double kSelectionOpacity = 0.12;
constexpr double kNeighbourShade = 0.04;
constexpr double kHeaderShade = 0.07;
constexpr double kDropWash = 0.1;
constexpr double kDropBorder = 2;
constexpr double kDropRadius = 4;

}  // namespace

// Fonts and colours of the cells, made once per paint.
struct MonthView::CellPainting {
    // `s` is the text scale. Colours come from the view's current palette and theme, so an
    // instance fits only the paint it was made for.
    CellPainting(const MonthView& view, double s)
        : chips(view.chipPainter()),
          number(AppFont::pixelFont(12 * s)),
          todayNumber(AppFont::pixelFont(12 * s, QFont::Bold)),
          temperature(AppFont::pixelFont(10 * s, QFont::Medium)),
          more(AppFont::pixelFont(10 * s)),
          label(namedColor(NamedColor::label, &view)),
          faint(faintTextColor(&view)),
          muted(mutedTextColor(&view)),
          blue(namedColor(NamedColor::systemBlue, &view)),
          red(namedColor(NamedColor::systemRed, &view)),
          accent(view.accentColor()),
          selection(withAlpha(accent, kSelectionOpacity)),
          shade(withAlpha(namedColor(NamedColor::secondaryLabel, &view), kNeighbourShade)) {}

    EventChip chips;
    PreparedLines number;
    PreparedLines todayNumber;
    PreparedLines temperature;
    PreparedLines more;
    QColor label;
    QColor faint;
    QColor muted;
    QColor blue;
    QColor red;
    QColor accent;
    // Derived from accent in the constructor's initializer list. Members are initialised in
    // declaration order, so accent has to stay declared above this one.
    QColor selection;
    QColor shade;
};

// Delegates to the constructor below with the shared hover card; that one takes the card as an
// argument, so a caller can supply its own.
MonthView::MonthView(AppState& state, SelectDate onSelectDate, OpenEvent onOpenEvent, CreateOn onCreateOn,
                     QWidget* parent)
    : MonthView(state, std::move(onSelectDate), std::move(onOpenEvent), std::move(onCreateOn),
                EventHoverPreview::shared(), parent) {}

MonthView::MonthView(AppState& state, SelectDate onSelectDate, OpenEvent onOpenEvent, CreateOn onCreateOn,
                     EventHoverPreview& hoverPreview, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_hoverPreview(hoverPreview),
      m_onSelectDate(std::move(onSelectDate)),
      m_onOpenEvent(std::move(onOpenEvent)),
      m_onCreateOn(std::move(onCreateOn)),
      m_reloads(*this, [this] { reload(); }) {
    setObjectName(QStringLiteral("monthView"));
    // Without tracking, Qt sends move events only while a button is held, and hoverAt would never
    // run for a bare pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    m_reloads.follow(m_state,
                     {&AppState::eventsChanged, &AppState::navigationChanged, &AppState::appearanceChanged,
                      &AppState::settingsChanged, &AppState::feedsChanged, &AppState::calendarsChanged});
    // Loads once directly, so the cells and the style are there before the first paint or hit test
    // rather than after the first change of the state.
    reload();
}

// Rebuilds every cell from the state and schedules a repaint. The chip texts, colours and marks
// are worked out here once, which leaves paintEvent with drawing only.
void MonthView::reload() {
    m_reloads.reloaded();
    m_style = viewStyleOf(m_state);
    // Kept as a member because paintHeader needs the same value: the weekday names and the order
    // of the days must come from one reading of the setting.
    m_weekStartsMonday = m_state.weekStartsMonday.value();
    const AppCalendar calendar = AppCalendar::current();
    // The anchor, today and the selection are reduced to dates in the application calendar, so the
    // comparisons below ignore the time of day.
    const QDate anchor = calendar.dateOf(m_state.anchorDate.value());
    const QDate today = calendar.dateOf(Clock::shared().now());
    const QDate selected = calendar.dateOf(m_state.selectedDate.value());
    const bool showWeather = m_state.showWeather.value();

    QList<Cell> cells;
    cells.reserve(kMonthGridDays);
    for (const QDateTime& day : monthGridDays(m_state.anchorDate.value(), m_weekStartsMonday)) {
        const QDate date = calendar.dateOf(day);
        Cell cell;
        cell.day = day;
        cell.dayNumber = date.day();
        cell.dayOfWeek = date.dayOfWeek();
        // The six weeks reach into the neighbouring months; with an anchor in March, the February
        // and April days get false here and are shaded.
        cell.inMonth = date.year() == anchor.year() && date.month() == anchor.month();
        cell.isToday = date == today;
        cell.isSelected = date == selected;
        if (showWeather) {
            if (const std::optional<DailyWeather> weather = m_state.dailyWeather(day)) {
                cell.weatherText = temperatureRangeText(weather->tempMax, weather->tempMin);
                cell.weatherSymbol = weatherSymbolName(weather->code);
            }
        }
        const QList<CalendarEvent> events = m_state.eventsOnDay(day);
        cell.chips.reserve(events.size());
        for (const CalendarEvent& event : events) {
            cell.chips.append(EventChipInfo::of(event));
        }
        cells.append(std::move(cell));
    }
    m_cells = std::move(cells);
    // Both hold a cell and chip index into the old list, which could now name another event or lie
    // past the end of a shorter one.
    m_hoveredChip.reset();
    m_pressedChip.reset();
    update();
}

// Counts the events loaded into the cells, including those that are only summed up in a cell's
// line of further events. An event listed in several cells counts once for each.
int MonthView::shownEventCount() const {
    int count = 0;
    for (const Cell& cell : m_cells) {
        count += int(cell.chips.size());
    }
    return count;
}

void MonthView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. The view was not switched then, so nothing is reported.
    if (event->spontaneous()) {
        return;
    }
    m_reloads.shown();
    m_state.finishViewSwitch(QStringLiteral("月"), shownEventCount());
}

void MonthView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    // Highlights and the hover card belong to a pointer over the visible grid; dropping them here
    // keeps them from reappearing when the view is shown again.
    m_reloads.hidden();
    m_hoveredChip.reset();
    m_dropTarget.reset();
    m_hoverPreview.hide();
}

void MonthView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        update();  // the columns change sides
    }
}

QRectF MonthView::headerRect() const {
    return QRectF(kMonthPadding, kMonthPadding, std::max(0.0, width() - 2 * kMonthPadding), kHeaderHeight);
}

QRectF MonthView::gridRect() const {
    // Clamped at zero so that a tiny widget yields an empty grid instead of a negative size. At
    // 800 by 600 the grid is 784 wide and 600 - 16 - 28 = 556 high, which makes rows of about
    // 92.7.
    return QRectF(kMonthPadding, kMonthPadding + kHeaderHeight, std::max(0.0, width() - 2 * kMonthPadding),
                  std::max(0.0, height() - 2 * kMonthPadding - kHeaderHeight));
}

double MonthView::rowHeight() const {
    return gridRect().height() / kGridWeeks;
}

CellGrid MonthView::cellGrid() const {
    // Carries the layout direction, so cellRect and hitTest mirror the columns alike.
    return CellGrid{gridRect(), kWeekColumns, kGridWeeks, isRightToLeft()};
}

QRectF MonthView::cellRect(int cell) const {
    return cellGrid().cell(cell);
}

// Splits a cell's events into chips that fit and a number left out, from the current row height
// and text scale. An index outside the loaded cells gives an empty result.
MonthCellChips MonthView::chipsShown(int cell) const {
    if (cell < 0 || cell >= m_cells.size()) {
        return {};
    }
    return monthCellChips(int(m_cells[cell].chips.size()), rowHeight(), m_style.fontScale);
}

// Chips are stacked from the top of the cell: at scale 1 chip 0 starts 4 + 24 = 28 below the
// cell's top and chip 2 at 28 + 2 * 19 = 66. An index equal to the number of shown chips is
// allowed and gives the place of the line of further events.
QRectF MonthView::chipRect(int cell, int chip) const {
    const double s = m_style.fontScale;
    const QRectF rect = cellRect(cell);
    return QRectF(rect.left() + kMonthCellPadding,
                  rect.top() + kMonthCellPadding + kChipTop * s + chip * kMonthChipStride * s,
                  std::max(0.0, rect.width() - 2 * kMonthCellPadding), EventChip::height(s));
}

std::optional<MonthView::Hit> MonthView::hitTest(const QPointF& point) const {
    const QRectF grid = gridRect();
    // Until a full grid is loaded there is no hit, so callers may index m_cells with the returned
    // cell unchecked.
    if (m_cells.size() != kMonthGridDays || !grid.contains(point)) {
        return std::nullopt;
    }
    const int cell = cellGrid().cellAt(point);
    const MonthCellChips chips = chipsShown(cell);
    for (int chip = 0; chip < chips.shown; ++chip) {
        if (chipRect(cell, chip).contains(point)) {
            return Hit{cell, chip};
        }
    }
    // That line takes the slot after the last shown chip, as in paintCell.
    if (chips.more > 0 && chipRect(cell, chips.shown).contains(point)) {
        return Hit{cell, std::nullopt, true};
    }
    return Hit{cell, std::nullopt};
}

QColor MonthView::accentColor() const {
    return palette().color(QPalette::Highlight);
}

// Made afresh on each call from the current style and direction. The drag picture uses it too and
// so looks like the chip in the grid.
EventChip MonthView::chipPainter() const {
    const QColor background =
        m_style.theme.background.value_or(namedColor(NamedColor::windowBackground, this));
    return EventChip(
        {background, m_style.eventFillStrength, m_style.itemOpacity, m_style.fontScale, isRightToLeft()},
        this);
}

void MonthView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRectF dirty(event->rect());
    if (dirty.intersects(headerRect())) {
        paintHeader(painter);
    }
    const CellPainting with(*this, m_style.fontScale);
    // The shaded and selected cells as one path each: Qt hands every tall translucent rectangle fill to
    // its thread pool, which costs more than the fill.
    QPainterPath shaded;
    QPainterPath selected;
    for (int i = 0; i < m_cells.size(); ++i) {
        const QRectF rect = cellRect(i);
        // Selection wins over the neighbour shade: a selected day outside the month gets the
        // selection tint alone.
        if (m_cells[i].isSelected) {
            selected.addRect(rect);
        } else if (!m_cells[i].inMonth) {
            shaded.addRect(rect);
        }
    }
    // Tints go under the cell contents, grid lines over them and the drop highlight on top.
    painter.fillPath(shaded, with.shade);
    painter.fillPath(selected, with.selection);
    for (int i = 0; i < m_cells.size(); ++i) {
        // A hover change invalidates only a chip's rectangle, so usually just the cells touching
        // it are drawn again.
        if (cellRect(i).intersects(dirty)) {
            paintCell(painter, i, with);
        }
    }
    paintGridLines(painter);
    paintDropHighlight(painter);
}

void MonthView::paintHeader(QPainter& painter) const {
    const QRectF header = headerRect();
    painter.fillRect(header, withAlpha(namedColor(NamedColor::label, this), kHeaderShade));
    const PreparedLines names(AppFont::pixelFont(12 * m_style.fontScale, QFont::DemiBold));
    const QStringList symbols = shortWeekdaySymbols(m_weekStartsMonday);
    // A grid of one row with the same columns and direction as the day cells, so each name stands
    // above its column when the layout is mirrored too.
    const CellGrid row{header, kWeekColumns, 1, isRightToLeft()};
    const double columnWidth = row.cellWidth();
    const double top = header.center().y() - (names.metrics().ascent() + names.metrics().descent()) / 2;
    painter.setFont(names.font());
    for (int column = 0; column < std::min<qsizetype>(kWeekColumns, symbols.size()); ++column) {
        const std::optional<NamedColor> weekend = weekendColor(weekdayOfColumn(column, m_weekStartsMonday));
        painter.setPen(weekend ? namedColor(*weekend, this) : mutedTextColor(this));
        const QStaticText name = names.line(symbols[column], columnWidth);
        painter.drawStaticText(QPointF(row.columnLeft(column) + (columnWidth - name.size().width()) / 2, top),
                               name);
    }
}

// `index` must be a valid cell. The chips are clipped to the cell, so that one taller than the
// space left in a low row does not run into the row below.
void MonthView::paintCell(QPainter& painter, int index, const CellPainting& with) const {
    const Cell& cell = m_cells[index];
    const QRectF rect = cellRect(index);
    paintCellHeader(painter, cell, rect, with);

    painter.save();
    painter.setClipRect(rect);
    const MonthCellChips shown = chipsShown(index);
    for (int chip = 0; chip < shown.shown; ++chip) {
        // The comparison covers the cell, the chip and moreLine, so only the one chip under the
        // pointer is drawn brighter.
        with.chips.paint(painter, chipRect(index, chip), cell.chips[chip], m_hoveredChip == Hit{index, chip});
    }
    if (shown.more > 0) {
        const QRectF line = chipRect(index, shown.shown);
        const QFontMetricsF& metrics = with.more.metrics();
        painter.setPen(with.muted);
        // The position is given as if left to right; the mirror passed along places the text for
        // the other direction.
        with.more.draw(painter,
                       QPointF(line.left() + kMoreIndent,
                               line.center().y() - (metrics.ascent() + metrics.descent()) / 2),
                       Lf(QStringLiteral("他 %d 件"), QStringLiteral("%d more"), shown.more),
                       std::max(0.0, line.width() - kMoreIndent),
                       LayoutMirror{line.left(), line.width(), isRightToLeft()});
    }
    painter.restore();
}

void MonthView::paintCellHeader(QPainter& painter, const Cell& cell, const QRectF& rect,
                                const CellPainting& with) const {
    const double s = m_style.fontScale;
    const QRectF header(rect.left() + kMonthCellPadding, rect.top() + kMonthCellPadding,
                        std::max(0.0, rect.width() - 2 * kMonthCellPadding), kMonthCellHeaderHeight * s);
    const double centerY = header.center().y();
    // The weather at the leading edge, the number at the trailing one.
    const LayoutMirror mirror{header.left(), header.width(), isRightToLeft()};

    const PreparedLines& number = cell.isToday ? with.todayNumber : with.number;
    const QStaticText numberText = number.line(QString::number(cell.dayNumber), header.width());
    // A circle as high as the header, or wider if the number needs it: at scale 1 a number 24 wide
    // gets a diameter of 24 instead of 20. Other days use the same box without the circle, so
    // their numbers line up with today's.
    const double diameter = std::max(kMonthCellHeaderHeight * s, numberText.size().width());
    const QRectF circle =
        mirror.rect(QRectF(header.right() - diameter, centerY - diameter / 2, diameter, diameter));
    QColor numberColor;
    if (cell.isToday) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(with.accent);
        painter.drawEllipse(circle);
        painter.restore();
        // Today's white comes first, since it must stand out on the filled circle; then the faint
        // colour of neighbouring months, which also covers their weekends; then the weekend
        // colours.
        numberColor = Qt::white;
    } else if (!cell.inMonth) {
        numberColor = with.faint;
    } else {
        numberColor = cell.dayOfWeek == Qt::Saturday ? with.blue
                      : cell.dayOfWeek == Qt::Sunday ? with.red
                                                     : with.label;
    }
    painter.setPen(numberColor);
    painter.setFont(number.font());
    painter.drawStaticText(QPointF(circle.center().x() - numberText.size().width() / 2,
                                   centerY - (number.metrics().ascent() + number.metrics().descent()) / 2),
                           numberText);

    if (!cell.weatherText) {
        return;
    }
    const double symbol = 11 * s;
    // What the number leaves for the weather. With a header 100 wide and a circle of 20 this is
    // 77, of which the symbol takes 11 and the spacing 3, leaving 63 for the text. If not even the
    // symbol fits, neither is drawn.
    const double room = header.width() - circle.width() - kWeatherSpacing;
    if (room < symbol) {
        return;
    }
    drawSymbol(painter, cell.weatherSymbol,
               mirror.rect(QRectF(header.left(), centerY - symbol / 2, symbol, symbol)), with.label);
    const QFontMetricsF& metrics = with.temperature.metrics();
    painter.setPen(with.muted);
    with.temperature.draw(painter,
                          QPointF(header.left() + symbol + kWeatherSpacing,
                                  centerY - (metrics.ascent() + metrics.descent()) / 2),
                          *cell.weatherText, std::max(0.0, room - symbol - kWeatherSpacing), mirror);
}

void MonthView::paintGridLines(QPainter& painter) const {
    const QRectF header = headerRect();
    const QRectF grid = gridRect();
    const double columnWidth = grid.width() / kWeekColumns;
    // A line follows each column: on its right, or on its left right to left.
    const LayoutMirror mirror{grid.left(), grid.width(), isRightToLeft()};
    QPainterPath lines;
    for (int column = 1; column <= kWeekColumns; ++column) {
        // Rounds the column boundary down to a whole pixel and takes the pixel before it, so the
        // last line still lies inside the grid. With a left edge of 8 and columns of 112, the
        // first boundary is 120 and the line covers 119 to 120.
        const double x = std::floor(grid.left() + column * columnWidth) - 1;
        // Column lines start at the top of the weekday row and run on through the grid; row lines
        // cover the grid only.
        lines.addRect(mirror.rect(QRectF(x, header.top(), 1, header.height() + grid.height())));
    }
    for (int row = 1; row <= kGridWeeks; ++row) {
        const double y = std::floor(grid.top() + row * rowHeight()) - 1;
        lines.addRect(QRectF(grid.left(), y, grid.width(), 1));
    }
    painter.fillPath(lines, namedColor(NamedColor::separator, this));
}

void MonthView::paintDropHighlight(QPainter& painter) const {
    if (!m_dropTarget) {
        return;
    }
    const QRectF rect = cellRect(*m_dropTarget);
    const QColor accent = accentColor();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath wash;
    wash.addRect(rect);
    painter.fillPath(wash, withAlpha(accent, kDropWash));
    // The border lies inside the cell.
    painter.setPen(QPen(accent, kDropBorder));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving the path in by half the width, 1, puts the border's
    // outer edge on the cell's edge. The radius shrinks by the same amount, 4 to 3, so the outer
    // corner keeps a radius of 4.
    const double inset = kDropBorder / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), kDropRadius - inset,
                            kDropRadius - inset);
    painter.restore();
}
