/*
 * Puts a scripted notification service on a private bus, under the name and path that desktop
 * clients look for. Calls arriving over the bus land in the scriptable slots, which record them in
 * one list; the test waits on that list and sends signals back. Incoming calls need a running
 * event loop, which the wait provides.
 */
#include "support/fake_notification_server.h"

#include "support/private_session_bus.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Qt keeps bus connections by name for the whole process, so two servers under one name would
// share a connection. The counter gives "fake-notification-server-1", then "-2".
QString nextConnectionName() {
    static int counter = 0;
    return QStringLiteral("fake-notification-server-%1").arg(++counter);
}

}  // namespace

FakeNotificationServer::FakeNotificationServer(const PrivateSessionBus& bus, QStringList capabilities)
    : m_connectionName(nextConnectionName()),
      m_bus(bus.connect(m_connectionName)),
      m_capabilities(std::move(capabilities)) {
    // Each step runs only if the one before succeeded. The object is registered before the name,
    // so a client that sees the name taken finds the object already there.
    m_serving =
        m_bus.isConnected() &&
        m_bus.registerObject(
            kPath, this, QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals) &&
        m_bus.registerService(kService);
}

FakeNotificationServer::~FakeNotificationServer() {
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakeNotificationServer::waitForNotifications(int count, int timeoutMs) {
    // Counts all notifications since construction, not new ones: with 2 recorded, waiting for 2
    // returns at once, and waiting for one more means asking for 3.
    return QTest::qWaitFor([&] { return m_notifications.size() >= count; }, timeoutMs);
}

void FakeNotificationServer::invokeAction(uint id, const QString& key) {
    Q_EMIT ActionInvoked(id, key);
}

QStringList FakeNotificationServer::GetCapabilities() {
    return m_capabilities;
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int expireTimeout) {
    // The list only grows, so ids stay unique: the first call gets 1, the second 2.
    const uint id = static_cast<uint>(m_notifications.size()) + 1;
    m_notifications.append({id, appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
    return id;
}

void FakeNotificationServer::CloseNotification(uint id) {
    Q_EMIT NotificationClosed(id, 3);  // closed by a call
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                     QString& specVersion) {
    vendor = QStringLiteral("Daymosaic tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    // The returned name is the first value of the D-Bus reply; the three reference parameters
    // follow it in their order.
    return QStringLiteral("fake-notifications");
}
