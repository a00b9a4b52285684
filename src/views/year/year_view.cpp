/*
 * Shows a year as twelve small month cards in four rows of three and reports clicks on a day or a
 * month title. YearView reads the app state in reload(), works out the days, names and marks, and
 * hands each card one complete Values. A card keeps no positions: it derives its rectangles from
 * its current size whenever it paints or handles the mouse, so what is drawn and what is clicked
 * agree. Changes of state reach the cards through reload().
 */
#include "views/year/year_view.h"

#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "logic/month_grid.h"
#include "state/app_state.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/prepared_lines.h"
#include "views/style/state_view_style.h"
#include "views/style/weekend_color.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRows = 4;
constexpr int kColumns = 3;
constexpr int kOuterPadding = 18;
constexpr int kMonthRowSpacing = 14;
constexpr int kMonthColumnSpacing = 18;

constexpr double kCardPadding = 8;
constexpr double kStackSpacing = 4;
constexpr double kMonthCardRadius = 10;
constexpr double kCardFill = 0.03;
constexpr double kCardStroke = 0.06;
constexpr double kDayRowHeight = 21;
constexpr double kTodayDiameter = 15;
// Stays 3 at every text scale, while the circle of today is multiplied by the scale when drawn.
constexpr double kDotDiameter = 3;
constexpr double kDotOpacity = 0.8;
constexpr double kHoverOpacity = 0.16;
constexpr double kOutsideOpacity = 0.3;
// Six rows of 4 pixels: the least height the minimum size hint grants the days.
constexpr double kMinimumGridHeight = 6 * 4;

double monthLineHeight(double size, QFont::Weight weight) {
    return QFontMetricsF(AppFont::pixelFont(size, weight)).height();
}

}  // namespace

YearView::YearView(AppState& state, SelectDate onSelectDay, SelectDate onSelectMonth, QWidget* parent)
    : QWidget(parent), m_state(state), m_reloads(*this, [this] { reload(); }) {
    setObjectName(QStringLiteral("yearView"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kOuterPadding, kOuterPadding, kOuterPadding, kOuterPadding);
    grid->setHorizontalSpacing(kMonthColumnSpacing);
    grid->setVerticalSpacing(kMonthRowSpacing);
    for (int i = 0; i < kRows * kColumns; ++i) {
        auto* month = new MiniMonth(onSelectDay, onSelectMonth, this);
        // Filled row by row: i = 7 lands in row 2, column 1, both counted from 0.
        grid->addWidget(month, i / kColumns, i % kColumns);
        m_months.append(month);
    }
    for (int row = 0; row < kRows; ++row) {
        grid->setRowStretch(row, 1);
    }
    for (int column = 0; column < kColumns; ++column) {
        grid->setColumnStretch(column, 1);
    }
    m_reloads.follow(m_state, {&AppState::eventsChanged, &AppState::navigationChanged,
                               &AppState::appearanceChanged, &AppState::settingsChanged});
    // The first filling; it has to come after the loop above, since reload() writes into the
    // cards.
    reload();
}

void YearView::reload() {
    m_reloads.reloaded();
    const AppCalendar calendar = AppCalendar::current();
    const QDate today = calendar.dateOf(Clock::shared().now());
    const bool monday = m_state.weekStartsMonday.value();
    const ViewStyle style = viewStyleOf(m_state);
    // What the cards share is read once before the loop, so that they all agree on today, the
    // first weekday and the style.
    const QList<QDateTime> months = yearMonths(m_state.anchorDate.value());
    const QStringList weekdayNames = shortWeekdaySymbols(monday);
    const DateFormatter& monthName = cachedDateFormatter(QStringLiteral("MMMM"));
    for (int i = 0; i < m_months.size(); ++i) {
        MiniMonth::Values values;
        values.weekStartsMonday = monday;
        values.style = style;
        // A card beyond the end of the list still gets a fresh Values, which clears whatever it
        // showed before.
        if (i < months.size()) {
            values.month = months[i];
            values.title = monthName.format(months[i]);
            values.weekdayNames = weekdayNames;
            const QDate first = calendar.dateOf(months[i]);
            values.isCurrentMonth = first.year() == today.year() && first.month() == today.month();
            values.days = monthGridDays(months[i], monday);
            // The lists grow in step: index k means the same day in days, dayNumbers, weekdays,
            // inMonth and marked. Painting and clicks rely on this.
            for (int k = 0; k < values.days.size(); ++k) {
                const QDate date = calendar.dateOf(values.days[k]);
                const bool inMonth = date.year() == first.year() && date.month() == first.month();
                values.dayNumbers.append(date.day());
                values.weekdays.append(date.dayOfWeek());
                values.inMonth.append(inMonth);
                // Days of the neighbouring months never carry a dot here: they do in their own month.
                values.marked.append(inMonth && m_state.isYearEventDay(values.days[k]));
                // Tested without regard to inMonth, so today is also picked out where a
                // neighbouring month's grid repeats it.
                if (date == today) {
                    values.today = k;
                }
            }
        }
        m_months[i]->setValues(std::move(values));
    }
}

void YearView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. Only shows and hides made by the application itself are passed on, here and in
    // hideEvent.
    if (!event->spontaneous()) {
        m_reloads.shown();
    }
}

