/*
 * Checks how passwords are hashed, verified and marked for hashing again. A stored text has four
 * pieces joined by dollar signs: a marker, the number of rounds, the salt and the derived key, the
 * last two in Base64. verify needs nothing but the password and that text, so two fixed texts pin
 * the algorithm, and withPiece swaps single pieces to build damaged or costlier variants.
 * needsRehashing looks at the form of the text and its round count, not at the password.
 */
#include "Data/Backups/PasswordHash.h"
#include "Support/BrevastolError.h"

#include <QRegularExpression>
#include <QStringList>
#include <limits>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// PBKDF2-HMAC-SHA-256 of "passwd" with the salt "salt" and one round (RFC 7914, 11),
// first 32 bytes, written as a stored text.
const QString rfcVector = QStringLiteral("brevastol1$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=");

// "Grüße" with the salt bytes 0…15 and 1000 rounds, computed elsewhere.
const QString umlautVector =
    QStringLiteral("brevastol1$1000$AAECAwQFBgcICQoLDA0ODw==$SxFDmYeEH98qmZeB5Rdwoq89NtCdaTjMmb31C2VG6FU=");

// The index counts from 0: marker, rounds, salt, key. It must name a piece the text has, since the
// list is not extended. Nothing is checked or recomputed, so a changed count leaves a key that no
// longer belongs to it.
QString withPiece(const QString &text, int index, const QString &piece)
{
    QStringList pieces = text.split(QLatin1Char('$'));
    pieces[index] = piece;
    return pieces.join(QLatin1Char('$'));
}

// Returns the error so that the caller can look at both its message and its detail. FAIL() cannot
// be used in a function with a result, because it returns without one; ADD_FAILURE() records the
// failure and lets the placeholder follow.
BrevastolError hashingError(qint64 rounds)
{
    try {
        PasswordHash::hash(QStringLiteral("secret"), rounds);
    } catch (const BrevastolError &error) {
        return error;
    }
    ADD_FAILURE() << "hashing with " << rounds << " rounds succeeded";
    return BrevastolError(QStringLiteral("(nothing thrown)"));
}

} // namespace

// The fixed texts tie verify to the published algorithm. A test that only checked freshly made
// hashes would still pass if hash and verify went wrong in the same way.
TEST(PasswordHash, StoredTextsOfTheStandardAlgorithmVerify)
{
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("passwd"), rfcVector));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("passwd "), rfcVector));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("Passwd"), rfcVector));
    EXPECT_FALSE(PasswordHash::verify(QString(), rfcVector));

    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Grüße"), umlautVector));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("Grüsse"), umlautVector));
}

TEST(PasswordHash, NewHashesHaveTheDefaultCostAndTheirOwnSalt)
{
    const QString first = PasswordHash::hash(QStringLiteral("correct horse"));
    const QString second = PasswordHash::hash(QStringLiteral("correct horse"));

    // 16 salt bytes take 22 Base64 characters and two padding signs, 32 key bytes take 43 and one.
    // Together with the marker and the count that is 10 + 1 + 6 + 1 + 24 + 1 + 44 = 87 characters.
    const QRegularExpression shape(QStringLiteral("^brevastol1\\$600000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"));
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(first.size(), 87);
    EXPECT_NE(first, second);
    // The salts have to differ, not just the whole texts: equal passwords must not be recognisable
    // by equal hashes.
    EXPECT_NE(first.section(QLatin1Char('$'), 2, 2), second.section(QLatin1Char('$'), 2, 2));

    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("correct horse"), first));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("correct horse"), second));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("correct horse!"), first));
    EXPECT_FALSE(PasswordHash::needsRehashing(first));
}

// The count is read from the text itself, so raising the default does not lock out anyone with an
// older hash. needsRehashing then tells the caller to store a new one.
TEST(PasswordHash, OlderCountsKeepVerifyingAndAskToBeHashedAgain)
{
    const QString older = PasswordHash::hash(QStringLiteral("secret"), 1000);
    EXPECT_TRUE(older.startsWith(QStringLiteral("brevastol1$1000$")));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("secret"), older));
    EXPECT_TRUE(PasswordHash::needsRehashing(older));

    const QString oneRound = PasswordHash::hash(QStringLiteral("secret"), 1);
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("secret"), oneRound));

    // Only the count decides; the texts need not verify for this.
    const struct {
        const char *rounds;
        bool needsRehashing;
    } counts[] = {{"1", true}, {"599999", true}, {"600000", false}, {"600001", false}, {"700000", false},
                  {"4294967295", false}};
    for (const auto &count : counts) {
        EXPECT_EQ(PasswordHash::needsRehashing(withPiece(older, 1, QString::fromLatin1(count.rounds))),
                  count.needsRehashing)
            << count.rounds;
    }
}

TEST(PasswordHash, CountsOutsideTheStandardCounterAreRefused)
{
    // The accepted range is 1 to 4294967295, the largest 32-bit number; 4294967296 is the first
    // count above it.
    for (const qint64 rounds : {qint64(0), qint64(-1), qint64(4294967296LL), std::numeric_limits<qint64>::max()}) {
        const BrevastolError error = hashingError(rounds);
        EXPECT_EQ(error.englishMessage(), QStringLiteral("The password could not be hashed.")) << rounds;
        EXPECT_TRUE(error.technicalDetail().has_value());
    }
    // A stored count past the counter can never be checked: it is no hash text at all,
    // and checking it answers at once instead of running for hours.
    for (const char *rounds : {"4294967296", "9223372036854775807", "99999999999999999999"}) {
        const QString text = withPiece(rfcVector, 1, QString::fromLatin1(rounds));
        EXPECT_FALSE(PasswordHash::verify(QStringLiteral("passwd"), text)) << rounds;
        EXPECT_TRUE(PasswordHash::needsRehashing(text)) << rounds;
    }
}

