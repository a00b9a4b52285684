#pragma once

#include "platform/notifier.h"

#include <QDBusConnection>
#include <QSet>
#include <QTimer>

#include <optional>

// Notifications through the desktop's notification server (org.freedesktop.Notifications) on the bus
// it is given, with the schedule kept in this process: a precise timer to the next fire time, never set
// more than a minute ahead (timers stop while the computer sleeps), checked again on wake-up. "Now" is
// the shared clock's. Requests survive a restart in a JSON file; a file that cannot be read is moved to
// "recovered" beside it and the schedule starts empty.
//
// A request shows at its fire time, or later while at most ten minutes late (after sleep or at
// start-up); one later than that is dropped. At most kMaxPending requests wait; beyond that the latest
// go. Bus calls are asynchronous: nothing here ever blocks on the server.
class DesktopNotifier final : public Notifier {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxPending = 512;
    static constexpr qint64 kLateLimitMs = 10 * 60 * 1000;
    static constexpr int kLongestWaitMs = 60 * 1000;

    DesktopNotifier(QDBusConnection bus, QString storagePath, QObject* parent = nullptr);
    ~DesktopNotifier() override;

    // True when a notification server answers on the bus.
    QCoro::Task<bool> requestAuthorization() override;
    void add(const NotificationRequest& request) override;
    [[nodiscard]] QList<NotificationRequest> pending() const override;
    void remove(const QStringList& identifiers) override;

    // Takes every request that is due now off the schedule and shows those at most ten minutes late;
    // returns them (their delivery goes on on the bus). The timer calls it.
    QList<NotificationRequest> deliverDue();
    // Writes a change still waiting for the next turn of the event loop.
    void flush();
    // The timer's interval while it is set.
    [[nodiscard]] std::optional<int> armedIntervalMs() const;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void load();
    void scheduleSave();
    void save();
    void arm();
    QCoro::Task<> show(NotificationRequest request);

    QDBusConnection m_bus;
    QString m_storagePath;
    QList<NotificationRequest> m_pending;  // by fire time
    QTimer m_timer;
    bool m_savePending = false;
    QSet<uint> m_shown;  // the server's ids of our notifications still on screen
};