void YearView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        m_reloads.hidden();
    }
}

MiniMonth::MiniMonth(YearView::SelectDate onSelectDay, YearView::SelectDate onSelectMonth, QWidget* parent)
    : QWidget(parent), m_onSelectDay(std::move(onSelectDay)), m_onSelectMonth(std::move(onSelectMonth)) {
    // Without tracking, move events arrive only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    // Measured at scale 1. setValues measures again only when the scale differs from the one it
    // held before.
    m_titleHeight = monthLineHeight(13, QFont::Bold);
    m_weekdayHeight = monthLineHeight(8, QFont::Medium);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void MiniMonth::setValues(Values values) {
    // Has to be compared before the move below overwrites the old scale.
    const bool resized = values.style.fontScale != m_values.style.fontScale;
    m_values = std::move(values);
    if (resized) {
        m_titleHeight = monthLineHeight(13 * m_values.style.fontScale, QFont::Bold);
        m_weekdayHeight = monthLineHeight(8 * m_values.style.fontScale, QFont::Medium);
    }
    // The pointer may rest on a cell that the new, shorter list no longer has. Otherwise the
    // highlight stays on the same cell, whichever day it now shows.
    if (m_hovered && *m_hovered >= m_values.days.size()) {
        m_hovered.reset();
    }
    if (resized) {
        updateGeometry();
    }
    update();
}

// Everything in the card except the days. With a title of 16 and weekday names of 10 it is 16 + 16
// + 4 + 10 + 4 = 50. titleRect and gridRect add up the same parts and must change with it.
double MiniMonth::fixedHeight() const {
    return 2 * kCardPadding + m_titleHeight + kStackSpacing + m_weekdayHeight + kStackSpacing;
}

// For six weeks at scale 1 this is 6 * 21 = 126.
double MiniMonth::idealGridHeight() const {
    return kGridWeeks * kDayRowHeight * m_values.style.fontScale;
}

QSize MiniMonth::sizeHint() const {
    return QSize(220, int(std::ceil(fixedHeight() + idealGridHeight())));
}

QSize MiniMonth::minimumSizeHint() const {
    return QSize(7 * 12, int(std::ceil(fixedHeight() + kMinimumGridHeight)));
}

// Centers the card vertically when there is room to spare. With a fixed height of 50 and an ideal
// grid of 126, a widget 200 high gets a card of 176 starting at y = 12; one 120 high gets a card
// of 120 with 70 left for the days. Below 50 the grid is 0 and the card is cut to the widget's
// height.
QRectF MiniMonth::cardRect() const {
    // The card is as high as its contents; the grid gives up height when the month gets less room.
    const double gridHeight = std::clamp(height() - fixedHeight(), 0.0, idealGridHeight());
    const double cardHeight = std::min(double(height()), fixedHeight() + gridHeight);
    return QRectF(0, (height() - cardHeight) / 2, width(), cardHeight);
}

// The click area for the month: the full card width, from the top edge to halfway into the gap
// under the title, so it ends above the days.
QRectF MiniMonth::titleRect() const {
    const QRectF card = cardRect();
    return QRectF(card.left(), card.top(), card.width(), kCardPadding + m_titleHeight + kStackSpacing / 2);
}

// Starts below the weekday names and may be empty in a very low or narrow card; the limits at 0
// keep its size from turning negative.
QRectF MiniMonth::gridRect() const {
    const QRectF card = cardRect();
    const double top =
        card.top() + kCardPadding + m_titleHeight + kStackSpacing + m_weekdayHeight + kStackSpacing;
    return QRectF(card.left() + kCardPadding, top, std::max(0.0, card.width() - 2 * kCardPadding),
                  std::max(0.0, card.bottom() - kCardPadding - top));
}

// The one mapping between day index and place, used for painting, hovering and clicking. The
// layout direction is part of it, so a mirrored grid still yields the right day.
CellGrid MiniMonth::cellGrid() const {
    return CellGrid{gridRect(), kWeekColumns, kGridWeeks, isRightToLeft()};
}

// The number sits above the middle to leave room for the dot: in a row 21 high its center is at
// 8.4 and that of the dot at 15.96.
QPointF MiniMonth::dayCenter(int index) const {
    const QRectF cell = cellGrid().cell(index);
    return QPointF(cell.center().x(), cell.top() + 0.4 * cell.height());
}

QPointF MiniMonth::dotCenter(int index) const {
    const QRectF cell = cellGrid().cell(index);
    return QPointF(cell.center().x(), cell.top() + 0.76 * cell.height());
}

void MiniMonth::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = m_values.style.fontScale;
    const QColor label = namedColor(NamedColor::label, this);
    const QColor accent = palette().color(QPalette::Highlight);
    const QRectF card = cardRect();
    painter.setPen(QPen(withAlpha(label, kCardStroke), 1));
    painter.setBrush(withAlpha(label, kCardFill));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kMonthCardRadius,
                            kMonthCardRadius);  // the stroke inside
    // A card without a month ends here, as an empty frame.
    if (!m_values.month.isValid()) {
        return;
    }

    const PreparedLines title(AppFont::pixelFont(13 * s, QFont::Bold));
    painter.setPen(m_values.isCurrentMonth ? accent : label);
    title.draw(painter, QPointF(card.left() + kCardPadding, card.top() + kCardPadding), m_values.title,
               std::max(0.0, card.width() - 2 * kCardPadding),
               LayoutMirror{card.left(), card.width(), isRightToLeft()});

    const PreparedLines names(AppFont::pixelFont(8 * s, QFont::Medium));
    const QStringList& symbols = m_values.weekdayNames;
    const double namesTop = card.top() + kCardPadding + m_titleHeight + kStackSpacing;
    // A grid of one row with the same left edge and width as gridRect(), so each name stands over
    // its column of days, mirrored or not.
    const CellGrid row{QRectF(card.left() + kCardPadding, namesTop,
                              std::max(0.0, card.width() - 2 * kCardPadding), m_weekdayHeight),
                       kWeekColumns, 1, isRightToLeft()};
    const double columnWidth = row.cellWidth();
    painter.setFont(names.font());
    for (int column = 0; column < std::min<qsizetype>(kWeekColumns, symbols.size()); ++column) {
        const std::optional<NamedColor> weekend =
            weekendColor(weekdayOfColumn(column, m_values.weekStartsMonday));
        painter.setPen(weekend ? namedColor(*weekend, this) : mutedTextColor(this));
        const QStaticText name = names.line(symbols[column], columnWidth);
        // The position is the text's top left corner, so half of the spare width goes before it: a
        // name 10 wide in a column of 28 starts 9 in.
        painter.drawStaticText(
            QPointF(row.columnLeft(column) + (columnWidth - name.size().width()) / 2, namesTop), name);
    }
    paintGrid(painter);
}

