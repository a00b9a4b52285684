#include "views/nav_gesture_monitor.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

NavGestureMonitor::NavGestureMonitor(QObject* parent) : QObject(parent) {}

NavGestureMonitor::~NavGestureMonitor() {
    stop();
}

void NavGestureMonitor::start() {
    stop();
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        m_started = true;
    }
}

void NavGestureMonitor::stop() {
    if (m_started) {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->removeEventFilter(this);
        }
        m_started = false;
    }
}

bool NavGestureMonitor::eventFilter(QObject* watched, QEvent* event) {
    // Input reaches a window first and is then handed on to its widgets (and their parents): looking
    // at the window's delivery alone sees every event once.
    switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (button != Qt::BackButton && button != Qt::ForwardButton) {
                return false;
            }
            if (!watched->isWindowType()) {
                return true;  // the step was taken at the window: no widget acts on this release
            }
            button == Qt::BackButton ? onBack() : onForward();
            // The window itself must see the release: it ends the mouse grab that the press gave the
            // widget under the pointer, which would otherwise take every later move of the mouse.
            return false;
        }
        case QEvent::Wheel:
            if (watched->isWindowType()) {
                followSwipe(*static_cast<QWheelEvent*>(event));
            }
            return false;  // scrolling carries on as usual
        default:
            return false;
    }
}

void NavGestureMonitor::followSwipe(const QWheelEvent& wheel) {
    const Qt::ScrollPhase phase = wheel.phase();
    if (phase == Qt::NoScrollPhase) {
        return;  // a plain mouse wheel
    }
    if (phase == Qt::ScrollBegin) {
        m_swipeActive = true;
        m_swipeFired = false;
        m_swipeX = 0;
        m_swipeY = 0;
    }
    // Momentum after the fingers left comes with its own phase and never adds to the sums.
    if ((phase == Qt::ScrollBegin || (m_swipeActive && phase == Qt::ScrollUpdate)) && !m_swipeFired) {
        m_swipeX += wheel.pixelDelta().x();
        m_swipeY += wheel.pixelDelta().y();
        if (std::abs(m_swipeX) > kSwipeDistance &&
            std::abs(m_swipeX) > kSwipeDominance * std::abs(m_swipeY)) {
            m_swipeFired = true;
            if (m_swipeX > 0) {
                onBack();
            } else {
                onForward();
            }
        }
    }
    if (phase == Qt::ScrollEnd) {
        m_swipeActive = false;
    }
}
