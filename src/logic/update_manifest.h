#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// The update server's manifest, "latest.json": the newest version and where its archive lies. Pure
// functions over the bytes, for the update check and the fuzz target.
namespace UpdateManifest {

inline constexpr qsizetype kMaxBytes = 64 * 1024;
inline constexpr qsizetype kSignatureBytes = 64;

struct Contents {
    // "version" with one leading lower-case "v" dropped.
    QString version;
    // The other keys as the manifest gives them: absent when missing or not a string.
    std::optional<QString> url;
    std::optional<QString> page;
    std::optional<QString> signature;
    bool operator==(const Contents&) const = default;
};

// The manifest's contents; nothing when the bytes are over kMaxBytes, not a JSON object, or have no
// "version" string.
[[nodiscard]] std::optional<Contents> decode(const QByteArray& bytes);

// One piece of a version: an optional "+" or "-" and one or more digits 0-9, nothing else, within a
// signed 64-bit integer.
[[nodiscard]] std::optional<qint64> versionPiece(QStringView piece);
// The numeric pieces of a version: split at ".", empty pieces and pieces that are not numbers dropped.
[[nodiscard]] QList<qint64> versionPieces(const QString& version);
// Whether `remote` is a later version than `local`, place by place, a missing place counting as 0.
[[nodiscard]] bool isNewerVersion(const QString& remote, const QString& local);

// The archive address: ends with ".zip" (case-sensitive, on the text), forms a valid address and is
// https (http only on a loopback host). Nothing otherwise.
[[nodiscard]] std::optional<QUrl> archiveUrl(const QString& text);
// The release page: a valid https address; nothing otherwise.
[[nodiscard]] std::optional<QUrl> pageUrl(const QString& text);
// The signature's 64 bytes from its base64 text; nothing for any other text or length.
[[nodiscard]] std::optional<QByteArray> signatureBytes(const QString& text);

}  // namespace UpdateManifest
