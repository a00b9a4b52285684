#include "logic/update_manifest.h"

#include "foundation/endpoints.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace UpdateManifest {

namespace {

std::optional<QString> stringValue(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

}  // namespace

std::optional<Contents> decode(const QByteArray& bytes) {
    if (bytes.size() > kMaxBytes) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    std::optional<QString> version = stringValue(object, QStringLiteral("version"));
    if (!version) {
        return std::nullopt;
    }
    if (version->startsWith(QLatin1Char('v'))) {
        version->remove(0, 1);
    }
    return Contents{*version, stringValue(object, QStringLiteral("url")),
                    stringValue(object, QStringLiteral("page")),
                    stringValue(object, QStringLiteral("signature"))};
}

std::optional<qint64> versionPiece(QStringView piece) {
    bool negative = false;
    if (!piece.isEmpty() && (piece.front() == u'+' || piece.front() == u'-')) {
        negative = piece.front() == u'-';
        piece = piece.mid(1);
    }
    if (piece.isEmpty()) {
        return std::nullopt;
    }
    // Accumulated as a negative number, whose range holds the most negative value as well.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (const QChar c : piece) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c.unicode() - u'0';
        if (value < (lowest + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    if (value == lowest) {
        return std::nullopt;
    }
    return -value;
}

QList<qint64> versionPieces(const QString& version) {
    QList<qint64> numbers;
    for (const QStringView piece : QStringView(version).split(u'.', Qt::SkipEmptyParts)) {
        if (const std::optional<qint64> number = versionPiece(piece)) {
            numbers.append(*number);
        }
    }
    return numbers;
}

bool isNewerVersion(const QString& remote, const QString& local) {
    const QList<qint64> r = versionPieces(remote);
    const QList<qint64> l = versionPieces(local);
    const qsizetype n = std::max(r.size(), l.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 a = i < r.size() ? r[i] : 0;
        const qint64 b = i < l.size() ? l[i] : 0;
        if (a != b) {
            return a > b;
        }
    }
    return false;
}

std::optional<QUrl> archiveUrl(const QString& text) {
    if (!text.endsWith(QLatin1String(".zip"))) {
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!Endpoints::isSecureAddress(url)) {
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> pageUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

std::optional<QByteArray> signatureBytes(const QString& text) {
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kSignatureBytes) {
        return std::nullopt;
    }
    return decoded.decoded;
}

}  // namespace UpdateManifest
