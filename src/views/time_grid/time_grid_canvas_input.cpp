// Pointer gestures of the time-grid canvas: press, drag, release, hover and the context menu.
#include "foundation/app_time_zone.h"
#include "views/time_grid/time_grid_canvas_view.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

void TimeGridCanvasView::mousePressEvent(QMouseEvent* event) {
    leftPress(event, 1);
}

// The second press of a double click arrives here instead of as a press.
void TimeGridCanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    leftPress(event, 2);
}

// Only the left button starts a gesture; the menu comes from the context-menu event.
void TimeGridCanvasView::leftPress(QMouseEvent* event, int clickCount) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The hover is withdrawn before press() runs, because press() may call createOn, and a
    // callback may replace the values this widget works on.
    hideHover(event->globalPosition().toPoint());
    press(event->position(), clickCount);
}

void TimeGridCanvasView::mouseMoveEvent(QMouseEvent* event) {
    // buttons() tells what is held during the move: a drag goes on while the left button is down,
    // even with another one held too. With just another button down, neither a drag nor a hover
    // happens.
    if (event->buttons() & Qt::LeftButton) {
        dragTo(event->position());
    } else if (event->buttons() == Qt::NoButton) {
        hoverAt(event->position(), event->globalPosition().toPoint());
    }
}

void TimeGridCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go of another button must not end a left-button drag, so m_drag stays as it is.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    release();
}

void TimeGridCanvasView::leaveEvent(QEvent* event) {
    // Drops the resize cursor hoverAt() may have set at a block's edge.
    unsetCursor();
    hideHover(QCursor::pos());
    QWidget::leaveEvent(event);
}

void TimeGridCanvasView::wheelEvent(QWheelEvent* event) {
    // Scrolling moves the blocks under a resting pointer, so what was hovered no longer fits.
    hideHover(event->globalPosition().toPoint());
    event->ignore();  // the enclosing scroll area scrolls
}

void TimeGridCanvasView::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted even when no block is hit, so the request does not travel on to the parent widget.
    event->accept();
    const std::optional<BlockHit> hit = hitTestBlock(event->pos());
    if (!hit || !m_values.callbacks.contextMenu) {
        return;
    }
    // The event and the callback are copied first: the callback may replace m_values, which would
    // destroy the function while it runs and the event it was handed by reference.
    const CalendarEvent grabbed = m_values.columns[hit->column].blocks[hit->index].event;
    const auto callback = m_values.callbacks.contextMenu;
    callback(grabbed, event->globalPos());
}

// On a block this just records the gesture; opening, moving and resizing wait for release(). On
// empty space a double click asks for a new event at once.
void TimeGridCanvasView::press(const QPointF& point, int clickCount) {
    if (const std::optional<BlockHit> hit = hitTestBlock(point)) {
        const Block& block = m_values.columns[hit->column].blocks[hit->index];
        const QRectF frame = displayFrameForBlock(hit->column, block);
        // The values are given by position and must follow the order of DragState's members. The
        // block is remembered by its event key, not by index or pointer, so the gesture stays
        // valid when setValues() replaces the blocks during it.
        m_drag = DragState{block.event.eventKey(),
                           TimeGridGeometry::dragModeAt(frame, point.y(), block),
                           point,
                           hit->column,
                           clickCount,
                           0,
                           0,
                           false,
                           !canChange(block.event)};
        return;
    }
    // Without a gesture, the moves and the release that follow this press do nothing.
    m_drag.reset();
    // Only a double click on an empty hour creates (a triple click arrives as a single press).
    if (clickCount != 2) {
        return;
    }
    const std::optional<int> column = columnGeometry().indexAt(point.x());
    if (!column || !m_values.callbacks.createOn) {
        return;
    }
    const int hour = TimeGridGeometry::hourAt(point.y(), m_values.hourHeight, m_values.topPadding);
    const std::optional<QDateTime> start =
        TimeGridGeometry::startOfHour(m_values.columns[*column].day, hour, appTimeZone());
    // When the hour has no start on that day, nothing is created.
    if (start) {
        const auto callback = m_values.callbacks.createOn;
        callback(*start);
    }
}

void TimeGridCanvasView::dragTo(const QPointF& point) {
    if (!m_drag || m_drag->fixed) {
        return;
    }
    // Taken before the deltas change, because draggedArea() reads them through m_drag. Taken
    // later, the old place would not be redrawn and the block would leave a trail.
    const QRegion before = draggedArea();
    // Measured from the press, not from the previous move, so snapping and rounding do not add up
    // over a long drag.
    m_drag->deltaY = point.y() - m_drag->origin.y();
    if (m_drag->mode == DragMode::move && m_values.allowsDayDrag) {
        // Kept within the shown columns, so a release beyond the view never moves the event to a day
        // that is not shown.
        m_drag->deltaDays =
            TimeGridGeometry::dayShift(point.x() - m_drag->origin.x(), columnGeometry().dayStep(),
                                       m_drag->pressedColumn, int(m_values.columns.size()));
    }
    // Moving sideways counts only once it reaches another day. After the threshold is passed,
    // dragging back to the start does not turn the gesture into a click again: release() then
    // finds 0 minutes and 0 days and reports nothing.
    if (std::abs(m_drag->deltaY) > TimeGridGeometry::kDragThreshold || m_drag->deltaDays != 0) {
        m_drag->moved = true;
    }
    // Only the grabbed event's pieces change, where they were and where they are now.
    update(before | draggedArea());
}

