// Pointer gestures of the month grid: selecting, creating and opening by clicks, the menus, the hover
// card, and moving an event by dragging its chip onto another day.
#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "views/event_menu.h"
#include "views/hover/event_hover_preview.h"
#include "views/hover/make_hover_info.h"
#include "views/month/month_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr double kDragPictureWidth = 150;

}  // namespace

std::optional<MonthView::Hit> MonthView::leftPress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return std::nullopt;
    }
    m_hoverPreview.hide();
    m_pressedChip.reset();
    return hitTest(event->position());
}

void MonthView::mousePressEvent(QMouseEvent* event) {
    const std::optional<Hit> hit = leftPress(event);
    if (!hit) {
        return;
    }
    if (hit->chip) {
        // A single click on a chip does nothing; it may begin a drag.
        m_pressedChip = hit;
        m_pressPosition = event->position();
        return;
    }
    if (hit->moreLine) {
        m_state.openDay(m_cells[hit->cell].day);  // replaces this view
        return;
    }
    // The first click of a double click arrives here too: the day is selected before it is created on.
    if (m_onSelectDate) {
        const auto select = m_onSelectDate;
        select(m_cells[hit->cell].day);
    }
}

void MonthView::mouseDoubleClickEvent(QMouseEvent* event) {
    const std::optional<Hit> hit = leftPress(event);
    if (!hit || hit->moreLine) {
        return;
    }
    if (hit->chip) {
        if (m_onOpenEvent) {
            const auto open = m_onOpenEvent;
            open(m_cells[hit->cell].chips[*hit->chip].event);
        }
    } else if (m_onCreateOn) {
        const auto create = m_onCreateOn;
        create(m_cells[hit->cell].day);
    }
}

void MonthView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        if (m_pressedChip &&
            (event->position() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            const Hit pressed = *m_pressedChip;
            m_pressedChip.reset();
            // An event of a calendar the user cannot write is not picked up.
            if (m_state.canChange(m_cells[pressed.cell].chips[*pressed.chip].event)) {
                startDrag(pressed);
            }
        }
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        hoverAt(event->position());
    }
}

void MonthView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressedChip.reset();
}

void MonthView::leaveEvent(QEvent* event) {
    setHoveredChip(std::nullopt);
    m_hoverPreview.hide();
    QWidget::leaveEvent(event);
}

void MonthView::hoverAt(const QPointF& point) {
    const std::optional<Hit> hit = hitTest(point);
    setCursor(hit && hit->moreLine ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!hit || !hit->chip) {
        setHoveredChip(std::nullopt);
        m_hoverPreview.hide();
        return;
    }
    setHoveredChip(hit);
    const CalendarEvent& event = m_cells[hit->cell].chips[*hit->chip].event;
    const AppState* state = &m_state;
    m_hoverPreview.show(event, [state, shown = event] {
        return makeHoverInfo(shown, *state, state->fontScale.value());  // the scale when the card shows
    });
}

void MonthView::setHoveredChip(const std::optional<Hit>& hit) {
    if (hit == m_hoveredChip) {
        return;
    }
    for (const std::optional<Hit>& changed : {m_hoveredChip, hit}) {
        if (changed && changed->chip) {
            update(chipRect(changed->cell, *changed->chip).toAlignedRect());
        }
    }
    m_hoveredChip = hit;
}

void MonthView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    m_hoverPreview.hide();
    const std::optional<Hit> hit = hitTest(event->pos());
    if (!hit) {
        return;
    }
    if (!hit->chip) {
        showCellMenu(m_cells[hit->cell].day, event->globalPos());
        return;
    }
    const CalendarEvent target = m_cells[hit->cell].chips[*hit->chip].event;
    QMenu* menu = eventMenu(target, m_state, m_onOpenEvent, EventMenuStyle::contextMenu, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void MonthView::showCellMenu(const QDateTime& day, const QPoint& globalPosition) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("cellMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* create = menu->addAction(
        L(QStringLiteral("この日に予定を作成"), QStringLiteral("Create an event on this day")));
    connect(create, &QAction::triggered, this, [this, day] {
        if (m_onCreateOn) {
            const auto callback = m_onCreateOn;
            callback(day);
        }
    });
    menu->popup(globalPosition);
}

QMimeData* MonthView::dragData(const CalendarEvent& event) {
    auto* data = new QMimeData;
    data->setText(event.eventKey());
    return data;
}

void MonthView::startDrag(const Hit& hit) {
    setHoveredChip(std::nullopt);
    m_hoverPreview.hide();
    const EventChipInfo chip = m_cells[hit.cell].chips[*hit.chip];
    const QRectF from = chipRect(hit.cell, *hit.chip);
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(chip.event));
    const QPixmap picture = chipPainter().picture(chip, kDragPictureWidth, devicePixelRatioF());
    drag->setPixmap(picture);
    // The picture is held where the chip was pressed, counted from the chip's leading edge.
    QPointF grab = m_pressPosition - from.topLeft();
    if (isRightToLeft()) {
        grab.setX(kDragPictureWidth - (from.right() - m_pressPosition.x()));
    }
    drag->setHotSpot(QPoint(int(std::clamp(grab.x(), 0.0, kDragPictureWidth - 1)),
                            int(std::clamp(grab.y(), 0.0, from.height() - 1))));
    QPointer<MonthView> self(this);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    if (self) {
        self->m_dropTarget.reset();
        self->update();
    }
}

std::optional<int> MonthView::dropCellFor(const QMimeData* data, const QPointF& point) const {
    // A file manager's drag carries the paths as text too; files belong to the window's document drop.
    if (!data || !data->hasText() || data->hasUrls()) {
        return std::nullopt;
    }
    const std::optional<Hit> hit = hitTest(point);
    return hit ? std::optional<int>(hit->cell) : std::nullopt;
}

void MonthView::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void MonthView::dragMoveEvent(QDragMoveEvent* event) {
    const std::optional<int> cell = dropCellFor(event->mimeData(), event->position());
    if (cell != m_dropTarget) {
        m_dropTarget = cell;
        update();
    }
    if (cell) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MonthView::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    if (m_dropTarget) {
        m_dropTarget.reset();
        update();
    }
}

void MonthView::dropEvent(QDropEvent* event) {
    const std::optional<int> cell = dropCellFor(event->mimeData(), event->position());
    if (m_dropTarget) {
        m_dropTarget.reset();
        update();
    }
    // Dropped text is only a key to look up; anything that names no loaded event is refused.
    const std::optional<CalendarEvent> moved =
        cell ? m_state.eventForKey(event->mimeData()->text()) : std::nullopt;
    if (!moved) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The move shows the new day at once and writes in the background; failures reach the alert.
    m_state.moveEventToDay(*moved, m_cells[*cell].day);
}
