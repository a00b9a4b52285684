#include "support/private_keyring.h"

#include "support/patience.h"
#include "support/private_session_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <memory>

namespace {

// The keyring daemon refuses to create the login keyring from an empty password (it would prompt for
// one), so the throwaway keyring gets this fixed one.
constexpr char kKeyringPassword[] = "daymosaic-test-keyring";

struct Processes {
    QProcess keyring;
    std::unique_ptr<PrivateKeyring> instance;
};

Processes* g_processes = nullptr;
bool g_keyringAttempted = false;
QString g_keyringFailure;

void stopProcesses() {
    if (!g_processes) {
        return;
    }
    if (g_processes->keyring.state() != QProcess::NotRunning) {
        g_processes->keyring.terminate();
        if (!g_processes->keyring.waitForFinished(3000)) {
            g_processes->keyring.kill();
            g_processes->keyring.waitForFinished(3000);
        }
    }
    delete g_processes;
    g_processes = nullptr;
}

// Waits until the keyring daemon serves the Secret Service on the bus with a default collection.
bool waitForDefaultCollection(const PrivateSessionBus& privateBus, QString* whyNot) {
    const QString connectionName = QStringLiteral("daymosaic-private-keyring-probe");
    bool ready = false;
    {
        QDBusConnection bus = privateBus.connect(connectionName);
        if (!bus.isConnected()) {
            *whyNot = QStringLiteral("cannot connect to the private bus: ") + bus.lastError().message();
        } else {
            QString lastProblem = QStringLiteral("org.freedesktop.secrets never appeared on the private bus");
            const QDeadlineTimer deadline(kTestPatienceMs);
            while (!deadline.hasExpired()) {
                if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))) {
                    QDBusMessage call = QDBusMessage::createMethodCall(
                        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
                    call << QStringLiteral("default");
                    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, 2000);
                    if (reply.isValid() && reply.value().path() != QLatin1String("/")) {
                        ready = true;
                        break;
                    }
                    lastProblem = reply.isValid()
                                      ? QStringLiteral("the keyring daemon has no default collection")
                                      : QStringLiteral("ReadAlias failed: ") + reply.error().message();
                }
                QThread::msleep(50);
            }
            if (!ready) {
                *whyNot = lastProblem;
            }
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return ready;
}

bool startProcesses(QString* whyNot) {
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
        *whyNot = QStringLiteral("gnome-keyring-daemon is not installed (scripts/setup installs it)");
        return false;
    }
    PrivateSessionBus* bus = PrivateSessionBus::start(whyNot);
    if (!bus) {
        return false;
    }
    auto processes = std::make_unique<Processes>();

    // The keyring daemon in the foreground (so it stays our child), only the secrets component, reading
    // the login keyring's password from standard input: the keyring is created and unlocked at once.
    const QString log = QStringLiteral("gnome-keyring-daemon.log");
    bus->prepareDaemon(processes->keyring, log);
    processes->keyring.setStandardOutputFile(QProcess::nullDevice());
    processes->keyring.start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!processes->keyring.waitForStarted(kTestPatienceMs)) {
        *whyNot = QStringLiteral("gnome-keyring-daemon did not start: ") + processes->keyring.errorString();
        return false;
    }
    processes->keyring.write(kKeyringPassword);
    processes->keyring.closeWriteChannel();
    processes->keyring.waitForBytesWritten(kTestPatienceMs);

    if (!waitForDefaultCollection(*bus, whyNot)) {
        *whyNot += QStringLiteral("; gnome-keyring-daemon said: ") + bus->logTail(log);
        return false;
    }

    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    processes->instance.reset(new PrivateKeyring(bus->address(), bus->homePath()));
    g_processes = processes.release();
    qAddPostRoutine(stopProcesses);
    return true;
}

}  // namespace

PrivateKeyring* PrivateKeyring::start(QString* whyNot) {
    // One attempt per process; a failed one leaves no daemon behind (QProcess ends its process).
    if (!g_keyringAttempted) {
        g_keyringAttempted = true;
        startProcesses(&g_keyringFailure);
    }
    if (!g_processes) {
        if (whyNot) {
            *whyNot = g_keyringFailure;
        }
        return nullptr;
    }
    return g_processes->instance.get();
}

bool PrivateKeyring::isRunning() {
    return g_processes != nullptr;
}
