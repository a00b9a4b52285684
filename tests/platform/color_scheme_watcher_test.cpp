/*
 * Exercises PortalColorSchemeWatcher over real D-Bus traffic. The fixture launches a separate
 * dbus-daemon for a test and gives the watcher one connection to it, while a fake settings object
 * answers on a second connection from its own thread. Tests that need a portal start it before
 * building the watcher, whose initial state comes from reading it; later changes travel as signals
 * from the portal's connection. The last test uses no daemon at all.
 */
#include "platform/color_scheme_watcher.h"
#include "support/patience.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace color_scheme_watcher_test {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// A stand-in for the desktop portal's settings object. Read answers a variant inside a variant, as
// the portals of Debian 12 do.
class FakePortalSettings final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakePortalSettings(uint colorScheme) : m_colorScheme(colorScheme) {}

public Q_SLOTS:
    QDBusVariant Read(const QString& settingsNamespace, const QString& key) {
        if (settingsNamespace == QStringLiteral("org.freedesktop.appearance") &&
            key == QStringLiteral("color-scheme")) {
            // The inner QDBusVariant holds the uint and the outer one is the method's declared
            // return type, so a caller has to unwrap twice to reach the number.
            return QDBusVariant(QVariant::fromValue(QDBusVariant(m_colorScheme)));
        }
        // Other settings get an empty string in the same double wrapping, not a D-Bus error.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
    }

private:
    uint m_colorScheme;
};

// A private session bus, so the tests never see the real desktop's portal.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        // With --nofork the daemon stays the direct child of m_daemon, so kill() in TearDown
        // reaches it.
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        // Waiting for output matters as well as waiting for the start: the address read below is
        // the first thing printed.
        if (!m_daemon.waitForStarted(kTestPatienceMs) || !m_daemon.waitForReadyRead(kTestPatienceMs)) {
            GTEST_SKIP() << "dbus-daemon cannot run here";
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
        ASSERT_TRUE(m_client->isConnected());
    }

    void TearDown() override {
        // The thread has to finish before m_portal is destroyed, or a call could still be running
        // on the object. Tests without a portal never start it.
        if (m_portalThread.isRunning()) {
            m_portalThread.quit();
            m_portalThread.wait();
        }
        m_portal.reset();
        m_client.reset();
        // Qt keeps connections by name for the whole process. Unless the names are released,
        // connectToBus in the next test would return the old connection instead of reaching the
        // new daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    // The portal answers from its own thread: the watcher's first read blocks the main thread.
    void startPortal(uint colorScheme) {
        m_portalConnection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("portal")));
        m_portal = std::make_unique<FakePortalSettings>(colorScheme);
        m_portal->moveToThread(&m_portalThread);
        m_portalThread.start();
        // The object is registered before the service name, so whoever sees the name on the bus
        // can already call Read.
        ASSERT_TRUE(
            m_portalConnection->registerObject(kPortalPath, m_portal.get(), QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_portalConnection->registerService(kPortalService));
    }

    void sendSettingChanged(const QString& settingsNamespace, const QString& key, const QVariant& value) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"));
        // The explicit QDBusVariant makes the third argument travel as a D-Bus variant instead of
        // a bare uint. It is wrapped once here, unlike Read's reply.
        signal << settingsNamespace << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(m_portalConnection->send(signal));
    }

    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_client;
    std::unique_ptr<QDBusConnection> m_portalConnection;
    std::unique_ptr<FakePortalSettings> m_portal;
    QThread m_portalThread;
};

TEST_F(PrivateBus, WithoutAPortalTheDesktopIsLight) {
    PortalColorSchemeWatcher watcher(*m_client);
    EXPECT_FALSE(watcher.prefersDark());
}

TEST_F(PrivateBus, ReadsThePortalsPreferenceAtStart) {
    startPortal(1);
    PortalColorSchemeWatcher watcher(*m_client);
    EXPECT_TRUE(watcher.prefersDark());
}

TEST_F(PrivateBus, NoPreferenceCountsAsLight) {
    startPortal(0);
    PortalColorSchemeWatcher watcher(*m_client);
    EXPECT_FALSE(watcher.prefersDark());
}

TEST_F(PrivateBus, FollowsTheColorSchemeSettingOnly) {
    startPortal(2);
    PortalColorSchemeWatcher watcher(*m_client);
    // Starting from light makes the later 1 a real change.
    ASSERT_FALSE(watcher.prefersDark());
    QSignalSpy changes(&watcher, &ColorSchemeWatcher::changed);

    // The first two signals each match only the namespace or only the key, yet carry the same 1
    // that means dark. D-Bus keeps one sender's order, so they arrive before the matching third.
    sendSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1u);
    sendSettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1u);
    sendSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
    ASSERT_TRUE(changes.wait(kTestPatienceMs));
    EXPECT_TRUE(watcher.prefersDark());
    EXPECT_EQ(changes.count(), 1);

    sendSettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0u);
    // wait() runs the event loop that delivers the signal, and needs a new emission: the earlier
    // one does not satisfy it.
    ASSERT_TRUE(changes.wait(kTestPatienceMs));
    EXPECT_FALSE(watcher.prefersDark());
}

TEST(ColorSchemeWatcherNoBus, AnUnconnectedBusMeansLight) {
    // This constructor only looks up a name and opens nothing, so an unknown name gives a
    // disconnected connection.
    PortalColorSchemeWatcher watcher(QDBusConnection(QStringLiteral("never-connected")));
    EXPECT_FALSE(watcher.prefersDark());
}

}  // namespace

}  // namespace color_scheme_watcher_test

#include "color_scheme_watcher_test.moc"
