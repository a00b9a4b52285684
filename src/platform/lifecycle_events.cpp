#include "platform/lifecycle_events.h"

#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"

#include <QDBusConnection>
#include <QGuiApplication>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<LifecycleEvents*> s_replacementEvents{nullptr};
}  // namespace

LifecycleEvents& LifecycleEvents::shared() {
    if (LifecycleEvents* replaced = s_replacementEvents.load()) {
        return *replaced;
    }
    // Never destroyed: its timer must not outlive the application object at exit.
    static auto* events = new SystemLifecycleEvents();
    return *events;
}

void LifecycleEvents::setShared(LifecycleEvents* events) {
    s_replacementEvents.store(events);
}

QDateTime nextMidnight(const QDateTime& now, const QTimeZone& zone) {
    const AppCalendar calendar(zone);
    return calendar.startOfDay(calendar.dateOf(now).addDays(1)).toUTC();
}

SystemLifecycleEvents::SystemLifecycleEvents(QObject* parent) : LifecycleEvents(parent) {
    m_dayTimer.setSingleShot(true);
    m_dayTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dayTimer, &QTimer::timeout, this, &SystemLifecycleEvents::onDayTimer);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive) {
                        Q_EMIT activated();
                    }
                });
    }
    QDBusConnection::systemBus().connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
    armDayChange();
}

void SystemLifecycleEvents::onPrepareForSleep(bool goingToSleep) {
    if (goingToSleep) {
        return;
    }
    armDayChange();
    Q_EMIT woke();
}

void SystemLifecycleEvents::armDayChange() {
    const QDateTime now = Clock::shared().now();
    m_armedFor = nextMidnight(now, appTimeZone());
    // A timer may fire a little early; a second after midnight is surely the new day.
    const qint64 ms = now.msecsTo(m_armedFor) + 1000;
    m_dayTimer.start(static_cast<int>(std::clamp<qint64>(ms, 1000, 48LL * 3600 * 1000)));
}

void SystemLifecycleEvents::onDayTimer() {
    const bool passed = Clock::shared().now() >= m_armedFor;
    armDayChange();
    if (passed) {
        Q_EMIT dayChanged();
    }
}
