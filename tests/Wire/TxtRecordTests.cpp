/*
 * Pins how service announcements are written and read, both the TXT record as bytes and the
 * service name as one label. Entries are put in with set, come out as length-prefixed strings, and
 * fromBytes must turn them back into an equal record. Writing is strict and refuses a bad entry,
 * while reading is lenient and keeps what it can. Limits count UTF-8 bytes, but text is cut only
 * between whole characters.
 */
#include "Wire/Discovery/ServiceName.h"
#include "Wire/Discovery/TxtRecord.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// The bytes of a literal, zero bytes included.
template <std::size_t N>
QByteArray raw(const char (&literal)[N])
{
    // N includes the literal's closing zero, which is left off. Passing the length keeps zeros in
    // the middle, where a conversion from a plain pointer would stop.
    return QByteArray(literal, N - 1);
}

} // namespace

TEST(TxtRecordTest, WritesEntriesAsLengthPrefixedStringsInOrder)
{
    TxtRecord record;
    EXPECT_EQ(record.bytes(), QByteArray(1, '\0')) << "an empty record is one empty string";
    ASSERT_TRUE(record.set("b", "2"));
    ASSERT_TRUE(record.set("a", ""));
    ASSERT_TRUE(record.set("c", "x=y"));
    // Each length counts key, equals sign and value, so c=x=y has 5 and its second equals sign
    // belongs to the value. The literals are split because a hex escape would otherwise swallow a
    // following b or a.
    EXPECT_EQ(record.bytes(), raw("\x03" "b=2" "\x02" "a=" "\x05" "c=x=y"));

    ASSERT_TRUE(record.set("B", "3"));
    EXPECT_EQ(record.entries().size(), 3) << "the same key in another case replaces the entry in place";
    EXPECT_EQ(record.entries().first().key, "B");
    EXPECT_EQ(TxtRecord::fromBytes(record.bytes()), record);
}

TEST(TxtRecordTest, RefusesBadKeysAndEntriesOverTheLimit)
{
    TxtRecord record;
    for (const QByteArray &key : {QByteArray(), QByteArray("a=b"), QByteArray("tab\t"), QByteArray("\xc3\xa9")})
        EXPECT_FALSE(record.set(key, "v")) << key.toStdString();
    EXPECT_TRUE(record.set("k", QByteArray(253, 'v'))) << "1 + 1 + 253 = 255 bytes";
    // 2 + 1 + 253 = 256 is more than one length byte can state. The entry stored before stays.
    EXPECT_FALSE(record.set("kk", QByteArray(253, 'v')));
    EXPECT_EQ(record.entries().size(), 1);
}

TEST(TxtRecordTest, ReadingFollowsServiceDiscoveryRules)
{
    // Keys without regard to case, the first of a key counts, a key alone has an empty
    // value, and entries without a key are passed over.
    const QByteArray bytes = raw("\x06" "Name=A" "\x06" "name=B" "\x04" "flag" "\x02" "=x" "\x00" "\x03" "k=\xff");
    // Six strings go in and three entries remain: Name, flag and k.
    const TxtRecord record = TxtRecord::fromBytes(bytes);
    EXPECT_EQ(record.text("name"), QStringLiteral("A"));
    // The key is present with an empty value, unlike the missing key below, which gives no value
    // at all.
    EXPECT_EQ(record.value("FLAG"), QByteArray());
    EXPECT_EQ(record.text("k"), QStringLiteral("\uFFFD")) << "invalid UTF-8 is replaced";
    EXPECT_FALSE(record.value("missing"));
    EXPECT_EQ(record.entries().size(), 3);
}

TEST(TxtRecordTest, DamagedBytesKeepWhatCameBefore)
{
    struct Case {
        QByteArray bytes;
        qsizetype entries;
    } cases[] = {
        {QByteArray(), 0},
        {raw("\x05" "a=1"), 0},                   // length past the end
        {raw("\x03" "a=1" "\x09" "b=2"), 1},      // second entry cut short
        {raw("\x03" "a=1" "\x00\x00\x00"), 1},    // empty strings
        {QByteArray(255, '\xff'), 0},
    };
    // An entry counts only if all its bytes are there. In the last case the first byte promises
    // 255 bytes and 254 follow, so nothing is kept.
    for (const Case &c : cases)
        EXPECT_EQ(TxtRecord::fromBytes(c.bytes).entries().size(), c.entries) << c.bytes.toHex().toStdString();
}

TEST(TxtRecordTest, FittingCutsAfterWholeCharacters)
{
    struct Case {
        QString text;
        int maxBytes;
        QString expected;
    } cases[] = {
        {QStringLiteral("Office"), 6, QStringLiteral("Office")},
        {QStringLiteral("Office"), 3, QStringLiteral("Off")},
        {QStringLiteral("Büro"), 2, QStringLiteral("B")},                      // ü is two bytes
        {QStringLiteral("Büro"), 3, QStringLiteral("Bü")},
        {QStringLiteral("Cafe\u0301!"), 5, QStringLiteral("Caf")},             // e + combining accent stay together
        {QStringLiteral("a\U0001F468\u200D\U0001F469\u200D\U0001F467"), 12, QStringLiteral("a")},  // family emoji
        {QStringLiteral("\u65E5\u672C"), 5, QStringLiteral("\u65E5")},
        {QString(), 10, QString()},
    };
    // The emoji's parts take 4 + 3 + 4 + 3 + 4 = 18 bytes. After the a there is room for 11,
    // enough for two of the people, yet the joined character is dropped whole.
    for (const Case &c : cases)
        EXPECT_EQ(QString::fromUtf8(TxtRecord::fitUtf8(c.text, c.maxBytes)), c.expected) << c.text.toStdString();
}

TEST(ServiceNameTest, NamesFitOneLabelAndRenameAfterCollisions)
{
    const QString long70 = QString(70, QLatin1Char('x'));
    EXPECT_EQ(ServiceName::fitted(long70), QString(63, QLatin1Char('x')));
    // 31 characters make 62 bytes, and one more would make 64, over the limit of 63.
    EXPECT_EQ(ServiceName::fitted(QString(40, QChar(0x00FC))).toUtf8().size(), 62) << "ü: whole characters only";

    struct Case {
        QString name;
        QString expected;
    } cases[] = {
        {QStringLiteral("Office"), QStringLiteral("Office #2")},
        {QStringLiteral("Office #2"), QStringLiteral("Office #3")},
        {QStringLiteral("Office #9"), QStringLiteral("Office #10")},
        {QStringLiteral("Office (2)"), QStringLiteral("Office (2) #2")},
        {long70, QString(60, QLatin1Char('x')) + QStringLiteral(" #2")},
    };
    // Only a number after " #" is counted up; any other name gets " #2". The long name shrinks to
    // 60 bytes so that the suffix still fits within 63.
    for (const Case &c : cases)
        EXPECT_EQ(ServiceName::alternative(c.name), c.expected) << c.name.toStdString();

    const QString renamed = ServiceName::alternative(QString(40, QChar(0x00FC)));
    EXPECT_LE(renamed.toUtf8().size(), ServiceName::byteLimit);
    EXPECT_TRUE(renamed.endsWith(QStringLiteral(" #2")));
    // A cut through the middle of an ü would show up as this character.
    EXPECT_FALSE(renamed.contains(QChar::ReplacementCharacter));
}
