#pragma once

#include "platform/window_activation.h"

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>

// One running application per user and configuration folder. A second launch hands what it was asked
// (an address to open, or only to show the main window) to the running one over a local socket and
// exits. The socket lives in the user's runtime folder and only the same user may connect.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // The message of a plain launch.
    static inline const QByteArray kShowMessage = QByteArrayLiteral("show");
    // The argument that asks for the quick-entry panel (for a key binding of the desktop).
    static inline const QString kQuickEntryArgument = QStringLiteral("--quick-entry");

    explicit SingleInstance(QObject* parent = nullptr);

    // "<runtime folder>/daymosaic-<hash of the configuration folder>.socket".
    [[nodiscard]] static QString socketPath(const QString& configDirectory);
    // Gives `message` to a running instance; false when none answered.
    [[nodiscard]] static bool handOver(const QString& socketPath, const QByteArray& message,
                                       int timeoutMs = 2000);
    // The message for a launch with these arguments: the quick-entry panel with the launch's activation
    // token when --quick-entry is given, else the first address of the scheme given, else show.
    [[nodiscard]] static QByteArray messageForArguments(const QStringList& arguments,
                                                        const ActivationToken& launchToken = {});
    // The activation token of a message that asks for the quick-entry panel; nothing for other messages.
    [[nodiscard]] static std::optional<ActivationToken> quickEntryRequest(const QByteArray& message);

    // Starts listening; false when another instance answers on the path. A socket file left by a crashed
    // instance (nobody answers on it) is replaced.
    bool listen(const QString& socketPath);
    // Stops answering (a new copy of the application takes the socket over); listen() again to resume.
    void close();
    [[nodiscard]] bool isListening() const { return m_server.isListening(); }

Q_SIGNALS:
    void messageReceived(const QByteArray& message);

private:
    void onNewConnection();

    QLocalServer m_server;
};
