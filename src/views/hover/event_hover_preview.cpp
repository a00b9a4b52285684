/*
 * Runs one reusable tooltip window through two delays, one before it appears and one before it
 * goes. show() keeps the event's key and builder and starts the first delay, or goes straight to
 * showPending() when a card is already up; hide() drops the request and starts the second. Each of
 * the two stops the other's timer, so at most one delay runs at a time. When a card is due, the
 * builder makes the record, and putOnScreen() replaces the old card, sizes the window, places it
 * and shows it.
 */
#include "views/hover/event_hover_preview.h"

#include "foundation/clock.h"
#include "logic/hover_placement.h"
#include "views/hover/event_hover_card.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Used only when Qt reports neither a screen under the pointer nor a primary one.
constexpr QRect kFallbackArea(0, 0, 1440, 900);
constexpr double kPreviewCornerRadius = 12;  // the card's own

}  // namespace

EventHoverPreview& EventHoverPreview::shared() {
    // Never released: the card's window must not outlive the application object in a static's
    // destructor.
    static EventHoverPreview* const preview = new EventHoverPreview;
    return *preview;
}

EventHoverPreview::EventHoverPreview(QObject* parent) : QObject(parent) {
    pointerPosition = [] { return QCursor::pos(); };
    connect(&m_pending, &ClockTimer::timeout, this, &EventHoverPreview::showPending);
    connect(&m_hiding, &ClockTimer::timeout, this, &EventHoverPreview::hideNow);
    // Like a floating panel, the card goes away while another application is active.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && m_panel) {
            m_panel->hide();
        }
    });
}

EventHoverPreview::~EventHoverPreview() {
    // The window has no parent widget that would delete it.
    delete m_panel;
}

bool EventHoverPreview::isPanelVisible() const {
    return m_panel && m_panel->isVisible();
}

void EventHoverPreview::runDueDelays() {
    m_pending.fireIfDue();
    m_hiding.fireIfDue();
}

void EventHoverPreview::show(const CalendarEvent& event, Builder builder) {
    m_hiding.stop();  // a show right after a hide keeps the card
    const QString key = event.eventKey();
    // The key alone does not prove that the card is up: when the application loses focus the
    // window is hidden but the key stays.
    if (m_shownKey == key && isPanelVisible()) {
        return;
    }
    if (m_requestedKey == key && m_pending.isActive()) {
        return;  // already waiting for this event: the delay is not restarted
    }
    m_pending.stop();
    m_requestedKey = key;
    // Has to be stored before showPending(), which takes it from here.
    m_builder = std::move(builder);
    if (isPanelVisible()) {
        showPending();  // a card is on screen: switch to the new event at once
        return;
    }
    m_pending.start();
}

// A pointer that leaves 200 ms into the 350 ms wait cancels the card before its builder has run. A
// card already up stays for the hide delay, in which show() can still keep it.
void EventHoverPreview::hide() {
    m_pending.stop();
    m_builder = nullptr;
    m_requestedKey.reset();
    m_hiding.start();
}

void EventHoverPreview::hideNow() {
    m_shownKey.reset();
    if (m_panel) {
        m_panel->hide();
    }
}

void EventHoverPreview::showPending() {
    m_pending.stop();
    // Emptied before it is called, so one request cannot build twice; a further call finds no
    // builder and returns.
    const Builder builder = std::exchange(m_builder, nullptr);
    if (!builder) {
        return;
    }
    putOnScreen(builder());
}

void EventHoverPreview::putOnScreen(const EventHoverInfo& info) {
    if (!m_panel) {
        m_panel = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                           Qt::WindowTransparentForInput);
        m_panel->setObjectName(QStringLiteral("eventHoverPanel"));
        m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
        m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_panel->setAttribute(Qt::WA_TranslucentBackground);
        m_panel->resize(320, 100);
        auto* layout = new QVBoxLayout(m_panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    QLayout* layout = m_panel->layout();
    // A layout item does not own its widget, so the old card is deleted separately.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* card = new EventHoverCard(info, Clock::shared().now());
    layout->addWidget(card);
    // Final already, since the card fixes both dimensions in its constructor.
    const QSize fitting = card->size();
    if (fitting.height() > 0) {
        m_panel->setFixedSize(fitting);
        // Without a compositor the translucent corners would show black: cut them off.
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(fitting)), kPreviewCornerRadius,
                               kPreviewCornerRadius);
        m_panel->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }
    // Placement reads the window's size, so it follows the resizing, and it comes before show() so
    // the card does not flash up at its old position.
    placePanel();
    m_panel->show();
    m_panel->raise();
    m_shownKey = info.event.eventKey();
}

void EventHoverPreview::placePanel() {
    const QPoint pointer = pointerPosition();
    QRect area = kFallbackArea;
    if (QScreen* screen = QGuiApplication::screenAt(pointer)) {
        area = screen->availableGeometry();
    } else if (QScreen* primary = QGuiApplication::primaryScreen()) {
        area = primary->availableGeometry();
    }
    const QPointF position = hoverCardPosition(QPointF(pointer), QSizeF(m_panel->size()), QRectF(area));
    m_panel->move(position.toPoint());
}
