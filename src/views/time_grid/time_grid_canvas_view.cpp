/*
 * Turns the current values and the gesture in progress into positions and pixels. setValues()
 * replaces the values and asks for a redraw, and paintEvent() then draws the layers one over the
 * other from one shared column geometry. Painting and hit testing both take a block's frame from
 * displayFrameForBlock(), so a block follows the pointer in both. The gesture state is only read
 * here; the pointer handlers set, change and end it.
 */
#include "views/time_grid/time_grid_canvas_view.h"
#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "logic/drag_times.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/prepared_lines.h"
#include "views/time_grid/event_block_painter.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTodayTintOpacity = 0.1;
// Blocks this far (times the font scale) outside the redrawn rect are still drawn: the one text line
// of a short block may reach below it.
constexpr double kBlockDrawMargin = 40;
// The dot and the time badge reach above and below the line, so the line is still drawn when it
// lies this close outside the redrawn part.
constexpr double kNowLineMargin = 10;
constexpr double kNowDotDiameter = 9;
constexpr double kLabelGap = 6;

}  // namespace

TimeGridCanvasView::TimeGridCanvasView(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves arrive only while a button is held, and hoverAt() would not run for
    // a free pointer.
    setMouseTracking(true);
    // The canvas does not cover all its pixels, so what lies behind it has to be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TimeGridCanvasView::setValues(Values values) {
    // Compared before the old values are overwritten below.
    const bool heightChanged =
        values.hourHeight != m_values.hourHeight || values.topPadding != m_values.topPadding;
    // m_drag is left alone, so a drag goes on over a refresh and finds its event by key in the new
    // blocks.
    m_values = std::move(values);
    if (heightChanged) {
        // The new values are already in place here, so a layout or a slot that asks for the height
        // gets the new one.
        updateGeometry();
        Q_EMIT contentHeightChanged();
    }
    update();
}

double TimeGridCanvasView::contentHeight() const {
    return TimeGridGeometry::contentHeight(m_values.hourHeight, m_values.topPadding);
}

QSize TimeGridCanvasView::sizeHint() const {
    // Rounded up so the last part of a point is not cut off: 2310.4 becomes 2311.
    return QSize(800, int(std::ceil(contentHeight())));
}

// Worked out from the present width and direction at each call, so nothing stored can go stale
// after a resize.
TimeGridGeometry::Columns TimeGridCanvasView::columnGeometry() const {
    return TimeGridGeometry::columns(width(), m_values.gutterWidth, int(m_values.columns.size()),
                                     isRightToLeft());
}

QRectF TimeGridCanvasView::frameForBlock(int column, const Block& block) const {
    return TimeGridGeometry::blockFrame(columnGeometry(), column, block, m_values.topPadding,
                                        m_values.fontScale);
}

bool TimeGridCanvasView::isDragged(const Block& block) const {
    // Compares keys, so the pieces of an event cut at midnight move together.
    return m_drag && block.event.eventKey() == m_drag->key;
}

CalendarEvent TimeGridCanvasView::displayedEvent(const Block& block) const {
    // Until the gesture counts as a drag, the block keeps its own times, though its frame already
    // follows the pointer.
    if (!isDragged(block) || !m_drag->moved) {
        return block.event;
    }
    // Snapped as in release(), so the times shown while dragging match the change reported at the
    // end. With 96 points per hour, 48 points down show an event of 10:00 to 11:00 as 10:30 to
    // 11:30.
    const int minutes = TimeGridGeometry::snappedMinutes(m_drag->deltaY, m_values.hourHeight);
    const DragTimes::Span span = DragTimes::dragged({block.event.start, block.event.end}, m_drag->mode,
                                                    minutes, m_drag->deltaDays, appTimeZone());
    CalendarEvent shown = block.event;
    shown.start = span.start;
    shown.end = span.end;
    return shown;
}

QRectF TimeGridCanvasView::displayFrameForBlock(int column, const Block& block) const {
    const QRectF frame = frameForBlock(column, block);
    if (!isDragged(block)) {
        return frame;
    }
    // A block cut at midnight shows a resize only where it holds the event's own edge.
    if ((m_drag->mode == DragMode::resizeTop && block.startsBeforeDay) ||
        (m_drag->mode == DragMode::resizeBottom && block.endsAfterDay)) {
        return frame;
    }
    // Takes the unsnapped distance: the frame glides with the pointer while the times in it go in
    // steps.
    return TimeGridGeometry::displayedFrame(frame, m_drag->mode, m_drag->deltaY, m_drag->deltaDays,
                                            columnGeometry().dayStep(),
                                            TimeGridGeometry::minimumBlockHeight(m_values.fontScale));
}

