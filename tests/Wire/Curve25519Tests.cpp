/*
 * Checks X25519 keys and the secrets made from them, first against published vectors, then against
 * input that has to be refused. The vector tests feed raw bytes through the helpers, which unwrap
 * the optional that fromRaw returns, and compare results as hex text. The later tests cover peers
 * of small order, key lengths, strict base64 and randomness. No state is shared, so the tests can
 * run in any order.
 */
#include "Wire/Curve25519.h"
#include "../Server/WireTestSupport.h"

#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::hex;
using brevastol::test::refusal;

namespace {

// Takes 64 hex digits, which decode to the 32 bytes fromRaw demands; text of another length leaves
// no key to return.
Curve25519::PrivateKey privateKey(const char *hexText)
{
    auto key = Curve25519::PrivateKey::fromRaw(hex(hexText));
    EXPECT_TRUE(key);
    return *key;
}

Curve25519::PublicKey publicKey(const QByteArray &raw)
{
    auto key = Curve25519::PublicKey::fromRaw(raw);
    EXPECT_TRUE(key);
    return *key;
}

// X25519 of a scalar and a u-coordinate, both as 32 raw bytes.
QByteArray multiply(const QByteArray &scalar, const QByteArray &u)
{
    return Curve25519::PrivateKey::fromRaw(scalar)->sharedSecret(publicKey(u));
}

} // namespace

// RFC 7748, section 5.2: the function itself, including a u-coordinate whose top bit is
// set (which must be ignored), and the iterated form.
TEST(Curve25519Test, ScalarMultiplicationMatchesTheRfc7748Vectors)
{
    EXPECT_EQ(multiply(hex("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4"),
                       hex("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c"))
                  .toHex(),
              "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552");
    // This u-coordinate is the one with the top bit set: the number is little-endian, so its last
    // byte, 0x93, is the highest one, and 0x93 has bit 7 set.
    EXPECT_EQ(multiply(hex("4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d"),
                       hex("e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493"))
                  .toHex(),
              "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957");

    // The iterated form starts with scalar and u-coordinate both 9, the base point, written
    // little-endian: a 9 followed by 31 zero bytes.
    QByteArray k(32, '\0');
    k[0] = 9;
    QByteArray u = k;
    for (int iteration = 1; iteration <= 1000; ++iteration) {
        // The product needs the old k and the old u, so it is kept aside before either changes.
        // Then u takes the old k and k the product: after round one, u is 9 and k is 422c8e7a....
        const QByteArray next = multiply(k, u);
        u = k;
        k = next;
        if (iteration == 1)
            EXPECT_EQ(k.toHex(), "422c8e7a6227d7bca1350b3e2bb7279f7897b87bb6854b783c60e80311ae3079");
    }
    EXPECT_EQ(k.toHex(), "684cf59ba83309552800ef566f2f4d3c1c3887c49360e3875f2eb94d99532c51");
}

// RFC 7748, section 6.1: both public keys and the secret both ends arrive at.
TEST(Curve25519Test, DiffieHellmanMatchesTheRfc7748Vector)
{
    const auto alice = privateKey("7707424a079a42c75475c4f8a03391df5bd0a774af47a81c34a6d18b90bf13eb");
    const auto bob = privateKey("5dafade0eaed6963904de9d7bc9a6208e7f665b912b9747ce6c2049c571ebee6");
    EXPECT_EQ(alice.publicKey().rawRepresentation().toHex(),
              "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(bob.publicKey().rawRepresentation().toHex(),
              "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const QByteArray shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
    // Each end joins its own private key with the other's public key; equal results show that the
    // two directions agree.
    EXPECT_EQ(alice.sharedSecret(bob.publicKey()).toHex(), shared);
    EXPECT_EQ(bob.sharedSecret(alice.publicKey()).toHex(), shared);
}

// A peer key of small order would give a secret of all zeros, which anyone can compute.
TEST(Curve25519Test, SmallOrderPeerKeysAreRefused)
{
    const auto own = Curve25519::PrivateKey::generate();
    for (const char *point : {"0000000000000000000000000000000000000000000000000000000000000000",
                              "0100000000000000000000000000000000000000000000000000000000000000",
                              "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800"}) {
        // The import of the point has to succeed, as fromRaw takes any 32 bytes here; the refusal
        // comes from sharedSecret, once the secret is worked out.
        EXPECT_EQ(refusal([&] { own.sharedSecret(publicKey(hex(point))); }),
                  QStringLiteral("The connection's keys could not be agreed."))
            << point;
    }
}

TEST(Curve25519Test, KeysTakeExactly32BytesAndStrictBase64)
{
    EXPECT_FALSE(Curve25519::PublicKey::fromRaw(QByteArray(31, 'a')));
    EXPECT_FALSE(Curve25519::PublicKey::fromRaw(QByteArray(33, 'a')));
    EXPECT_FALSE(Curve25519::PrivateKey::fromRaw(QByteArray(31, 'a')));
    // Only the length counts for raw bytes: 32 times 0xff is accepted although the number lies
    // above the field's prime.
    EXPECT_TRUE(Curve25519::PublicKey::fromRaw(QByteArray(32, '\xff')));

    const auto key = Curve25519::PrivateKey::generate();
    const QString text = key.publicKey().base64();
    // 32 bytes are ten groups of three and two bytes over, so eleven groups of four characters:
    // 44, the last one a single "=".
    EXPECT_EQ(text.size(), 44);
    EXPECT_TRUE(text.endsWith(QLatin1Char('=')));
    EXPECT_EQ(Curve25519::PublicKey::fromBase64(text), key.publicKey());
    EXPECT_EQ(Curve25519::PrivateKey::fromBase64(key.base64())->publicKey(), key.publicKey());

    // Qt's default base64 decoding skips foreign characters and forgives missing padding, so these
    // texts would get through it. The 31-byte case also has 44 characters, which is why the
    // decoded length must be checked and not only the text's.
    const QString unpadded = text.chopped(1);
    for (const QString &bad : {unpadded, text + QLatin1Char('\n'), text.left(20) + QLatin1Char('\n') + text.mid(20),
                               QString(text).replace(0, 1, QLatin1Char('*')), QString(text).replace(0, 1, QChar(0xe9)),
                               QString::fromLatin1(QByteArray(31, 'x').toBase64()), QString()}) {
        EXPECT_FALSE(Curve25519::PublicKey::fromBase64(bad)) << bad.toStdString();
        EXPECT_FALSE(Curve25519::PrivateKey::fromBase64(bad)) << bad.toStdString();
    }
}

TEST(Curve25519Test, FreshKeysDiffer)
{
    EXPECT_NE(Curve25519::PrivateKey::generate().publicKey(), Curve25519::PrivateKey::generate().publicKey());
    EXPECT_NE(Curve25519::randomBytes(32), Curve25519::randomBytes(32));
}
