/*
 * Lets one process own a local socket while later launches pass it a single line of text. A launch
 * builds the path with socketPath, turns its arguments into a message with messageForArguments and
 * tries handOver; if nobody answers, listen makes it the owner. In the owner, onNewConnection
 * reads one line per connection, closes it and emits messageReceived, whose text quickEntryRequest
 * can sort into quick-entry requests and others.
 */
#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Compared with the bytes waiting before a line is looked for, so a peer that never sends a
// newline is cut off once more than 65,536 bytes have gathered.
constexpr qsizetype kMaxMessageBytes = 64 * 1024;
const QByteArray kQuickEntryMessage = QByteArrayLiteral("quick-entry");

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

QString SingleInstance::socketPath(const QString& configDirectory) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        // Never a folder that other users can write to: they could listen there in our place.
        runtime = configDirectory;
    }
    // cleanPath makes "/a/b/" and "/a/b" give the same hash and so the same socket. Sixteen hex
    // digits keep the name short, as Unix socket paths have a small length limit.
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(configDirectory).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QDir(runtime).filePath(QStringLiteral("daymosaic-") + QString::fromLatin1(hash) +
                                  QStringLiteral(".socket"));
}

bool SingleInstance::handOver(const QString& socketPath, const QByteArray& message, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    // The newline ends the message for the reader, so the message itself must not hold one: only
    // its first line would be read.
    socket.write(message + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // The running instance closes the connection once it has read the line.
    socket.waitForDisconnected(timeoutMs);
    // Also true when the wait above ran out, since the bytes were already written. Each of the
    // three waits gets the full timeout, so the default can add up to six seconds.
    return true;
}

QByteArray SingleInstance::messageForArguments(const QStringList& arguments,
                                               const ActivationToken& launchToken) {
    // The search starts at 1 to skip the program's own name; a missing argument gives -1.
    if (arguments.indexOf(kQuickEntryArgument, 1) > 0) {
        const QByteArray token = launchToken.encoded();
        return token.isEmpty() ? kQuickEntryMessage : kQuickEntryMessage + ' ' + token;
    }
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i]);
        if (url.isValid() && url.scheme().compare(QLatin1String("daymosaic"), Qt::CaseInsensitive) == 0) {
            return url.toEncoded();
        }
    }
    return kShowMessage;
}

std::optional<ActivationToken> SingleInstance::quickEntryRequest(const QByteArray& message) {
    if (message == kQuickEntryMessage) {
        return ActivationToken();
    }
    // The space belongs to the prefix: "quick-entry abc" yields the token text "abc", while
    // "quick-entryabc" is no request.
    if (message.startsWith(kQuickEntryMessage + ' ')) {
        return ActivationToken::decoded(message.mid(kQuickEntryMessage.size() + 1));
    }
    return std::nullopt;
}

bool SingleInstance::listen(const QString& socketPath) {
    // Listening replaces any file at the path, so first make sure nobody answers on it.
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    if (probe.waitForConnected(500)) {
        return false;
    }
    QLocalServer::removeServer(socketPath);
    return m_server.listen(socketPath);
}

void SingleInstance::close() {
    m_server.close();
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxMessageBytes) {
                socket->disconnectFromServer();
                return;
            }
            // A partial line stays in the socket's buffer until more bytes bring the next
            // readyRead.
            if (!socket->canReadLine()) {
                return;
            }
            const QByteArray message = socket->readLine().trimmed();
            socket->disconnectFromServer();
            Q_EMIT messageReceived(message);
        });
    }
}