TEST(PasswordHash, DamagedTextsNeverVerifyAndAlwaysNeedRehashing)
{
    // Every damaged text is derived from this one. If it did not verify to begin with, all the
    // refusals below would pass without proving anything.
    ASSERT_TRUE(PasswordHash::verify(QStringLiteral("passwd"), rfcVector));
    const QString salt = rfcVector.section(QLatin1Char('$'), 2, 2);
    const QString key = rfcVector.section(QLatin1Char('$'), 3, 3);
    // Many of these would still yield the right salt or count under a lenient reader: “01” and
    // “+1” are 1, and “c2FsdA” without its padding holds the same salt. Only the one exact
    // spelling is accepted. The keys whose final padding sign is replaced are valid Base64 but
    // decode to 33 bytes instead of 32.
    const QStringList damaged = {
        QString(),
        QStringLiteral("$$$"),
        QStringLiteral("brevastol1$1$") + salt,
        rfcVector + QStringLiteral("$"),
        rfcVector + QStringLiteral("$extra"),
        QStringLiteral("$") + rfcVector,
        withPiece(rfcVector, 0, QStringLiteral("Brevastol1")),
        withPiece(rfcVector, 0, QStringLiteral("BREVASTOL1")),
        withPiece(rfcVector, 0, QStringLiteral("brevastol2")),
        withPiece(rfcVector, 0, QStringLiteral(" brevastol1")),
        withPiece(rfcVector, 1, QString()),
        withPiece(rfcVector, 1, QStringLiteral("0")),
        withPiece(rfcVector, 1, QStringLiteral("-1")),
        withPiece(rfcVector, 1, QStringLiteral("+1")),
        withPiece(rfcVector, 1, QStringLiteral("01")),
        withPiece(rfcVector, 1, QStringLiteral(" 1")),
        withPiece(rfcVector, 1, QStringLiteral("1.0")),
        withPiece(rfcVector, 1, QStringLiteral("one")),
        withPiece(rfcVector, 1, QStringLiteral("0x1")),
        withPiece(rfcVector, 1, QStringLiteral("١")),
        withPiece(rfcVector, 2, QString()),
        withPiece(rfcVector, 2, QStringLiteral("c2FsdA")),
        withPiece(rfcVector, 2, QStringLiteral("c2FsdA=")),
        withPiece(rfcVector, 2, QStringLiteral("c2Fs dA==")),
        withPiece(rfcVector, 2, QStringLiteral("c2FsdA==\n")),
        withPiece(rfcVector, 2, QStringLiteral("!!!!")),
        withPiece(rfcVector, 2, QStringLiteral("====")),
        withPiece(rfcVector, 3, QString()),
        withPiece(rfcVector, 3, key.left(key.size() - 1)),
        withPiece(rfcVector, 3, QString(key).replace(QLatin1Char('/'), QLatin1Char('_'))),
        withPiece(rfcVector, 3, QString(key).replace(QLatin1Char('='), QLatin1Char('A'))),
        withPiece(rfcVector, 3, key + QStringLiteral("AAAA")),
        withPiece(rfcVector, 3, QStringLiteral("VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw9")),
    };
    for (const QString &text : damaged) {
        EXPECT_FALSE(PasswordHash::verify(QStringLiteral("passwd"), text)) << text.toStdString();
        EXPECT_TRUE(PasswordHash::needsRehashing(text)) << text.toStdString();
    }
}

TEST(PasswordHash, StoredKeysOfAnotherLengthNeverMatch)
{
    // The first 31 and the first 16 derived bytes, each a valid Base64 piece on its own.
    const QByteArray key = QByteArray::fromBase64(rfcVector.section(QLatin1Char('$'), 3, 3).toLatin1());
    // Matching the leading bytes is not enough, or a key cut to one byte would accept about one
    // password in 256. Such a text is still well formed, so with 600000 rounds needsRehashing says
    // no.
    for (const int length : {31, 16, 1}) {
        const QString text = withPiece(rfcVector, 3, QString::fromLatin1(key.left(length).toBase64()));
        EXPECT_FALSE(PasswordHash::verify(QStringLiteral("passwd"), text)) << length;
        EXPECT_FALSE(PasswordHash::needsRehashing(withPiece(text, 1, QStringLiteral("600000")))) << length;
    }
}

TEST(PasswordHash, PasswordsAreHashedAsTheirBytesWithoutNormalising)
{
    const QString composed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    // Both spellings look like “café”, one with a single character for the last letter, one with
    // an e and a combining accent. This makes sure that they differ in nothing but that, so the
    // refusal below can only come from the missing normalisation.
    ASSERT_EQ(composed.normalized(QString::NormalizationForm_C), decomposed.normalized(QString::NormalizationForm_C));
    const QString hash = PasswordHash::hash(composed, 1000);
    EXPECT_TRUE(PasswordHash::verify(composed, hash));
    EXPECT_FALSE(PasswordHash::verify(decomposed, hash));
}
