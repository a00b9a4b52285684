#include "services/update_installer.h"

#include "foundation/endpoints.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "logic/update_manifest.h"
#include "platform/signature_check.h"
#include "platform/zip_extraction.h"
#include "services/reply_timeout.h"
#include "services/service_network.h"
#include "services/update_checker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQueue>
#include <QUuid>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <unistd.h>
#include <cerrno>
#include <cstdio>

#ifndef DAYMOSAIC_UPDATE_PUBLIC_KEY
#define DAYMOSAIC_UPDATE_PUBLIC_KEY ""
#endif

namespace {

bool ownedAndWritable(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && info.ownerId() == ::getuid() &&
           ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool isRegularFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// rename(2) of a whole folder; the error's text on failure.
std::optional<QString> moveFolder(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        return systemErrorText(errno);
    }
    return std::nullopt;
}

QString extractionProblemText(ZipExtraction::Problem problem) {
    switch (problem) {
        case ZipExtraction::Problem::notAnArchive:
            return L(QStringLiteral("ダウンロードしたファイルはアーカイブではありません。"),
                     QStringLiteral("The download is not an archive."));
        case ZipExtraction::Problem::unsafeEntry:
            return L(QStringLiteral("アーカイブに安全でない項目があります。"),
                     QStringLiteral("The archive holds an unsafe entry."));
        case ZipExtraction::Problem::tooManyEntries:
        case ZipExtraction::Problem::tooLarge:
            return L(QStringLiteral("アーカイブが大きすぎます。"),
                     QStringLiteral("The archive is too large."));
        case ZipExtraction::Problem::unreadableEntry:
            return L(QStringLiteral("アーカイブを読み取れませんでした。"),
                     QStringLiteral("The archive could not be read."));
        case ZipExtraction::Problem::writeFailed:
            return L(QStringLiteral("アーカイブを展開できませんでした。"),
                     QStringLiteral("The archive could not be unpacked."));
    }
    return {};
}

QString signatureFailureText() {
    return L(QStringLiteral("ダウンロードしたファイルの署名を確認できませんでした。"),
             QStringLiteral("The download's signature could not be verified."));
}

// What the worker thread found: a problem, a bad signature, or the new copy's folder and version.
struct Unpacked {
    bool signatureFailed = false;
    std::optional<ZipExtraction::Problem> problem;
    std::optional<QString> newCopy;
    std::optional<QString> version;
};

// Nothing when `version` may replace the running copy, else the refusal's text; the refusal is logged.
std::optional<QString> refusedVersion(const std::optional<QString>& version) {
    const QString running = UpdateChecker::localVersion();
    if (!version) {
        SyncLog::log(QStringLiteral("アップデートを中止しました: アーカイブに版の記載がありません"));
        return L(QStringLiteral("アップデートに版の記載がありません。"),
                 QStringLiteral("The update does not say which version it is."));
    }
    if (!UpdateManifest::isNewerVersion(*version, running)) {
        SyncLog::log(
            QStringLiteral("アップデートを中止しました: アーカイブの版 %1 は今の版 %2 より新しくありません")
                .arg(*version, running));
        return Lf(QStringLiteral("アップデートの版 %1$@ は、今の版 %2$@ より新しくありません。"),
                  QStringLiteral("The update's version %1$@ is not newer than this version, %2$@."), *version,
                  running);
    }
    return std::nullopt;
}

}  // namespace

