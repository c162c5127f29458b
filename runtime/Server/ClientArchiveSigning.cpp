// The signing half of the client archive's key, apart from the rest so that only the
// server program, which hands the archive out, carries the private key.
#include "Wire/ClientArchive.h"
#include "Wire/ClientArchiveOpenSSL.h"

#include "Wire/Curve25519.h"
#include "Support/BrevastolError.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace brevastol::ClientArchive {

using namespace OpenSSL;

QByteArray sign(QByteArrayView archive)
{
    // Set by the build from the key it made or was given; see runtime/CMakeLists.txt.
    QByteArray seed = QByteArray::fromHex(BREVASTOL_UPDATE_SIGNING_SEED);
    Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytesOf(seed), size_t(seed.size())), EVP_PKEY_free);
    Curve25519::wipe(seed);
    DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray signature(signatureSize, Qt::Uninitialized);
    size_t length = size_t(signature.size());
    const bool signed_ = key && context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, bytesOf(archive),
                          size_t(archive.size()))
            == 1
        && length == size_t(signatureSize);
    ERR_clear_error();
    if (!signed_)
        throw BrevastolError(QStringLiteral("The client application could not be signed."), {},
                             QStringLiteral("Ed25519 signing failed"));
    return signature;
}

QByteArray signedAnswer(QByteArrayView archive)
{
    QByteArray answer = sign(archive);
    answer.append(archive);
    return answer;
}

} // namespace brevastol::ClientArchive
