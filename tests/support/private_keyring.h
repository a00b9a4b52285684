#pragma once

#include <QString>

// A Secret Service for tests: gnome-keyring's secrets component on the private session bus
// (PrivateSessionBus), whose fresh login keyring lives in the bus's temporary home and is unlocked without
// a prompt. Starting it points DBUS_SESSION_BUS_ADDRESS of this process at the private bus.
//
// It is started once per process and kept until the application object is destroyed: GDBus and libsecret
// keep their session-bus connection for the life of the process, so a second bus could never be reached.
// Start it before anything in the process connects to the session bus.
class PrivateKeyring {
public:
    // The running keyring, started on first use; nullptr when it cannot run here, with the reason in
    // `whyNot` (for GTEST_SKIP).
    static PrivateKeyring* start(QString* whyNot);
    // Whether start() has succeeded in this process.
    [[nodiscard]] static bool isRunning();

    [[nodiscard]] const QString& busAddress() const { return m_busAddress; }
    // The folder that stands for HOME of the bus and the keyring daemon (the keyring file is below it).
    [[nodiscard]] const QString& homePath() const { return m_homePath; }

    PrivateKeyring(QString busAddress, QString homePath)
        : m_busAddress(std::move(busAddress)), m_homePath(std::move(homePath)) {}

private:
    QString m_busAddress;
    QString m_homePath;
};

// Starts the private keyring or ends the test: CI must run the keyring tests, so there it fails; elsewhere a
// machine without the daemons skips with the reason.
#define START_PRIVATE_KEYRING_OR_SKIP()                                                      \
    do {                                                                                     \
        QString whyNot;                                                                      \
        if (!PrivateKeyring::start(&whyNot)) {                                               \
            if (qEnvironmentVariable("CI") == QLatin1String("true")) {                       \
                FAIL() << "the private keyring could not start: " << whyNot.toStdString();   \
            }                                                                                \
            GTEST_SKIP() << "the private keyring could not start: " << whyNot.toStdString(); \
        }                                                                                    \
    } while (false)