// An event cut at midnight has pieces in several columns; isDragged() matches them by key, and
// their areas are joined. Without a gesture the region is empty.
QRegion TimeGridCanvasView::draggedArea() const {
    QRegion area;
    if (!m_drag) {
        return area;
    }
    for (int d = 0; d < m_values.columns.size(); ++d) {
        for (const Block& block : m_values.columns[d].blocks) {
            if (isDragged(block)) {
                // A little more than the frame: its edges are drawn smoothed.
                area |= displayFrameForBlock(d, block).adjusted(-2, -2, 2, 2).toAlignedRect();
            }
        }
    }
    return area;
}

void TimeGridCanvasView::release() {
    if (!m_drag) {
        return;
    }
    // The gesture is copied and ended before the callbacks, so a redraw they cause shows the
    // blocks where the values put them, not where the pointer left them.
    const DragState drag = *m_drag;
    m_drag.reset();
    update();

    std::optional<CalendarEvent> grabbed;
    // The event is looked up again because the values may have changed since the press. If it is
    // gone, nothing is reported. The first piece found will do, as each piece carries the whole
    // event.
    for (const DayColumn& column : m_values.columns) {
        for (const Block& block : column.blocks) {
            if (block.event.eventKey() == drag.key) {
                grabbed = block.event;
                break;
            }
        }
        if (grabbed) {
            break;
        }
    }
    if (!grabbed) {
        return;
    }
    // Callbacks may replace the values (or end the view), so they work on copies and come last.
    const Callbacks callbacks = m_values.callbacks;
    // An event that cannot be changed also ends up here, since dragTo() leaves `moved` false for
    // it; a double click still opens it.
    if (!drag.moved) {
        if (drag.clickCount >= 2 && callbacks.openEvent) {
            callbacks.openEvent(*grabbed);
        }
        return;
    }
    // With 96 points per hour, a drag of 48 points down gives 30 minutes.
    const int minutes = TimeGridGeometry::snappedMinutes(drag.deltaY, m_values.hourHeight);
    switch (drag.mode) {
        case DragMode::move:
            // A move straight to another day has 0 minutes and is still reported.
            if ((minutes != 0 || drag.deltaDays != 0) && callbacks.moveEvent) {
                callbacks.moveEvent(*grabbed, minutes, drag.deltaDays);
            }
            break;
        case DragMode::resizeTop:
            if (minutes != 0 && callbacks.resizeStart) {
                callbacks.resizeStart(*grabbed, minutes);
            }
            break;
        case DragMode::resizeBottom:
            if (minutes != 0 && callbacks.resizeEnd) {
                callbacks.resizeEnd(*grabbed, minutes);
            }
            break;
    }
}

void TimeGridCanvasView::hoverAt(const QPointF& point, const QPoint& globalPosition) {
    const std::optional<BlockHit> hit = hitTestBlock(point);
    if (!hit) {
        unsetCursor();
        hideHover(globalPosition);
        return;
    }
    const Block& block = m_values.columns[hit->column].blocks[hit->index];
    // canChange() is asked first, so a fixed event keeps the plain arrow at its edges too.
    const bool onEdge =
        canChange(block.event) && TimeGridGeometry::dragModeAt(displayFrameForBlock(hit->column, block),
                                                               point.y(), block) != DragMode::move;
    setCursor(onEdge ? Qt::SizeVerCursor : Qt::ArrowCursor);
    if (m_values.callbacks.hover) {
        const CalendarEvent hovered = block.event;
        const auto callback = m_values.callbacks.hover;
        // Called for each pointer move over the block, not just on entering it, so the receiver
        // must cope with repeats.
        callback(hovered, globalPosition);
    }
}

bool TimeGridCanvasView::canChange(const CalendarEvent& event) const {
    return !m_values.callbacks.canChange || m_values.callbacks.canChange(event);
}

// Sends "no block" without remembering whether a hover was shown, so the receiver can get it
// several times in a row.
void TimeGridCanvasView::hideHover(const QPoint& globalPosition) {
    if (m_values.callbacks.hover) {
        const auto callback = m_values.callbacks.hover;
        callback(std::nullopt, globalPosition);
    }
}
