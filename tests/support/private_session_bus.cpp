#include "support/private_session_bus.h"

#include "support/child_process.h"
#include "support/patience.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <signal.h>

namespace {

struct Bus {
    QTemporaryDir home;
    QProcess daemon;
    std::unique_ptr<PrivateSessionBus> instance;
};

Bus* g_bus = nullptr;
bool g_busAttempted = false;
QString g_busFailure;

void stopBus() {
    if (!g_bus) {
        return;
    }
    if (g_bus->daemon.state() != QProcess::NotRunning) {
        g_bus->daemon.terminate();
        if (!g_bus->daemon.waitForFinished(3000)) {
            g_bus->daemon.kill();
            g_bus->daemon.waitForFinished(3000);
        }
    }
    delete g_bus;
    g_bus = nullptr;
}

QProcessEnvironment homeEnvironment(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/.runtime"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

QString tailOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("(no log)");
    }
    return QString::fromUtf8(file.readAll().right(600)).trimmed();
}

bool startBus(QString* whyNot) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        *whyNot = QStringLiteral("dbus-daemon is not installed (scripts/setup installs it)");
        return false;
    }
    auto bus = std::make_unique<Bus>();
    if (!bus->home.isValid()) {
        *whyNot = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    const QString home = bus->home.path();
    for (const char* folder : {"/.local/share", "/.config", "/.cache", "/.runtime"}) {
        QDir().mkpath(home + QLatin1String(folder));
    }
    QFile::setPermissions(home + QStringLiteral("/.runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The standard session configuration (so services could also be activated by name), on a socket
    // inside the temporary folder, printing its address on standard output.
    const QString socketAddress = QStringLiteral("unix:path=") + home + QStringLiteral("/.runtime/bus");
    bus->daemon.setProcessEnvironment(homeEnvironment(home));
    bus->daemon.setChildProcessModifier(endWithParent);
    bus->daemon.setStandardErrorFile(home + QStringLiteral("/dbus-daemon.log"));
    bus->daemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                       QStringLiteral("--print-address=1"), QStringLiteral("--address=") + socketAddress});
    if (!bus->daemon.waitForStarted(kTestPatienceMs)) {
        *whyNot = QStringLiteral("dbus-daemon did not start: ") + bus->daemon.errorString();
        return false;
    }
    QByteArray printed;
    const QDeadlineTimer deadline(kTestPatienceMs);
    while (!printed.contains('\n') && !deadline.hasExpired() && bus->daemon.state() == QProcess::Running) {
        bus->daemon.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        printed += bus->daemon.readAllStandardOutput();
    }
    const QString address = QString::fromUtf8(printed.left(printed.indexOf('\n'))).trimmed();
    if (address.isEmpty()) {
        *whyNot = QStringLiteral("dbus-daemon printed no address: ") +
                  tailOf(home + QStringLiteral("/dbus-daemon.log"));
        return false;
    }
    bus->instance = std::make_unique<PrivateSessionBus>(address, home);
    g_bus = bus.release();
    qAddPostRoutine(stopBus);
    return true;
}

}  // namespace

PrivateSessionBus* PrivateSessionBus::start(QString* whyNot) {
    // One attempt per process; a failed one leaves no daemon behind (QProcess ends its process).
    if (!g_busAttempted) {
        g_busAttempted = true;
        startBus(&g_busFailure);
    }
    if (!g_bus) {
        if (whyNot) {
            *whyNot = g_busFailure;
        }
        return nullptr;
    }
    return g_bus->instance.get();
}

void PrivateSessionBus::prepareDaemon(QProcess& daemon, const QString& logName) const {
    QProcessEnvironment environment = homeEnvironment(m_homePath);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    daemon.setProcessEnvironment(environment);
    daemon.setChildProcessModifier(endWithParent);
    daemon.setStandardErrorFile(m_homePath + QLatin1Char('/') + logName);
}

QString PrivateSessionBus::logTail(const QString& logName) const {
    return tailOf(m_homePath + QLatin1Char('/') + logName);
}

QDBusConnection PrivateSessionBus::connect(const QString& name) const {
    return QDBusConnection::connectToBus(m_address, name);
}
