/*
 * Derives a database key from the built-in secret, a salt and the bundle identifier, and spells
 * keys for SQLCipher. The same three inputs give the same key again, so a salt from newSalt must
 * be kept for as long as its database is to be opened. Failures in OpenSSL are thrown as
 * BrevastolError, so no partly filled key or salt is returned.
 */
#include "SQLite/DatabaseKey.h"

#include "Support/BrevastolError.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>

#ifndef BREVASTOL_RUNTIME_SECRET
#error "BREVASTOL_RUNTIME_SECRET must be given by the build"
#endif

namespace brevastol {

namespace {

// The built-in key material comes from the build so that the source carries no
// copy of it. Every program of one installation is built with the same value.
const QByteArray &runtimeSecret()
{
    static const QByteArray secret = QByteArrayLiteral(BREVASTOL_RUNTIME_SECRET);
    return secret;
}

// Goes before the bundle identifier, so "app.one" is derived with "brevastol.database.app.one".
// Changing it changes every derived key, and databases encrypted with the old ones no longer open.
const QByteArray infoPrefix = QByteArrayLiteral("brevastol.database.");

} // namespace

QByteArray hkdfSha256(const QByteArray &inputKeyMaterial, const QByteArray &salt, const QByteArray &info,
                      int outputLength)
{
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), EVP_KDF_free);
    if (!kdf)
        throw BrevastolError(QStringLiteral("The key of the database could not be derived."), {},
                             QStringLiteral("OpenSSL has no HKDF"));
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> context(EVP_KDF_CTX_new(kdf.get()), EVP_KDF_CTX_free);
    char digest[] = "SHA256";
    // OpenSSL's parameters take writable pointers and keep only the address, so these copies must
    // live until EVP_KDF_derive returns.
    QByteArray key = inputKeyMaterial;
    QByteArray saltBytes = salt;
    QByteArray infoBytes = info;
    // Room for digest, key, salt, info and the end marker; without a salt, four are used.
    OSSL_PARAM params[5];
    int count = 0;
    // Size 0 makes OpenSSL measure the zero-terminated name itself.
    params[count++] = OSSL_PARAM_construct_utf8_string("digest", digest, 0);
    params[count++] = OSSL_PARAM_construct_octet_string("key", key.data(), size_t(key.size()));
    // A missing salt is HMAC keyed with zeros (RFC 5869, 2.2); OpenSSL does that when no salt is set.
    if (!saltBytes.isEmpty())
        params[count++] = OSSL_PARAM_construct_octet_string("salt", saltBytes.data(), size_t(saltBytes.size()));
    params[count++] = OSSL_PARAM_construct_octet_string("info", infoBytes.data(), size_t(infoBytes.size()));
    params[count] = OSSL_PARAM_construct_end();
    QByteArray output(outputLength, '\0');
    // The context's allocation is checked only here, before its first use.
    if (!context
        || EVP_KDF_derive(context.get(), reinterpret_cast<unsigned char *>(output.data()), size_t(outputLength), params)
               != 1)
        throw BrevastolError(QStringLiteral("The key of the database could not be derived."), {},
                             QStringLiteral("EVP_KDF_derive failed"));
    return output;
}

DatabaseKey DatabaseKey::derived(const QString &bundleIdentifier, const QByteArray &salt)
{
    return derivedKey(hkdfSha256(runtimeSecret(), salt, infoPrefix + bundleIdentifier.toUtf8(), 32));
}

QByteArray DatabaseKey::newSalt()
{
    QByteArray salt(32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
        throw BrevastolError(QStringLiteral("The key of the database could not be derived."), {},
                             QStringLiteral("RAND_bytes failed"));
    return salt;
}

QString DatabaseKey::sqlcipherKeyText() const
{
    // Bytes 0A FF become x'0aff'; a 32-byte key gives 64 digits, which SQLCipher uses directly as
    // the key instead of stretching it like a passphrase.
    if (const auto *derived = std::get_if<DerivedKey>(&spelling))
        return QStringLiteral("x'") + QString::fromLatin1(derived->bytes.toHex()) + QLatin1Char('\'');
    return std::get<Passphrase>(spelling).text;
}

std::optional<QByteArray> DatabaseKey::material() const
{
    if (const auto *derived = std::get_if<DerivedKey>(&spelling))
        return derived->bytes;
    return std::nullopt;
}

} // namespace brevastol
