#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures of downloaded files.
namespace SignatureCheck {

inline constexpr qsizetype kPublicKeyBytes = 32;
inline constexpr qsizetype kSignatureBytes = 64;

// Whether `signature` (64 bytes) signs `size` bytes at `data` under the raw 32-byte `publicKey`.
// False for a key or signature of another length.
[[nodiscard]] bool verifyEd25519(const uchar* data, qint64 size, const QByteArray& signature,
                                 const QByteArray& publicKey);

// The same over a whole file, read through a memory map (an empty file is checked as no bytes).
[[nodiscard]] bool verifyFileEd25519(const QString& path, const QByteArray& signature,
                                     const QByteArray& publicKey);

}  // namespace SignatureCheck