void MiniMonth::paintGrid(QPainter& painter) const {
    const QRectF grid = gridRect();
    if (grid.height() <= 0 || grid.width() <= 0) {
        return;
    }
    const double s = m_values.style.fontScale;
    const CellGrid cells = cellGrid();
    const double w = cells.cellWidth();
    const double h = cells.cellHeight();
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor hover = withAlpha(accent, kHoverOpacity);
    const QColor dot = withAlpha(accent, kDotOpacity);
    const QColor label = namedColor(NamedColor::label, this);
    const QColor blue = namedColor(NamedColor::systemBlue, this);
    const QColor red = namedColor(NamedColor::systemRed, this);
    const PreparedLines plain(AppFont::pixelFont(9 * s));
    const PreparedLines bold(AppFont::pixelFont(9 * s, QFont::Bold));
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_values.days.size(); ++i) {
        const QRectF cell = cells.cell(i);
        const double x = cell.left();
        const double y = cell.top();
        const QPointF center = dayCenter(i);
        const bool isToday = m_values.today == i;
        // value() gives a default for an index past the end, so a list shorter than days does not
        // cause a read out of bounds.
        const bool inMonth = m_values.inMonth.value(i);
        // Today keeps its circle and gets no hover fill.
        if (m_hovered == i && !isToday) {
            painter.setBrush(hover);
            painter.drawRoundedRect(QRectF(x + 2, y + 1, std::max(0.0, w - 4), std::max(0.0, h - 2)), 4, 4);
        }
        QColor number;
        if (isToday) {
            const double radius = kTodayDiameter * s / 2;
            painter.setBrush(accent);
            painter.drawEllipse(center, radius, radius);
            number = Qt::white;
        } else {
            const int weekday = m_values.weekdays.value(i);
            number = weekday == Qt::Saturday ? blue : weekday == Qt::Sunday ? red : label;
        }
        const PreparedLines& lines = isToday ? bold : plain;
        // The limit is 20 wider than the cell, so a number may run over the edges of a narrow one.
        // The centering below uses the width the text really has.
        const QStaticText text = lines.line(QString::number(m_values.dayNumbers.value(i)), w + 20);
        // Fading multiplies the color's own opacity: a fully opaque number outside the month is
        // drawn at 0.3.
        painter.setPen(withAlpha(number, number.alphaF() * (inMonth ? 1.0 : kOutsideOpacity)));
        painter.setFont(lines.font());
        painter.drawStaticText(
            QPointF(center.x() - text.size().width() / 2,
                    center.y() - (lines.metrics().ascent() + lines.metrics().descent()) / 2),
            text);
        // The text needed a pen; left on, it would outline the dot and the shapes of the next
        // cells.
        painter.setPen(Qt::NoPen);
        if (m_values.marked.value(i)) {
            painter.setBrush(dot);
            // Painted last because it can overlap the circle of today: at scale 1 in a row 21 high
            // the circle reaches down to 15.9 and the dot begins at 14.46.
            painter.drawEllipse(dotCenter(i), kDotDiameter / 2, kDotDiameter / 2);
        }
    }
}

