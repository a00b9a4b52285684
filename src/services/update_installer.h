#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkReply;

// What the installation does around the running process: the hand-over from this instance to the new
// copy. The changes the user made are saved before the new copy starts, so that two copies never write
// the same calendars. Only one instance answers on the single-instance socket, so this one stops
// listening before the new copy starts, and takes the socket back when the new copy does not answer.
class UpdateRelauncher {
public:
    // What became of the writes the user asked for before the new copy may start.
    enum class Writes {
        ended,     // or the user chose to quit without waiting for them
        failed,    // the update stops, and the failure is shown
        calledOff  // the user kept editing, or the application is leaving: the update stops silently
    };

    virtual ~UpdateRelauncher() = default;
    // Waits until the writes the user asked for have ended, once the open editors were asked.
    virtual QCoro::Task<Writes> letWritesEnd() = 0;
    virtual void stopListening() = 0;
    // Starts the executable detached from this process; false when it could not be started.
    virtual bool startDetached(const QString& executable) = 0;
    // Whether an instance answers on the socket within `limit`; waits without blocking the event loop.
    virtual QCoro::Task<bool> waitForAnswer(std::chrono::milliseconds limit) = 0;
    // After a copy that did not answer: ends what was started and listens again.
    virtual void listenAgain() = 0;
    virtual void quit() = 0;
};

// The places of a portable installation: <root>/bin/daymosaic with the marker file beside bin/.
namespace PortableInstall {

inline constexpr const char* kMarker = "daymosaic-portable";
inline constexpr const char* kExecutable = "bin/daymosaic";
// Beside the marker: the copy's version as text ("2.1"). Inside a signed archive it is what the signature
// vouches for, unlike the manifest's "version".
inline constexpr const char* kVersionFile = "daymosaic-version";
inline constexpr qint64 kMaxVersionFileBytes = 64;

// The root of the copy whose executable is `executablePath` (symlinks resolved), when this copy may
// replace itself: the executable is <root>/bin/daymosaic, <root> holds the marker, and <root> and its
// parent belong to this user and are writable by them. Nothing for any other installation.
[[nodiscard]] std::optional<QString> rootOf(const QString& executablePath);
// The version named by the version file of the copy at `root` (a regular file of at most
// kMaxVersionFileBytes, white space trimmed); nothing when there is no such file or it is empty.
[[nodiscard]] std::optional<QString> versionOf(const QString& root);
// The first folder under `folder`, breadth first (entries of a folder in name order), that holds the
// marker and an executable regular file bin/daymosaic. Symbolic links are never followed.
[[nodiscard]] std::optional<QString> findNewCopy(const QString& folder);

}  // namespace PortableInstall

// Installs a signed update archive over a portable copy: downloads it next to the copy (so that the
// exchange is a rename on one file system), checks its Ed25519 signature, unpacks it on a worker thread,
// refuses a copy whose version file does not name a version newer than the running one (an old archive is
// signed as well as a new one: nothing may roll the application back), exchanges the folders keeping the
// old one as "<root>.bak", starts the new copy and quits once it answers; without an answer the old copy
// is put back. One installation at a time.
class UpdateInstaller final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaxArchiveBytes = 512LL * 1024 * 1024;
    static constexpr std::chrono::milliseconds kAnswerLimit{20000};

    struct Config {
        QString executablePath;  // the running executable
        QByteArray publicKey;    // raw 32-byte Ed25519 key; empty: nothing is installed
        std::chrono::milliseconds answerLimit = kAnswerLimit;
        qint64 maxArchiveBytes = kMaxArchiveBytes;
    };

    UpdateInstaller(Config config, UpdateRelauncher& relauncher, QObject* parent = nullptr);

    // The configuration of this build: the running executable and the key the build was made with.
    [[nodiscard]] static Config builtInConfig();
    // The raw key from its base64 text; empty for anything but 32 bytes.
    [[nodiscard]] static QByteArray decodePublicKey(const QString& base64);

    // Whether this copy replaces itself (a portable copy of a build with a key), else updates are
    // only shown in the browser.
    [[nodiscard]] bool canInstall() const;
    [[nodiscard]] bool isInstalling() const { return m_installing; }

    // Runs the whole installation. Returns nothing once the new copy answered (and quit was asked for),
    // or when the update was called off before the new copy started (the old copy is back in place);
    // else the failure's description for the failure alert (empty when there is nothing to add).
    // Nothing is changed on a failure. While one runs, another returns at once with an empty description.
    QCoro::Task<std::optional<QString>> install(QUrl archive, QByteArray signature);

private:
    QCoro::Task<std::optional<QString>> download(const QUrl& archive, const QString& file);
    QCoro::Task<std::optional<QString>> unpackAndSwap(QString root, QString workFolder, QString archive,
                                                      QByteArray signature);
    QCoro::Task<std::optional<QString>> relaunch(QString root);

    Config m_config;
    UpdateRelauncher& m_relauncher;
    QPointer<QNetworkAccessManager> m_network;
    bool m_installing = false;
};

// Lets a reply follow only redirects to safe addresses (https, or http on a loopback host); any other
// ends the reply. For a request with QNetworkRequest::UserVerifiedRedirectPolicy.
void followOnlySafeRedirects(QNetworkReply& reply);
