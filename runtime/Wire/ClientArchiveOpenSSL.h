#pragma once

// What the checking and the signing half of the client archive share of OpenSSL; kept
// out of ClientArchive.h so that callers of the archive never see OpenSSL.

#include <QByteArrayView>

#include <openssl/evp.h>

#include <memory>

namespace brevastol::ClientArchive::OpenSSL {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

inline const unsigned char *bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

} // namespace brevastol::ClientArchive::OpenSSL
