/*
 * Checks how a database key is derived from an identifier and a salt, and how it becomes the text
 * given to SQLCipher. The HKDF test compares against fixed published results, so a change in the
 * output bytes is caught even where the code still agrees with itself. The remaining tests compare
 * keys with each other and look inside them through material() and sqlcipherKeyText(). No database
 * is opened.
 */
#include "SQLite/DatabaseKey.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace brevastol;

TEST(DatabaseKeyTest, HkdfMatchesTheRfc5869Vectors)
{
    QByteArray longKey, longSalt, longInfo;
    // The three inputs run over 0x00 to 0x4f, 0x60 to 0xaf and 0xb0 to 0xff. At 80 bytes the salt
    // is longer than the 64-byte block of SHA-256, so HMAC has to hash it first, and the 82 bytes
    // asked for need three rounds of 32, the last one cut to 18.
    for (int i = 0; i < 80; ++i) {
        longKey.append(char(i));
        longSalt.append(char(0x60 + i));
        longInfo.append(char(0xb0 + i));
    }
    const struct {
        QByteArray key, salt, info;
        int length;
        const char *expected;
    } vectors[] = {
        {QByteArray(22, '\x0b'), QByteArray::fromHex("000102030405060708090a0b0c"), QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9"),
         42, "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {longKey, longSalt, longInfo, 82,
         "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600c2f"
         "09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
        {QByteArray(22, '\x0b'), QByteArray(), QByteArray(), 42,
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const auto &v : vectors)
        EXPECT_EQ(hkdfSha256(v.key, v.salt, v.info, v.length).toHex(), QByteArray(v.expected));
    // HMAC pads a short key with zeros up to its block size, so an empty salt and 32 zero bytes
    // must give the same result.
    EXPECT_EQ(hkdfSha256(QByteArray(22, '\x0b'), QByteArray(), QByteArray(), 42),
              hkdfSha256(QByteArray(22, '\x0b'), QByteArray(32, '\0'), QByteArray(), 42))
        << "a missing salt is a salt of zeros";
}

TEST(DatabaseKeyTest, DerivationIsStableAndSensitiveToEveryInput)
{
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    const DatabaseKey key = DatabaseKey::derived(QStringLiteral("com.example.Shop"), salt);
    ASSERT_TRUE(key.material());
    EXPECT_EQ(key.material()->size(), 32);
    EXPECT_EQ(key, DatabaseKey::derived(QStringLiteral("com.example.Shop"), salt));
    QByteArray otherSalt = salt;
    // The last salt byte goes from 0xff to 0xfe, a change of a single bit.
    otherSalt[31] = char(0xfe);
    EXPECT_NE(key, DatabaseKey::derived(QStringLiteral("com.example.Shop"), otherSalt));
    EXPECT_NE(key, DatabaseKey::derived(QStringLiteral("com.example.shop"), salt));
    EXPECT_NE(DatabaseKey::derived(QString(), QByteArray()), DatabaseKey::derived(QStringLiteral("x"), QByteArray()));
    EXPECT_EQ(DatabaseKey::derived(QString(), QByteArray()).material()->size(), 32);
}

TEST(DatabaseKeyTest, KeyTexts)
{
    const DatabaseKey derived = DatabaseKey::derived(QStringLiteral("com.example.Shop"), DatabaseKey::newSalt());
    const QString text = derived.sqlcipherKeyText();
    // The text is x, a quote, 64 hex digits for 32 bytes and a closing quote: 2 + 64 + 1 = 67.
    EXPECT_EQ(text.size(), 67);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^x'[0-9a-f]{64}'$")).match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(DatabaseKey::derivedKey(QByteArray::fromHex("00ff10")).sqlcipherKeyText(), QStringLiteral("x'00ff10'"));

    // A passphrase may be spelled exactly like a derived key's text. Equality must still tell the
    // two kinds apart, and a passphrase has no raw material to give.
    const DatabaseKey lookalike = DatabaseKey::passphrase(text);
    EXPECT_EQ(lookalike.sqlcipherKeyText(), text);
    EXPECT_NE(lookalike, derived);
    EXPECT_EQ(lookalike.material(), std::nullopt);
    EXPECT_EQ(DatabaseKey::passphrase(QStringLiteral("it's")).sqlcipherKeyText(), QStringLiteral("it's"));
    EXPECT_EQ(DatabaseKey::passphrase(QString()), DatabaseKey::passphrase(QString()));
}

TEST(DatabaseKeyTest, NewSaltsAreFreshThirtyTwoBytes)
{
    const QByteArray first = DatabaseKey::newSalt();
    const QByteArray second = DatabaseKey::newSalt();
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(second.size(), 32);
    EXPECT_NE(first, second);
}