std::optional<TimeGridCanvasView::BlockHit> TimeGridCanvasView::hitTestBlock(const QPointF& point) const {
    const std::optional<int> column = columnGeometry().indexAt(point.x());
    if (!column) {
        return std::nullopt;
    }
    const QList<Block>& blocks = m_values.columns[*column].blocks;
    // From the last block to the first, so where blocks overlap the one drawn on top is hit. The
    // index is signed, so an empty list starts at -1 and ends the loop at once.
    for (qsizetype i = blocks.size() - 1; i >= 0; --i) {
        if (displayFrameForBlock(*column, blocks[i]).contains(point)) {
            return BlockHit{*column, int(i)};
        }
    }
    return std::nullopt;
}

QColor TimeGridCanvasView::accentColor() const {
    return m_values.accentColor.value_or(palette().color(QPalette::Highlight));
}

QColor TimeGridCanvasView::windowBackground() const {
    return m_values.windowBackground.value_or(namedColor(NamedColor::windowBackground, this));
}

void TimeGridCanvasView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRectF dirty(event->rect());
    const TimeGridGeometry::Columns columns = columnGeometry();
    // The order matters: the tint must lie under the lines and blocks, the blocks cover the hour
    // lines, and the now line comes last so that no block hides it.
    paintTodayTint(painter, dirty, columns);
    paintHours(painter, dirty, columns);
    paintSeparators(painter, dirty, columns);
    paintBlocks(painter, dirty, columns);
    paintNowLine(painter, dirty, columns);
}

void TimeGridCanvasView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        update();  // every position follows the direction
    }
}

void TimeGridCanvasView::paintTodayTint(QPainter& painter, const QRectF& dirty,
                                        const TimeGridGeometry::Columns& columns) const {
    const QColor tint = withAlpha(accentColor(), kTodayTintOpacity);
    for (int d = 0; d < m_values.columns.size(); ++d) {
        // Cut to the redrawn part, so a small redraw does not fill the whole height of the column.
        const QRectF rect = QRectF(columns.left(d), 0, columns.width, height()).intersected(dirty);
        if (m_values.columns[d].isToday && !rect.isEmpty()) {
            fillInBands(painter, rect, tint);
        }
    }
}

void TimeGridCanvasView::paintHours(QPainter& painter, const QRectF& dirty,
                                    const TimeGridGeometry::Columns& columns) const {
    const auto [first, last] =
        TimeGridGeometry::hoursToDraw(dirty.top(), dirty.bottom(), m_values.hourHeight, m_values.topPadding);
    // This is how an empty range shows; both ends are drawn otherwise.
    if (first > last) {
        return;
    }
    const QColor separator = namedColor(NamedColor::separator, this);
    const PreparedLines labelLines(AppFont::pixelFont(10 * m_values.fontScale));
    const QStringList labels = hourLabels();
    const LayoutMirror mirror = columns.mirror();
    painter.setPen(namedColor(NamedColor::secondaryLabel, this));
    // drawStaticText() uses the painter's font, so it has to be the one the labels were measured
    // with, or they would miss the gutter's edge.
    painter.setFont(labelLines.font());
    for (int hour = first; hour <= last; ++hour) {
        const double y = TimeGridGeometry::hourLineY(hour, m_values.hourHeight, m_values.topPadding);
        // The line is one point thick and centred on y: for y = 100 it runs from 99.5 to 100.5.
        painter.fillRect(
            mirror.rect(QRectF(m_values.gutterWidth, y - 0.5, width() - m_values.gutterWidth, 1)), separator);
        // Aligned to the gutter's inner edge.
        const QStaticText label = labelLines.line(labels.value(hour), m_values.gutterWidth);
        const double labelWidth = label.size().width();
        // Centred on the hour line and ending kLabelGap before the columns: with a gutter of 60
        // and a label 30 wide, it starts at 24. The width goes to the mirror too, as a mirrored
        // box's left edge depends on it.
        painter.drawStaticText(mirror.topLeft(QPointF(m_values.gutterWidth - kLabelGap - labelWidth,
                                                      y - labelLines.metrics().height() / 2),
                                              labelWidth),
                               label);
    }
}

