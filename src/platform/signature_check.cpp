#include "platform/signature_check.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace SignatureCheck {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

bool verifyEd25519(const uchar* data, qint64 size, const QByteArray& signature, const QByteArray& publicKey) {
    if (signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes || size < 0) {
        return false;
    }
    const std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
        static_cast<size_t>(publicKey.size())));
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    static const unsigned char nothing = 0;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()), size > 0 ? data : &nothing,
                            static_cast<size_t>(size)) == 1;
}

bool verifyFileEd25519(const QString& path, const QByteArray& signature, const QByteArray& publicKey) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file.size();
    if (size == 0) {
        return verifyEd25519(nullptr, 0, signature, publicKey);
    }
    const uchar* mapped = file.map(0, size);
    if (!mapped) {
        return false;
    }
    const bool verified = verifyEd25519(mapped, size, signature, publicKey);
    file.unmap(const_cast<uchar*>(mapped));
    return verified;
}

}  // namespace SignatureCheck
