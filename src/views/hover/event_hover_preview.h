#pragma once

#include "foundation/clock_timer.h"
#include "logic/event_hover_info.h"
#include "models/calendar_event.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// The floating card of the event under the pointer, one for the whole application: shown 0.35 s after
// the pointer comes to rest on an event, switched at once while a card is on screen, and removed 0.05 s
// after the pointer leaves (a new show within that time keeps it). The card's window takes no focus,
// lets clicks through and stays within the visible area of the screen under the pointer. Both delays are
// measured on the shared Clock.
class EventHoverPreview final : public QObject {
    Q_OBJECT

public:
    using Builder = std::function<EventHoverInfo()>;

    static constexpr int kShowDelayMs = 350;
    static constexpr int kHideDelayMs = 50;

    // The application's one preview, made on first use and kept for the rest of the run.
    static EventHoverPreview& shared();

    explicit EventHoverPreview(QObject* parent = nullptr);
    ~EventHoverPreview() override;

    // The builder runs only when the card really comes on screen, at most once per show.
    void show(const CalendarEvent& event, Builder builder);
    void hide();

    [[nodiscard]] bool isWaiting() const { return m_pending.isActive(); }
    // Milliseconds until a waiting card shows, by the clock.
    [[nodiscard]] qint64 waitingMs() const { return m_pending.remainingMs(); }
    [[nodiscard]] bool isHiding() const { return m_hiding.isActive(); }
    [[nodiscard]] const std::optional<QString>& shownKey() const { return m_shownKey; }
    [[nodiscard]] QWidget* panel() const { return m_panel; }
    [[nodiscard]] bool isPanelVisible() const;
    // Shows or removes the card whose delay the clock has passed; the delays' own wake-ups call it.
    void runDueDelays();

    // Where the pointer is; the cursor position unless a test says otherwise.
    std::function<QPoint()> pointerPosition;

private:
    void showPending();
    void putOnScreen(const EventHoverInfo& info);
    void placePanel();
    void hideNow();

    QPointer<QWidget> m_panel;
    ClockTimer m_pending{kShowDelayMs};
    ClockTimer m_hiding{kHideDelayMs};
    Builder m_builder;
    std::optional<QString> m_shownKey;
    std::optional<QString> m_requestedKey;
};
