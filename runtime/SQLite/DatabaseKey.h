#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

namespace brevastol {

// The key of an encrypted database file: raw key bytes derived for one
// application, or a passphrase (backup packages with a password of their own).
struct DatabaseKey {
    struct DerivedKey {
        QByteArray bytes;
        bool operator==(const DerivedKey &) const = default;
    };
    struct Passphrase {
        QString text;
        bool operator==(const Passphrase &) const = default;
    };
    using Spelling = std::variant<DerivedKey, Passphrase>;

    Spelling spelling;

    static DatabaseKey derivedKey(QByteArray bytes) { return {DerivedKey{std::move(bytes)}}; }
    static DatabaseKey passphrase(QString text) { return {Passphrase{std::move(text)}}; }
    // The 32 bytes derived from the runtime's built-in key material, the salt and the bundle identifier.
    static DatabaseKey derived(const QString &bundleIdentifier, const QByteArray &salt);
    // 32 bytes from the system's cryptographically secure generator.
    static QByteArray newSalt();

    bool isDerivedKey() const { return std::holds_alternative<DerivedKey>(spelling); }
    // What SQLCipher's key call takes: x'…' in lower-case hexadecimal for raw
    // key bytes, the passphrase unchanged otherwise.
    QString sqlcipherKeyText() const;
    // The key bytes of a derived key; nothing for a passphrase.
    std::optional<QByteArray> material() const;

    bool operator==(const DatabaseKey &) const = default;
};

// HKDF with HMAC-SHA-256 (RFC 5869); an empty salt stands for the hash length of zeros.
QByteArray hkdfSha256(const QByteArray &inputKeyMaterial, const QByteArray &salt, const QByteArray &info,
                      int outputLength);

} // namespace brevastol
