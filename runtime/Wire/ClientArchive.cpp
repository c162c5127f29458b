/*
 * Splits a downloaded answer into signature and archive and checks the one against the other with
 * the public key built into the program. read only cuts the bytes apart, so its result must pass
 * verify before the archive is used.
 */
#include "Wire/ClientArchive.h"
#include "Wire/ClientArchiveOpenSSL.h"

#include "Support/BrevastolError.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace brevastol::ClientArchive {

using namespace OpenSSL;

QByteArray publicKey()
{
    // Set by the build from the key it made or was given; see runtime/CMakeLists.txt.
    static const QByteArray key = QByteArray::fromHex(BREVASTOL_UPDATE_PUBLIC_KEY);
    return key;
}

Signed read(QByteArrayView answer)
{
    if (answer.size() < signatureSize)
        throw BrevastolError(QStringLiteral("The new version could not be fetched."));
    // Both parts are copied, so the result does not depend on the answer's buffer.
    return Signed{answer.sliced(signatureSize).toByteArray(), answer.first(signatureSize).toByteArray()};
}

bool verify(QByteArrayView archive, QByteArrayView signature)
{
    const QByteArray raw = publicKey();
    if (signature.size() != signatureSize || raw.size() != 32)
        return false;
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(raw), size_t(raw.size())), EVP_PKEY_free);
    DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 does its own hashing, hence the null digest and the single call over the whole
    // archive. Only 1 means a match; errors may be negative.
    const bool verified = key && context
        && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), bytesOf(signature), size_t(signature.size()), bytesOf(archive),
                            size_t(archive.size()))
            == 1;
    ERR_clear_error();
    return verified;
}

} // namespace brevastol::ClientArchive
