#include "Data/Backups/PasswordHash.h"

#include "Support/BrevastolError.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <optional>

namespace brevastol::PasswordHash {

namespace {

const QString scheme = QStringLiteral("brevastol1");
constexpr int saltLength = 16;
constexpr int derivedLength = 32;
// PBKDF2's round counter is 32 bits wide (RFC 8018).
constexpr qint64 largestRoundCount = 0xFFFFFFFFLL;

// A stored hash text taken apart.
struct Recipe {
    qint64 rounds = 0;
    QByteArray salt;
    QByteArray hash;
};

// Decimal digits only: no sign, no spaces, no leading zeros. Our own texts are written
// that way, and a stricter reading leaves less room for a forged one. A count beyond
// PBKDF2's counter could never be checked, so such a text is no hash text either.
std::optional<qint64> roundCount(const QString &piece)
{
    if (piece.isEmpty() || piece.size() > 10 || piece.front() == QLatin1Char('0'))
        return std::nullopt;
    for (const QChar character : piece) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok);
    if (!ok || value <= 0 || value > largestRoundCount)
        return std::nullopt;
    return value;
}

// Standard Base64 with padding and nothing else: the text must be exactly what
// encoding its bytes gives back, which rules out spaces, line breaks, missing or extra
// padding, the URL alphabet and stray low bits in the last character.
std::optional<QByteArray> strictBase64(const QString &piece)
{
    if (piece.isEmpty())
        return std::nullopt;
    for (const QChar character : piece) {
        if (character.unicode() > 0x7F)
            return std::nullopt;
    }
    const QByteArray encoded = piece.toLatin1();
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.toBase64() != encoded)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<Recipe> parse(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('$'), Qt::KeepEmptyParts);
    if (pieces.size() != 4 || pieces.at(0) != scheme)
        return std::nullopt;
    const std::optional<qint64> rounds = roundCount(pieces.at(1));
    const std::optional<QByteArray> salt = strictBase64(pieces.at(2));
    const std::optional<QByteArray> hash = strictBase64(pieces.at(3));
    if (!rounds || !salt || !hash)
        return std::nullopt;
    return Recipe{*rounds, *salt, *hash};
}

QString openSSLFailure(const char *what)
{
    QString detail = QString::fromLatin1(what);
    if (const unsigned long code = ERR_get_error()) {
        char reason[256] = {};
        ERR_error_string_n(code, reason, sizeof reason);
        detail += QStringLiteral(": ") + QString::fromLatin1(reason);
    }
    ERR_clear_error();
    return detail;
}

QByteArray derive(const QString &password, const QByteArray &salt, qint64 rounds)
{
    if (rounds < 1 || rounds > largestRoundCount)
        throw BrevastolError(QStringLiteral("The password could not be hashed."), {},
                             QStringLiteral("PBKDF2 round count out of range: ") + QString::number(rounds));
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "PBKDF2", nullptr), EVP_KDF_free);
    if (!kdf)
        throw BrevastolError(QStringLiteral("The password could not be hashed."), {},
                             openSSLFailure("EVP_KDF_fetch(PBKDF2) failed"));
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> context(EVP_KDF_CTX_new(kdf.get()), EVP_KDF_CTX_free);
    QByteArray passwordBytes = password.toUtf8();
    QByteArray saltBytes = salt;
    char digest[] = "SHA256";
    uint64_t roundCounter = uint64_t(rounds);
    // Plain RFC 8018 arithmetic: salts and counts from older texts are taken as they are.
    int plainPbkdf2 = 1;
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, passwordBytes.data(), size_t(passwordBytes.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, saltBytes.data(), size_t(saltBytes.size())),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &roundCounter),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &plainPbkdf2),
        OSSL_PARAM_construct_end(),
    };
    QByteArray output(derivedLength, '\0');
    const bool derived = context
        && EVP_KDF_derive(context.get(), reinterpret_cast<unsigned char *>(output.data()), size_t(output.size()), params)
            == 1;
    OPENSSL_cleanse(passwordBytes.data(), size_t(passwordBytes.size()));
    if (!derived)
        throw BrevastolError(QStringLiteral("The password could not be hashed."), {},
                             openSSLFailure("EVP_KDF_derive(PBKDF2) failed"));
    return output;
}

// The lengths are no secret; the bytes are compared without stopping at the first difference.
bool constantTimeEquals(const QByteArray &left, const QByteArray &right)
{
    if (left.size() != right.size())
        return false;
    return CRYPTO_memcmp(left.constData(), right.constData(), size_t(left.size())) == 0;
}

} // namespace

QString hash(const QString &password, qint64 rounds)
{
    QByteArray salt(saltLength, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), saltLength) != 1) {
        ERR_clear_error();
        throw BrevastolError(
            QStringLiteral("The password could not be hashed: this computer's random number generator refused."));
    }
    const QByteArray derived = derive(password, salt, rounds);
    return scheme + QLatin1Char('$') + QString::number(rounds) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
        + QLatin1Char('$') + QString::fromLatin1(derived.toBase64());
}

bool verify(const QString &password, const QString &storedHash)
{
    const std::optional<Recipe> recipe = parse(storedHash);
    if (!recipe)
        return false;
    QByteArray derived;
    try {
        derived = derive(password, recipe->salt, recipe->rounds);
    } catch (const BrevastolError &) {
        return false;
    }
    return constantTimeEquals(derived, recipe->hash);
}

bool needsRehashing(const QString &storedHash)
{
    const std::optional<Recipe> recipe = parse(storedHash);
    return !recipe || recipe->rounds < iterations;
}

} // namespace brevastol::PasswordHash
