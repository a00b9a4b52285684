#include "logic/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QString randomBase64Url(qsizetype byteCount) {
    QByteArray bytes(byteCount, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    }
    return QString::fromLatin1(bytes.toBase64(kBase64Url));
}

}  // namespace

namespace Pkce {

QString makeCodeVerifier() {
    return randomBase64Url(32);
}

QString codeChallengeS256(const QString& verifier) {
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(kBase64Url));
}

QString makeState() {
    return randomBase64Url(24);
}

}  // namespace Pkce