namespace PortableInstall {

std::optional<QString> rootOf(const QString& executablePath) {
    const QString executable = QFileInfo(executablePath).canonicalFilePath();
    if (executable.isEmpty() || !isRegularFile(executable)) {
        return std::nullopt;
    }
    const QString root = QFileInfo(QFileInfo(executable).path()).path();
    if (QDir(root).filePath(QLatin1String(kExecutable)) != executable ||
        !isRegularFile(QDir(root).filePath(QLatin1String(kMarker)))) {
        return std::nullopt;
    }
    if (root == QDir::rootPath() || !ownedAndWritable(root) || !ownedAndWritable(QFileInfo(root).path())) {
        return std::nullopt;
    }
    return root;
}

std::optional<QString> versionOf(const QString& root) {
    const QString path = QDir(root).filePath(QLatin1String(kVersionFile));
    QFile file(path);
    if (!isRegularFile(path) || file.size() > kMaxVersionFileBytes || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QString version = QString::fromUtf8(file.read(kMaxVersionFileBytes)).trimmed();
    if (version.isEmpty()) {
        return std::nullopt;
    }
    return version;
}

std::optional<QString> findNewCopy(const QString& folder) {
    QQueue<QString> pending;
    pending.enqueue(folder);
    while (!pending.isEmpty()) {
        const QDir dir(pending.dequeue());
        for (const QFileInfo& entry : dir.entryInfoList(
                 QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
            const QDir candidate(entry.filePath());
            const QFileInfo executable(candidate.filePath(QLatin1String(kExecutable)));
            if (isRegularFile(candidate.filePath(QLatin1String(kMarker))) &&
                isRegularFile(executable.filePath()) && executable.isExecutable() &&
                !QFileInfo(candidate.filePath(QStringLiteral("bin"))).isSymLink()) {
                return entry.filePath();
            }
            pending.enqueue(entry.filePath());
        }
    }
    return std::nullopt;
}

}  // namespace PortableInstall

void followOnlySafeRedirects(QNetworkReply& reply) {
    QObject::connect(&reply, &QNetworkReply::redirected, &reply, [&reply](const QUrl& target) {
        if (Endpoints::isSecureAddress(target)) {
            Q_EMIT reply.redirectAllowed();
        } else {
            reply.abort();
        }
    });
}

UpdateInstaller::UpdateInstaller(Config config, UpdateRelauncher& relauncher, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_relauncher(relauncher) {}

UpdateInstaller::Config UpdateInstaller::builtInConfig() {
    return Config{QCoreApplication::applicationFilePath(),
                  decodePublicKey(QStringLiteral(DAYMOSAIC_UPDATE_PUBLIC_KEY)), kAnswerLimit,
                  kMaxArchiveBytes};
}

QByteArray UpdateInstaller::decodePublicKey(const QString& base64) {
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != SignatureCheck::kPublicKeyBytes) {
        return {};
    }
    return decoded.decoded;
}

bool UpdateInstaller::canInstall() const {
    return m_config.publicKey.size() == SignatureCheck::kPublicKeyBytes &&
           PortableInstall::rootOf(m_config.executablePath).has_value();
}

QCoro::Task<std::optional<QString>> UpdateInstaller::install(QUrl archive, QByteArray signature) {
    if (m_installing) {
        co_return QString();
    }
    const std::optional<QString> root = PortableInstall::rootOf(m_config.executablePath);
    if (!root || m_config.publicKey.size() != SignatureCheck::kPublicKeyBytes) {
        co_return QString();
    }
    m_installing = true;
    QPointer<UpdateInstaller> self(this);
    // Beside the root, so that the finished copy is renamed into place on the same file system.
    const QString workFolder = QFileInfo(*root).path() + QStringLiteral("/.daymosaic-update-") +
                               QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    std::optional<QString> failure;
    if (!QDir().mkdir(workFolder) ||
        !QFile::setPermissions(workFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        failure = L(QStringLiteral("作業フォルダを作れませんでした。"),
                    QStringLiteral("The work folder could not be made."));
    } else {
        const QString archiveFile = workFolder + QStringLiteral("/Daymosaic.zip");
        failure = co_await download(archive, archiveFile);
        if (!self) {
            co_return QString();
        }
        if (!failure) {
            failure = co_await unpackAndSwap(*root, workFolder, archiveFile, signature);
        }
        if (!self) {
            co_return QString();
        }
        QDir(workFolder).removeRecursively();
        if (!failure) {
            failure = co_await relaunch(*root);
        }
    }
    if (self) {
        m_installing = false;
    }
    co_return failure;
}

QCoro::Task<std::optional<QString>> UpdateInstaller::download(const QUrl& archive, const QString& path) {
    if (!Endpoints::isSecureAddress(archive)) {
        co_return QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        co_return file.errorString();
    }
    QNetworkRequest request(archive);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    OwnedReply reply(serviceNetworkManager(m_network).get(request));
    QNetworkReply* raw = reply.get();
    followOnlySafeRedirects(*raw);
    ReplyTimeout::arm(raw, std::chrono::seconds(60));
    bool tooLarge = false;
    bool writeFailed = false;
    const qint64 limit = m_config.maxArchiveBytes;
    const auto take = [raw, &file, &tooLarge, &writeFailed, limit] {
        const QVariant declared = raw->header(QNetworkRequest::ContentLengthHeader);
        if ((declared.isValid() && declared.toLongLong() > limit) ||
            file.size() + raw->bytesAvailable() > limit) {
            tooLarge = true;
            raw->abort();
            return;
        }
        const QByteArray chunk = raw->readAll();
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, take);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, take);
    if (!raw->isFinished()) {
        co_await raw;
    }
    if (!tooLarge && !writeFailed) {
        take();
    }
    // The handlers above hold references into this frame.
    QObject::disconnect(raw, nullptr, nullptr, nullptr);
    file.close();
    if (tooLarge) {
        co_return L(QStringLiteral("ダウンロードが大きすぎます。"),
                    QStringLiteral("The download is too large."));
    }
    if (writeFailed) {
        co_return file.errorString();
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200) {
        co_return Lf(QStringLiteral("サーバーの応答: HTTP %d"),
                     QStringLiteral("The server answered HTTP %d."), status.toInt());
    }
    if (raw->error() != QNetworkReply::NoError || !status.isValid()) {
        co_return raw->errorString();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> UpdateInstaller::unpackAndSwap(QString root, QString workFolder,
                                                                   QString archive, QByteArray signature) {
    const QString extracted = workFolder + QStringLiteral("/extracted");
    const QByteArray key = m_config.publicKey;
    QFuture<Unpacked> work = QtConcurrent::run([archive, extracted, signature, key] {
        Unpacked result;
        if (!SignatureCheck::verifyFileEd25519(archive, signature, key)) {
            result.signatureFailed = true;
            return result;
        }
        if (!QDir().mkdir(extracted)) {
            result.problem = ZipExtraction::Problem::writeFailed;
            return result;
        }
        result.problem = ZipExtraction::extract(archive, extracted);
        if (!result.problem) {
            result.newCopy = PortableInstall::findNewCopy(extracted);
        }
        if (result.newCopy) {
            result.version = PortableInstall::versionOf(*result.newCopy);
        }
        return result;
    });
    const Unpacked unpacked = co_await work;
    if (unpacked.signatureFailed) {
        co_return signatureFailureText();
    }
    if (unpacked.problem) {
        co_return extractionProblemText(*unpacked.problem);
    }
    if (!unpacked.newCopy) {
        co_return QString();
    }
    if (std::optional<QString> refusal = refusedVersion(unpacked.version)) {
        co_return refusal;
    }

    const QString backup = root + QStringLiteral(".bak");
    if (QFileInfo::exists(backup) || QFileInfo(backup).isSymLink()) {
        const QFileInfo old(backup);
        const bool removed =
            old.isDir() && !old.isSymLink() ? QDir(backup).removeRecursively() : QFile::remove(backup);
        if (!removed) {
            co_return L(QStringLiteral("古いバックアップを削除できませんでした。"),
                        QStringLiteral("The old backup could not be removed."));
        }
    }
    if (const std::optional<QString> error = moveFolder(root, backup)) {
        co_return error;
    }
    if (const std::optional<QString> error = moveFolder(*unpacked.newCopy, root)) {
        if (!QFileInfo::exists(root)) {
            (void)moveFolder(backup, root);
        }
        co_return error;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> UpdateInstaller::relaunch(QString root) {
    QPointer<UpdateInstaller> self(this);
    const QString backup = root + QStringLiteral(".bak");
    const UpdateRelauncher::Writes writes = co_await m_relauncher.letWritesEnd();
    if (!self) {
        co_return QString();
    }
    if (writes != UpdateRelauncher::Writes::ended) {
        QDir(root).removeRecursively();
        (void)moveFolder(backup, root);
        if (writes == UpdateRelauncher::Writes::calledOff) {
            co_return std::nullopt;
        }
        co_return L(QStringLiteral("変更を保存できなかったため、アップデートを中止しました。"),
                    QStringLiteral("A change could not be saved, so the update was stopped."));
    }
    m_relauncher.stopListening();
    const bool started =
        m_relauncher.startDetached(QDir(root).filePath(QLatin1String(PortableInstall::kExecutable)));
    const bool answered = started && co_await m_relauncher.waitForAnswer(m_config.answerLimit);
    if (!self) {
        co_return QString();
    }
    if (answered) {
        QDir(backup).removeRecursively();
        m_relauncher.quit();
        co_return std::nullopt;
    }
    // The new copy is taken out again and the old one put back where it was.
    QDir(root).removeRecursively();
    (void)moveFolder(backup, root);
    m_relauncher.listenAgain();
    co_return L(QStringLiteral("新しいバージョンが起動しませんでした。"),
                QStringLiteral("The new version did not start."));
}
