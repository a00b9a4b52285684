/*
 * Makes the values an OAuth authorisation with PKCE starts from, and the address that carries
 * them. The verifier and the state are random bytes in base64url, and the challenge is a hash
 * computed from a verifier, so the caller must keep the verifier it sent the challenge of. A
 * separate generator draws text of a chosen length directly from the unreserved alphabet.
 */
#include "logic/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QString randomBase64Url(qsizetype byteCount) {
    // The bytes can start uninitialised because the loop below writes each of them.
    QByteArray bytes(byteCount, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    }
    return QString::fromLatin1(bytes.toBase64(kBase64Url));
}

// The 1 taken off is the literal's terminating NUL, which must never be drawn.
constexpr quint32 kAlphabetSize = sizeof(Pkce::kUnreservedAlphabet) - 1;
// The largest multiple of the alphabet's size that a byte can hold: bytes from here up would favour the
// first characters, so they are drawn again.
constexpr quint32 kUnbiasedLimit = 256 / kAlphabetSize * kAlphabetSize;
static_assert(kAlphabetSize == 66 && kUnbiasedLimit == 198);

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

QString pkceRandomString(qsizetype length) {
    QString text;
    text.reserve(std::max<qsizetype>(0, length));
    while (text.size() < length) {
        quint32 word = QRandomGenerator::system()->generate();
        // One 32-bit word gives up to four candidates, lowest byte first; those left over once the
        // text is full are dropped.
        for (int byteIndex = 0; byteIndex < 4 && text.size() < length; ++byteIndex, word >>= 8) {
            const quint32 byte = word & 0xFFu;
            // Bytes 0 to 197 hit each of the 66 indexes exactly three times (0, 66 and 132 all
            // give "A"); 198 to 255 are skipped.
            if (byte < kUnbiasedLimit) {
                text.append(QLatin1Char(Pkce::kUnreservedAlphabet[byte % kAlphabetSize]));
            }
        }
    }
    return text;
}

QUrl zoomAuthorizeURL(const QUrl& authorizePage, const QString& clientId, const QString& redirectUri,
                      const QString& challenge, const QString& state) {
    const QList<std::pair<QString, QString>> items{
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), state},
    };
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty()) {
            query += '&';
        }
        // Encoding the value keeps a "&" or "=" inside it from splitting the query.
        query += name.toLatin1() + '=' + QUrl::toPercentEncoding(value);
    }
    // The page's own query and fragment go first, so that the "?" added here starts the only
    // query.
    return QUrl::fromEncoded(authorizePage.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment) + '?' + query);
}
