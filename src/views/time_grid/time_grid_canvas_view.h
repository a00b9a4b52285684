#pragma once

#include "logic/time_grid_geometry.h"
#include "models/calendar_event.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

// The 24 hours of the week and day views: an hour gutter at the leading edge, one column per shown day, a
// tint on today's column, the timed events as blocks and a red line at the current time. Blocks are
// moved by dragging (to another shown day too), resized by dragging their top or bottom edge (both
// in 15-minute steps), opened by a double click; a double click on an empty hour asks for a new
// event there. The canvas never changes an event itself: it reports gestures through its callbacks.
class TimeGridCanvasView final : public QWidget {
    Q_OBJECT

public:
    using Block = TimeGridBlock;
    using DragMode = TimeGridDragMode;

    struct DayColumn {
        QDateTime day;  // the first instant of the shown day; new events are created on it
        bool isToday = false;
        QList<Block> blocks;  // in drawing order: a later block is drawn over and hit before an earlier one
    };

    // Minutes are multiples of 15 (positive: later); days count day columns (positive: to later days).
    // The event passed is always the block's whole event, also for a block cut at midnight.
    struct Callbacks {
        std::function<void(const CalendarEvent&)> openEvent;
        std::function<void(const QDateTime&)> createOn;
        std::function<void(const CalendarEvent&, int minutes, int days)> moveEvent;
        std::function<void(const CalendarEvent&, int minutes)> resizeEnd;
        std::function<void(const CalendarEvent&, int minutes)> resizeStart;
        // A menu for the event is wanted at the global position.
        std::function<void(const CalendarEvent&, const QPoint& globalPosition)> contextMenu;
        // Whether the event may be moved or resized; absent: every event may.
        std::function<bool(const CalendarEvent&)> canChange;
        // The pointer rests on a block (or on none) at the global position.
        std::function<void(const std::optional<CalendarEvent>&, const QPoint& globalPosition)> hover;
    };

    struct Values {
        QList<DayColumn> columns;
        double hourHeight = 96;  // points per hour, positive
        double gutterWidth = TimeGridGeometry::kGutterWidth;
        double fontScale = 1;  // scales every font and the minimum block height
        double topPadding = TimeGridGeometry::kTopPadding;
        std::optional<QColor> accentColor;       // absent: the palette's accent
        std::optional<QColor> windowBackground;  // absent: the desktop's window background
        double fillStrength = 1;
        double itemOpacity = 1;
        bool showsNowLine = true;
        bool allowsDayDrag = true;
        Callbacks callbacks;
    };

    // The gesture in progress.
    struct DragState {
        QString key;  // event key of the grabbed block
        DragMode mode = DragMode::move;
        QPointF origin;         // pointer at the press
        int pressedColumn = 0;  // day column of the grabbed block at the press
        int clickCount = 1;
        double deltaY = 0;
        int deltaDays = 0;   // kept within the shown columns
        bool moved = false;  // the gesture counts as a drag; never cleared while it lasts
        bool fixed = false;  // an event that cannot be changed: a press opens it, a drag does nothing
    };

    struct BlockHit {
        int column = 0;
        int index = 0;
    };

    explicit TimeGridCanvasView(QWidget* parent = nullptr);

    // Replaces every value and redraws; a new hour height or padding changes the height the canvas
    // asks for (contentHeightChanged).
    void setValues(Values values);
    [[nodiscard]] const Values& values() const { return m_values; }
    [[nodiscard]] const std::optional<DragState>& drag() const { return m_drag; }
    // The block's event as drawn: while it is dragged, with the times the drag would give it now.
    [[nodiscard]] CalendarEvent displayedEvent(const Block& block) const;

    [[nodiscard]] double contentHeight() const;
    [[nodiscard]] TimeGridGeometry::Columns columnGeometry() const;
    [[nodiscard]] QRectF frameForBlock(int column, const Block& block) const;
    // The frame as drawn, hit and hovered: moved or resized by the gesture in progress.
    [[nodiscard]] QRectF displayFrameForBlock(int column, const Block& block) const;
    [[nodiscard]] std::optional<BlockHit> hitTestBlock(const QPointF& point) const;
    // Where the pieces of the grabbed event are drawn now; a drag step redraws this before and after.
    [[nodiscard]] QRegion draggedArea() const;

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void contentHeightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void leftPress(QMouseEvent* event, int clickCount);
    void press(const QPointF& point, int clickCount);
    void dragTo(const QPointF& point);
    void release();
    void hoverAt(const QPointF& point, const QPoint& globalPosition);
    void hideHover(const QPoint& globalPosition);
    [[nodiscard]] bool canChange(const CalendarEvent& event) const;
    [[nodiscard]] bool isDragged(const Block& block) const;

    void paintTodayTint(QPainter& painter, const QRectF& dirty,
                        const TimeGridGeometry::Columns& columns) const;
    void paintHours(QPainter& painter, const QRectF& dirty, const TimeGridGeometry::Columns& columns) const;
    void paintSeparators(QPainter& painter, const QRectF& dirty,
                         const TimeGridGeometry::Columns& columns) const;
    void paintBlocks(QPainter& painter, const QRectF& dirty, const TimeGridGeometry::Columns& columns) const;
    void paintNowLine(QPainter& painter, const QRectF& dirty, const TimeGridGeometry::Columns& columns) const;
    [[nodiscard]] QColor accentColor() const;
    [[nodiscard]] QColor windowBackground() const;

    Values m_values;
    std::optional<DragState> m_drag;
};