void MiniMonth::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // Mirroring is worked out from the direction during painting, so there is nothing stored
        // to recompute.
        update();
    }
}

void MiniMonth::setHovered(std::optional<int> index) {
    // Move events come in quick succession; only a change of cell costs a repaint.
    if (index == m_hovered) {
        return;
    }
    m_hovered = index;
    setCursor(index ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints just the days, with a margin of one pixel for smoothed edges.
    update(gridRect().toAlignedRect().adjusted(-1, -1, 1, 1));
}

void MiniMonth::mouseMoveEvent(QMouseEvent* event) {
    const QRectF grid = gridRect();
    // cellAt knows only the grid, not the list, so hovering needs the full number of days for its
    // index to fit.
    if (!grid.contains(event->position()) || m_values.days.size() != kMonthGridDays) {
        setHovered(std::nullopt);
        return;
    }
    setHovered(cellGrid().cellAt(event->position()));
}

void MiniMonth::leaveEvent(QEvent* event) {
    // No more moves arrive once the pointer has left, so the highlight must be cleared here.
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

void MiniMonth::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Lets the parent widget have clicks of the other buttons.
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    if (titleRect().contains(point)) {
        if (m_onSelectMonth && m_values.month.isValid()) {
            // The handler may change the view and even delete this card. The local copy keeps the
            // function alive until it returns, and no member is used afterwards; the day handler
            // below follows the same rule.
            const auto select = m_onSelectMonth;
            select(m_values.month);
        }
        return;
    }
    const QRectF grid = gridRect();
    // The size check guards the lookup by cell index below, as it does for hovering. Clicks on the
    // weekday names or the padding do nothing.
    if (grid.contains(point) && m_values.days.size() == kMonthGridDays && m_onSelectDay) {
        const auto select = m_onSelectDay;
        select(m_values.days[cellGrid().cellAt(point)]);
    }
}
