#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

// The moments at which the application looks for fresh data although no timer tick is due: the
// application became active, the calendar day changed, the computer woke from sleep.
class LifecycleEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static LifecycleEvents& shared();
    // Tests and the application entry; nullptr restores the default. Does not take ownership.
    static void setShared(LifecycleEvents* events);

    // The application time zone changed: the next day change comes at another moment.
    virtual void timeZoneChanged() {}

Q_SIGNALS:
    void activated();
    void dayChanged();
    void woke();
};

// The first midnight of `zone` after `now` (the start of the next calendar day there).
[[nodiscard]] QDateTime nextMidnight(const QDateTime& now, const QTimeZone& zone);

// Linux: activation from Qt's application state, the day change from a single-shot timer to the next
// midnight of the application time zone, and wake-up from logind's PrepareForSleep on the system bus
// (ignored where there is none). Timers run on a monotonic clock that stops during suspend, so the
// midnight timer is armed again after every firing, after wake-up and when the zone changes.
class SystemLifecycleEvents final : public LifecycleEvents {
    Q_OBJECT

public:
    explicit SystemLifecycleEvents(QObject* parent = nullptr);

    void timeZoneChanged() override { armDayChange(); }

    // When the armed day-change timer fires, measured from the shared clock's now.
    [[nodiscard]] QDateTime armedDayChange() const { return m_armedFor; }
    [[nodiscard]] int armedIntervalMs() const { return m_dayTimer.interval(); }

public Q_SLOTS:
    // logind's signal: true before sleeping, false after waking.
    void onPrepareForSleep(bool goingToSleep);

private:
    void armDayChange();
    void onDayTimer();

    QTimer m_dayTimer;
    QDateTime m_armedFor;
};
