#include "views/time_grid/time_grid_scroll_view.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

TimeGridScrollView::TimeGridScrollView(TimeGridCanvasView::Values values, int scrollToHour, QWidget* parent)
    : QScrollArea(parent), m_canvas(new TimeGridCanvasView) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    // The window's own background shows through.
    viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    m_canvas->setValues(std::move(values));
    m_canvas->setGeometry(0, 0, 800, int(std::ceil(m_canvas->contentHeight())));
    setWidget(m_canvas);
    m_pendingScrollHour = scrollToHour;

    // Blocks keep their text in view while their top is scrolled away, so a scroll redraws all that
    // is visible (and only that).
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_canvas, [this] {
        m_canvas->update(QRect(0, -m_canvas->y(), viewport()->width(), viewport()->height()));
    });
    connect(m_canvas, &TimeGridCanvasView::contentHeightChanged, this, &TimeGridScrollView::fitCanvas);
}

void TimeGridScrollView::apply(TimeGridCanvasView::Values values) {
    m_canvas->setValues(std::move(values));
    fitCanvas();
    applyPendingScroll();
}

void TimeGridScrollView::fitCanvas() {
    const QSize target(viewport()->width(), int(std::ceil(m_canvas->contentHeight())));
    if (m_canvas->size() != target) {
        m_canvas->resize(target);
    }
}

std::optional<double> TimeGridScrollView::pendingScrollY() const {
    if (!m_pendingScrollHour) {
        return std::nullopt;
    }
    // The top of that hour's row, so its hour line is the first thing in view.
    return *m_pendingScrollHour * m_canvas->values().hourHeight + m_canvas->values().topPadding;
}

void TimeGridScrollView::applyPendingScroll() {
    const std::optional<double> pending = pendingScrollY();
    // Sizes are known once the area is on screen; before that they are placeholders.
    if (!pending || !isVisible() || viewport()->height() <= 0 || m_canvas->height() <= 0) {
        return;
    }
    const double maximum = std::max(0, m_canvas->height() - viewport()->height());
    const double y = std::clamp(*pending, 0.0, maximum);
    m_pendingScrollHour.reset();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, int(maximum));
    bar->setValue(int(std::round(y)));
}

bool TimeGridScrollView::viewportEvent(QEvent* event) {
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize) {
        fitCanvas();
        applyPendingScroll();
    }
    return handled;
}

void TimeGridScrollView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    fitCanvas();
    applyPendingScroll();
}