void TimeGridCanvasView::paintSeparators(QPainter& painter, const QRectF& dirty,
                                         const TimeGridGeometry::Columns& columns) const {
    const QColor color = namedColor(NamedColor::separator, this);
    for (int d = 0; d < m_values.columns.size(); ++d) {
        // Rounding the top down can pull the bottom up by almost a point, and the extra 1 makes up
        // for that: a top of 10.6 and a height of 20.2 give 10 to 32, which covers the bottom at
        // 30.8.
        fillInBands(
            painter,
            QRectF(columns.separatorLeft(d), std::floor(dirty.top()), 1, std::ceil(dirty.height()) + 1),
            color);
    }
}

void TimeGridCanvasView::paintBlocks(QPainter& painter, const QRectF& dirty,
                                     const TimeGridGeometry::Columns& columns) const {
    const EventBlockPainter blockPainter({windowBackground(), m_values.fillStrength, m_values.itemOpacity,
                                          m_values.fontScale, columns.rightToLeft});
    // Inside a scroll area the visible region is just the part scrolled into view, so its top is
    // where a block's text has to start to stay readable.
    const QRect visible = visibleRegion().boundingRect();
    const double visibleTop = visible.isEmpty() ? 0 : visible.top();
    // Larger fonts widen the margin, smaller ones do not shrink it: a scale of 1.5 gives 60, and
    // 0.8 still gives 40.
    const double margin = kBlockDrawMargin * std::max(1.0, m_values.fontScale);
    const QRectF reach = dirty.adjusted(-margin, -margin, margin, margin);
    painter.save();
    // Nothing is drawn over the hour labels, not even a block moved by a drag.
    painter.setClipRect(
        columns.mirror().rect(QRectF(m_values.gutterWidth, 0, width() - m_values.gutterWidth, height())));
    for (int d = 0; d < m_values.columns.size(); ++d) {
        for (const Block& block : m_values.columns[d].blocks) {
            const QRectF frame = displayFrameForBlock(d, block);
            if (frame.intersects(reach)) {
                blockPainter.paint(painter, displayedEvent(block), frame, isDragged(block), visibleTop);
            }
        }
    }
    // The clip must end here, because paintNowLine() draws its badge in the gutter that the clip
    // shuts out.
    painter.restore();
}

void TimeGridCanvasView::paintNowLine(QPainter& painter, const QRectF& dirty,
                                      const TimeGridGeometry::Columns& columns) const {
    if (!m_values.showsNowLine) {
        return;
    }
    // One column for today is enough; the line then crosses the other shown days as well.
    const bool showsToday = std::any_of(m_values.columns.cbegin(), m_values.columns.cend(),
                                        [](const DayColumn& column) { return column.isToday; });
    if (!showsToday) {
        return;
    }
    const QDateTime now = Clock::shared().now();
    const QTime wall = now.toTimeZone(appTimeZone()).time();
    const double minutes = wall.hour() * 60 + wall.minute();
    // At 9:30 with 96 points per hour and a padding of 10, this is 570 / 60 * 96 + 10 = 922, and
    // with the half point 922.5.
    const double y = std::round(minutes / 60 * m_values.hourHeight + m_values.topPadding) + 0.5;
    if (y < dirty.top() - kNowLineMargin || y > dirty.bottom() + kNowLineMargin) {
        return;
    }
    const QColor red = namedColor(NamedColor::systemRed, this);
    const double gutter = m_values.gutterWidth;
    const LayoutMirror mirror = columns.mirror();
    painter.save();
    painter.fillRect(mirror.rect(QRectF(gutter, y - 1, width() - gutter, 2)), red);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawEllipse(QPointF(mirror.x(gutter), y), kNowDotDiameter / 2, kNowDotDiameter / 2);

    const QString time = cachedDateFormatter(QStringLiteral("jmm")).format(now);
    const QFont font = AppFont::pixelFont(10 * m_values.fontScale, QFont::Bold);
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(time);
    const double textHeight = metrics.height();
    // The text gets 5 points at each side, and the badge ends 2 points before the columns: with a
    // gutter of 60 and a text 30 wide, it runs from 18 to 58. Drawn after the hour labels, it
    // covers one that lies beneath.
    const QRectF badge =
        mirror.rect(QRectF(gutter - textWidth - 12, y - textHeight / 2 - 1, textWidth + 10, textHeight + 2));
    fillRoundedRect(painter, badge, badge.height() / 2, red);
    painter.setPen(Qt::white);
    // The badge is already mirrored, so the text just starts inside its padding of 5 and 1.
    drawTextAt(painter, QPointF(badge.left() + 5, badge.top() + 1), time, font);
    painter.restore();
}
