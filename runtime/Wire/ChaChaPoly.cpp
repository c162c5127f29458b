/*
 * Encrypts and authenticates byte strings through OpenSSL's EVP interface, with the tag kept
 * behind the ciphertext. seal and open mirror each other: both select the cipher, set the nonce
 * length, load key and nonce, process the data and settle the tag. They keep no state between
 * calls, so the caller must supply a fresh nonce for each message sealed under the same key. A
 * failure in seal throws, while open answers with nothing.
 */
#include "Wire/ChaChaPoly.h"

#include "Wire/Curve25519.h"
#include "Support/BrevastolError.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace brevastol::ChaChaPoly {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char *bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

// Key and nonce sizes are the caller's promise; the cipher reads exactly these lengths.
bool sizesFit(QByteArrayView key, QByteArrayView nonce)
{
    return key.size() == keySize && nonce.size() == nonceSize;
}

} // namespace

// OpenSSL takes lengths as int; a frame never comes near that, since the framer's limit
// is 64 MiB and the wire's size check runs before anything is sealed.
QByteArray seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext)
{
    QByteArray sealed(plaintext.size() + tagSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    int finalWritten = 0;
    // The order matters: the nonce length can be set only once a cipher is chosen, and the tag can
    // be read only after the final step. Five bytes of plaintext give 21 bytes, with the tag
    // written at offset 5; an empty plaintext skips the update and gives the tag alone.
    if (!sizesFit(key, nonce) || !context
        || EVP_EncryptInit_ex(context.get(), EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_IVLEN, int(nonceSize), nullptr) != 1
        || EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) != 1
        || (!plaintext.isEmpty()
            && EVP_EncryptUpdate(context.get(), out, &written, bytesOf(plaintext), int(plaintext.size())) != 1)
        || EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten) != 1
        || written + finalWritten != plaintext.size()
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, int(tagSize), out + plaintext.size()) != 1) {
        // OpenSSL's error queue belongs to the thread, so entries left here could be mistaken for
        // a later call's failure.
        ERR_clear_error();
        throw BrevastolError(QStringLiteral("The connection could not seal a frame."), {},
                             QStringLiteral("ChaCha20-Poly1305 encryption failed"));
    }
    return sealed;
}

std::optional<QByteArray> open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed)
{
    // The size check keeps length from going negative; exactly 16 bytes are a valid input that
    // holds an empty plaintext.
    if (!sizesFit(key, nonce) || sealed.size() < tagSize)
        return std::nullopt;
    const qsizetype length = sealed.size() - tagSize;
    // OpenSSL wants the expected tag in writable memory.
    QByteArray tag = sealed.sliced(length).toByteArray();
    QByteArray plaintext(length, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plaintext.data());
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    int finalWritten = 0;
    // The update already writes plaintext before anything is authenticated. The expected tag must
    // be set before the final step, which compares it and fails on a mismatch, so the buffer may
    // be returned only after the whole chain has succeeded.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_IVLEN, int(nonceSize), nullptr) != 1
        || EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) != 1
        || (length > 0 && EVP_DecryptUpdate(context.get(), out, &written, bytesOf(sealed), int(length)) != 1)
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, int(tagSize), tag.data()) != 1
        || EVP_DecryptFinal_ex(context.get(), out + written, &finalWritten) != 1
        || written + finalWritten != length) {
        ERR_clear_error();
        // What was decrypted before the tag failed is never handed out.
        Curve25519::wipe(plaintext);
        return std::nullopt;
    }
    return plaintext;
}

} // namespace brevastol::ChaChaPoly
