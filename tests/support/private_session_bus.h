#pragma once

#include <QDBusConnection>
#include <QString>

class QProcess;

// A private D-Bus session bus for tests: dbus-daemon with the standard session configuration on a socket
// in a temporary folder that stands for HOME, started once per process and stopped when the application
// object goes. Starting it changes nothing in this process: tests connect to it by address, and daemons
// that join it get daemonEnvironment().
class PrivateSessionBus {
public:
    // The running bus, started on first use; nullptr when it cannot run here, with the reason in `whyNot`.
    static PrivateSessionBus* start(QString* whyNot);

    [[nodiscard]] const QString& address() const { return m_address; }
    // The folder that stands for HOME (with .local/share, .config, .cache and .runtime below it).
    [[nodiscard]] const QString& homePath() const { return m_homePath; }
    // Readies a daemon that joins this bus: HOME and the XDG folders in the temporary folder, no display
    // (nothing may prompt), this bus as the session bus, ended with this process, its errors written to
    // `logName` in the temporary folder.
    void prepareDaemon(QProcess& daemon, const QString& logName) const;
    // The end of that log, for a failure message.
    [[nodiscard]] QString logTail(const QString& logName) const;
    // A connection of this process to the bus under `name`; each name is one connection, and one
    // connection can own one service name, so a fake server takes a name of its own.
    [[nodiscard]] QDBusConnection connect(const QString& name) const;

    PrivateSessionBus(QString address, QString homePath)
        : m_address(std::move(address)), m_homePath(std::move(homePath)) {}

private:
    QString m_address;
    QString m_homePath;
};

// Starts the private bus into `variable` or ends the test: CI must run the bus tests, so there it fails;
// elsewhere a machine without dbus-daemon skips with the reason.
#define START_PRIVATE_BUS_OR_SKIP(variable)                                                      \
    PrivateSessionBus* variable = nullptr;                                                       \
    do {                                                                                         \
        QString whyNot;                                                                          \
        variable = PrivateSessionBus::start(&whyNot);                                            \
        if (!variable) {                                                                         \
            if (qEnvironmentVariable("CI") == QLatin1String("true")) {                           \
                FAIL() << "the private session bus could not start: " << whyNot.toStdString();   \
            }                                                                                    \
            GTEST_SKIP() << "the private session bus could not start: " << whyNot.toStdString(); \
        }                                                                                        \
    } while (false)
