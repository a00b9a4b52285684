#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include "patience.h"

class PrivateSessionBus;

// A desktop notification server (org.freedesktop.Notifications) for tests, on a connection of its own to
// a private bus: it lists the capabilities it is given, records every Notify, and sends ActionInvoked and
// NotificationClosed when a test says so. Ids count from 1, since the notification protocol reserves 0.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    FakeNotificationServer(const PrivateSessionBus& bus, QStringList capabilities);
    ~FakeNotificationServer() override;

    // Whether the server owns its name on the bus.
    [[nodiscard]] bool isServing() const { return m_serving; }
    [[nodiscard]] const QList<Notification>& notifications() const { return m_notifications; }
    // Runs the event loop until `count` notifications have arrived or the time is up.
    bool waitForNotifications(int count, int timeoutMs = kTestPatienceMs);
    // The user clicked the notification `id` (`key` "default": its body).
    void invokeAction(uint id, const QString& key);

public Q_SLOTS:
    Q_SCRIPTABLE QStringList GetCapabilities();
    Q_SCRIPTABLE uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                             const QString& summary, const QString& body, const QStringList& actions,
                             const QVariantMap& hints, int expireTimeout);
    Q_SCRIPTABLE void CloseNotification(uint id);
    Q_SCRIPTABLE QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

Q_SIGNALS:
    Q_SCRIPTABLE void ActionInvoked(uint id, const QString& actionKey);
    Q_SCRIPTABLE void NotificationClosed(uint id, uint reason);

private:
    QString m_connectionName;
    QDBusConnection m_bus;
    QStringList m_capabilities;
    QList<Notification> m_notifications;
    bool m_serving = false;
};
