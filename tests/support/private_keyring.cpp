#include "support/private_keyring.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <signal.h>
#include <sys/prctl.h>

namespace {

// The keyring daemon refuses to create the login keyring from an empty password (it would prompt for
// one), so the throwaway keyring gets this fixed one.
constexpr char kKeyringPassword[] = "daymosaic-test-keyring";
constexpr int kStartTimeoutMs = 15000;

struct Processes {
    QTemporaryDir home;
    QProcess bus;
    QProcess keyring;
    std::unique_ptr<PrivateKeyring> instance;
};

Processes* g_processes = nullptr;
bool g_attempted = false;
QString g_failure;

void stopProcesses() {
    if (!g_processes) {
        return;
    }
    for (QProcess* process : {&g_processes->keyring, &g_processes->bus}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }
    delete g_processes;
    g_processes = nullptr;
}

// The daemons end with this process even when it crashes and its clean-up never runs.
void endWithParent() {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

QProcessEnvironment daemonEnvironment(const QString& home, const QString& busAddress) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/.runtime"));
    // No display: the daemon must never try to show a prompt.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (busAddress.isEmpty()) {
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    } else {
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    }
    return environment;
}

QString logTail(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("(no log)");
    }
    return QString::fromUtf8(file.readAll().right(600)).trimmed();
}

// Waits until the keyring daemon serves the Secret Service on the bus with a default collection.
bool waitForDefaultCollection(const QString& busAddress, QString* whyNot) {
    const QString connectionName = QStringLiteral("daymosaic-private-keyring-probe");
    bool ready = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
        if (!bus.isConnected()) {
            *whyNot = QStringLiteral("cannot connect to the private bus: ") + bus.lastError().message();
        } else {
            QString lastProblem = QStringLiteral("org.freedesktop.secrets never appeared on the private bus");
            const QDeadlineTimer deadline(kStartTimeoutMs);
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
    for (const char* program : {"dbus-daemon", "gnome-keyring-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            *whyNot =
                QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(program));
            return false;
        }
    }
    auto processes = std::make_unique<Processes>();
    if (!processes->home.isValid()) {
        *whyNot = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    const QString home = processes->home.path();
    for (const char* folder : {"/.local/share", "/.config", "/.cache", "/.runtime"}) {
        QDir().mkpath(home + QLatin1String(folder));
    }
    QFile::setPermissions(home + QStringLiteral("/.runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The bus: the standard session configuration (so the keyring could also be activated by name), on a
    // socket inside the temporary folder, printing its address on standard output.
    const QString socketAddress = QStringLiteral("unix:path=") + home + QStringLiteral("/.runtime/bus");
    processes->bus.setProcessEnvironment(daemonEnvironment(home, {}));
    processes->bus.setChildProcessModifier(endWithParent);
    processes->bus.setStandardErrorFile(home + QStringLiteral("/dbus-daemon.log"));
    processes->bus.start(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
         QStringLiteral("--print-address=1"), QStringLiteral("--address=") + socketAddress});
    if (!processes->bus.waitForStarted(kStartTimeoutMs)) {
        *whyNot = QStringLiteral("dbus-daemon did not start: ") + processes->bus.errorString();
        return false;
    }
    QByteArray printed;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!printed.contains('\n') && !deadline.hasExpired() && processes->bus.state() == QProcess::Running) {
        processes->bus.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        printed += processes->bus.readAllStandardOutput();
    }
    const QString busAddress = QString::fromUtf8(printed.left(printed.indexOf('\n'))).trimmed();
    if (busAddress.isEmpty()) {
        *whyNot = QStringLiteral("dbus-daemon printed no address: ") +
                  logTail(home + QStringLiteral("/dbus-daemon.log"));
        return false;
    }

    // The keyring daemon in the foreground (so it stays our child), only the secrets component, reading
    // the login keyring's password from standard input: the keyring is created and unlocked at once.
    processes->keyring.setProcessEnvironment(daemonEnvironment(home, busAddress));
    processes->keyring.setChildProcessModifier(endWithParent);
    processes->keyring.setStandardOutputFile(QProcess::nullDevice());
    processes->keyring.setStandardErrorFile(home + QStringLiteral("/gnome-keyring-daemon.log"));
    processes->keyring.start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!processes->keyring.waitForStarted(kStartTimeoutMs)) {
        *whyNot = QStringLiteral("gnome-keyring-daemon did not start: ") + processes->keyring.errorString();
        return false;
    }
    processes->keyring.write(kKeyringPassword);
    processes->keyring.closeWriteChannel();
    processes->keyring.waitForBytesWritten(kStartTimeoutMs);

    if (!waitForDefaultCollection(busAddress, whyNot)) {
        *whyNot += QStringLiteral("; gnome-keyring-daemon said: ") +
                   logTail(home + QStringLiteral("/gnome-keyring-daemon.log"));
        return false;
    }

    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress.toUtf8());
    processes->instance.reset(new PrivateKeyring(busAddress, home));
    g_processes = processes.release();
    qAddPostRoutine(stopProcesses);
    return true;
}

}  // namespace

PrivateKeyring* PrivateKeyring::start(QString* whyNot) {
    // One attempt per process; a failed one leaves no daemon behind (QProcess ends its process).
    if (!g_attempted) {
        g_attempted = true;
        startProcesses(&g_failure);
    }
    if (!g_processes) {
        if (whyNot) {
            *whyNot = g_failure;
        }
        return nullptr;
    }
    return g_processes->instance.get();
}

bool PrivateKeyring::isRunning() {
    return g_processes != nullptr;
}
