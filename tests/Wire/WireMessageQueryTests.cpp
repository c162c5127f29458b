/*
 * Pins the byte layout of a query and checks that decoding gives back what was encoded. A block
 * holds the table, the counted conditions and the counted orders, then limit, offset and search
 * text, each behind a presence byte. decodeQuery moves a position through the bytes, so a block
 * can stand among other fields, and it throws a sentence when it meets something it cannot accept.
 * The helpers build queries on a table T, mostly with one condition on n, so that a test spells
 * out only the bytes it is about.
 */
#include "Data/BrevastolRecord.h"
#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "Data/RecordReference.h"
#include "Wire/Wire.h"
#include "Wire/WireMessage.h"
#include "../Server/WireTestSupport.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>
#include <gtest/gtest.h>

#include <limits>

using namespace brevastol;
using brevastol::test::endsInName;
using brevastol::test::endsInValue;
using brevastol::test::endsTooEarly;
using brevastol::test::hex;
using brevastol::test::refusal;

namespace {

// Its bytes run 00, 11, 22 up to FF, so the identity is easy to find in the expected bytes.
const QUuid someId = QUuid::fromString(QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));

// Decodes a block that stands alone and expects the decoder to stop exactly at its end. A refusal
// passes through, so calls can be wrapped in refusal.
Query decoded(const QByteArray &block)
{
    qsizetype position = 0;
    Query query = WireMessage::decodeQuery(block, position);
    EXPECT_EQ(position, block.size()) << "the whole block is read";
    return query;
}

Query roundTrip(const Query &query)
{
    return decoded(WireMessage::encode(query));
}

// Table and path are fixed, so with the equals operator the bytes before the value are the same
// for every value. valueBytes relies on that to cut them off.
Query comparing(const QVariant &value, QueryOperator operation = QueryOperator::equals)
{
    return Query(QStringLiteral("T"), {QueryCondition::comparison(QStringLiteral("n"), operation, value)});
}

// The bytes of the comparison value alone, after the table "T", the count, the shape,
// the path "n" and the operator "=".
QByteArray valueBytes(const QVariant &value)
{
    const QByteArray block = WireMessage::encode(comparing(value));
    const QByteArray start = hex("01 54 01 00 01 6E 01 3D");
    EXPECT_TRUE(block.startsWith(start));
    // What follows the condition: no orders, no limit, no offset and no search text.
    const QByteArray tail = hex("00 00 00 00");
    EXPECT_TRUE(block.endsWith(tail));
    return block.sliced(start.size(), block.size() - start.size() - tail.size());
}

// The block of a query on T with one condition given as bytes.
QByteArray withCondition(const char *condition, const char *rest = "00 00 00 00")
{
    // The given condition follows the table and a count of one. Tests about bytes that run out
    // pass an empty rest, because the default zeros would otherwise be read as the missing bytes.
    return hex("01 54 01") + hex(condition) + hex(rest);
}

// value(0) gives a default condition if the list is empty, so a wrong count fails the check above
// instead of reading outside the list.
std::optional<SendableBox> boxOf(const Query &query)
{
    EXPECT_EQ(query.conditions.size(), 1);
    return query.conditions.value(0).value;
}

// Each 01 01 opens a group with one member, so two groups give 01 01 01 01 before the innermost
// condition. With an empty innermost the bytes end where the last group's member should begin.
QByteArray nested(int groups, const char *innermost)
{
    QByteArray bytes;
    for (int i = 0; i < groups; ++i)
        bytes += hex("01 01");
    return bytes + hex(innermost);
}

} // namespace

TEST(WireMessageQueryTest, AQueryOnATableAloneHasItsGoldenBytes)
{
    // After the length 1 and the T come five zeros: the two counts and the three presence bytes.
    EXPECT_EQ(WireMessage::encode(Query(QStringLiteral("T"))), hex("01 54 00 00 00 00 00"));
    EXPECT_EQ(decoded(hex("01 54 00 00 00 00 00")), Query(QStringLiteral("T")));
}

TEST(WireMessageQueryTest, AComparisonOnANumberHasItsGoldenBytesAndReadsBackAsADouble)
{
    const QByteArray block = WireMessage::encode(comparing(QVariant(5)));
    // The condition reads as shape 00, path n, operator =, kind 02 for a number, tag 02 for a
    // real, and the eight bytes of 5.0 with the highest first.
    EXPECT_EQ(block, hex("01 54 01") + hex("00 01 6E 01 3D 02 02 40 14 00 00 00 00 00 00") + hex("00 00 00 00"));
    const auto box = boxOf(decoded(block));
    ASSERT_TRUE(box);
    // The integer does not survive as an integer, so code behind the wire has to expect a double
    // for every number.
    EXPECT_EQ(box->value.metaType().id(), QMetaType::Double);
    EXPECT_EQ(box->value.toDouble(), 5.0);
}

TEST(WireMessageQueryTest, ComparisonValuesKeepTheirKinds)
{
    // The quarter second tests the fraction, and 1700000000.25 seconds can be held exactly by a
    // double.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1'700'000'000'250, QTimeZone::utc());
    const struct {
        const char *name;
        QVariant written;
        const char *bytes;
        QVariant read; // invalid: read as no value (the comparison gets no box)
    } cases[] = {
        {"nothing", QVariant(), "00", QVariant()},
        {"null object", FieldCodec::nullObject(), "00", QVariant()},
        {"yes", QVariant(true), "01 01", QVariant(true)},
        {"no", QVariant(false), "01 00", QVariant(false)},
        {"integer 1 is a number", QVariant(1), "02 02 3F F0 00 00 00 00 00 00", QVariant(1.0)},
        {"integer 0 is a number", QVariant(qint64(0)), "02 02 00 00 00 00 00 00 00 00", QVariant(0.0)},
        {"unsigned", QVariant(quint64(2)), "02 02 40 00 00 00 00 00 00 00", QVariant(2.0)},
        {"double", QVariant(-2.5), "02 02 C0 04 00 00 00 00 00 00", QVariant(-2.5)},
        {"float", QVariant(0.5f), "02 02 3F E0 00 00 00 00 00 00", QVariant(0.5)},
        {"text", QVariant(QStringLiteral("abc")), "03 03 61 62 63", QVariant(QStringLiteral("abc"))},
        {"empty text", QVariant(QString()), "03 00", QVariant(QString())},
        {"date", QVariant(moment), "04 02 41 D9 54 FC 40 10 00 00", QVariant(moment)},
        {"date at the epoch", QVariant(QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc())),
         "04 02 00 00 00 00 00 00 00 00", QVariant(QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()))},
        {"list", QVariant(QVariantList{1, QStringLiteral("a"), QVariant(), true}),
         "05 04 02 02 3F F0 00 00 00 00 00 00 03 01 61 00 01 01",
         QVariant(QVariantList{1.0, QStringLiteral("a"), QVariant(), true})},
        {"empty list", QVariant(QVariantList{}), "05 00", QVariant(QVariantList{})},
        {"list of texts", QVariant(QStringList{QStringLiteral("x")}), "05 01 03 01 78",
         QVariant(QVariantList{QStringLiteral("x")})},
        {"record reference", QVariant::fromValue(RecordReference(QStringLiteral("T"), someId)),
         "06 01 54 04 10 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF",
         QVariant::fromValue(RecordReference(QStringLiteral("T"), someId))},
        {"record", QVariant::fromValue(std::make_shared<BrevastolRecord>(QStringLiteral("Customer"), someId,
                                                                         QHash<QString, SQLiteValue>{}, false)),
         "06 08 43 75 73 74 6F 6D 65 72 04 10 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF",
         QVariant::fromValue(RecordReference(QStringLiteral("Customer"), someId))},
        {"empty record pointer", QVariant::fromValue(RecordPointer()), "00", QVariant()},
        // Anything else travels as the text it shows as.
        {"bytes", QVariant(QByteArray("hi")), "03 02 68 69", QVariant(QStringLiteral("hi"))},
        {"map", QVariant(QVariantMap{}), "03 0B 51 56 61 72 69 61 6E 74 4D 61 70", QVariant(QStringLiteral("QVariantMap"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Checking the written bytes against fixed ones catches a mistake made alike in writing
        // and reading, which the round trip below would hide.
        EXPECT_EQ(valueBytes(c.written), hex(c.bytes));
        const auto box = boxOf(roundTrip(comparing(c.written)));
        if (!c.read.isValid()) {
            // No value means no box at all, not a box around an invalid QVariant. Inside a list it
            // is different: there an empty element keeps its place.
            EXPECT_FALSE(box.has_value());
            continue;
        }
        ASSERT_TRUE(box.has_value());
        // The types are compared as well because QVariant can find numbers of different types
        // equal, such as 1 and 1.0.
        EXPECT_EQ(box->value.metaType(), c.read.metaType());
        EXPECT_EQ(box->value, c.read);
    }
}

TEST(WireMessageQueryTest, DatesTravelAsFarAsTheirMillisecondsSurvive)
{
    // Dates travel as seconds in a double. Just below 2.0e12 neighbouring doubles are about
    // 0.00024 apart, so a single millisecond still survives.
    for (const qint64 milliseconds : {qint64(-1'999'999'999'999'999), qint64(-1), qint64(1'999'999'999'999'999)}) {
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc());
        const auto box = boxOf(roundTrip(comparing(QVariant(moment))));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->value.toDateTime().toMSecsSinceEpoch(), milliseconds);
    }
    // The bound itself is already outside: 1999999999999.999 seconds passes above, while 2.0e12 is
    // refused.
    for (const double seconds : {2.0e12, -2.0e12, 1.0e300}) {
        QByteArray condition = hex("00 01 6E 01 3D 04");
        Wire::append(SQLiteValue::real(seconds), condition);
        // withCondition takes hex text, so the bytes are turned back into it. The temporary behind
        // constData lives until the whole expression ends, which covers the call.
        EXPECT_EQ(refusal([&] { decoded(withCondition(condition.toHex().constData())); }),
                  QStringLiteral("A date was promised and something else arrived."))
            << seconds;
    }
}

TEST(WireMessageQueryTest, AComparisonWithoutAValueHasNoBox)
{
    const Query query(QStringLiteral("T"), {QueryCondition::comparison(QStringLiteral("n"), QueryOperator::isEmpty)});
    const QByteArray block = WireMessage::encode(query);
    // The operator travels as its text, here 7 bytes of isEmpty, and the closing 00 is the same
    // kind byte that a null value gets.
    EXPECT_EQ(block, withCondition("00 01 6E 07 69 73 45 6D 70 74 79 00"));
    EXPECT_EQ(decoded(block), query);
}

TEST(WireMessageQueryTest, AWholeQueryReadsBackAsWritten)
{
    // Holds a group within a group and a group without members, text outside ASCII and both sort
    // directions. The numbers 50 and 100 differ so that a swapped limit and offset would be
    // noticed.
    const Query query(
        QStringLiteral("Bücher"),
        {QueryCondition::comparison(QStringLiteral("title"), QueryOperator::contains, QVariant(QStringLiteral("Zoë"))),
         QueryCondition::any({QueryCondition::comparison(QStringLiteral("price"), QueryOperator::greaterThanOrEqual,
                                                         QVariant(12.5)),
                              QueryCondition::every({QueryCondition::comparison(QStringLiteral("author.name"),
                                                                                QueryOperator::isNotEmpty),
                                                     QueryCondition::comparison(QStringLiteral("inStock"),
                                                                                QueryOperator::notEquals,
                                                                                QVariant(false))}),
                              QueryCondition::any({})}),
         QueryCondition::comparison(QStringLiteral("author"), QueryOperator::equals,
                                    QVariant::fromValue(RecordReference(QStringLiteral("Author"), someId)))},
        {QueryOrder(QStringLiteral("title")), QueryOrder(QStringLiteral("price"), true)}, 50, 100,
        QStringLiteral("dragon"));
    EXPECT_EQ(roundTrip(query), query);
    // Goes through allCases, so an operator added to that list is tested without a change here.
    for (const QueryOperator operation : QueryOperator::allCases()) {
        const Query one = comparing(QVariant(QStringLiteral("x")), operation);
        EXPECT_EQ(roundTrip(one), one) << operation.rawValue().toStdString();
    }
    // Zero and empty text that were set must not turn into absent ones. The presence byte is what
    // keeps them apart.
    const Query empty = Query(QString()).limited(0).skipping(0).searching(QString());
    EXPECT_EQ(roundTrip(empty), empty);
}

TEST(WireMessageQueryTest, TheBlockSitsAmongOtherFieldsOfAPayload)
{
    QByteArray payload;
    WireMessage::appendText(QStringLiteral("sum"), payload);
    WireMessage::appendQuery(Query(QStringLiteral("T")).limited(300), payload);
    // No length stands before the block, so this 9 is read correctly only if decodeQuery leaves
    // the position right behind its own last byte.
    payload.append(char(9));
    qsizetype position = 0;
    EXPECT_EQ(WireMessage::readText(payload, position), QStringLiteral("sum"));
    EXPECT_EQ(WireMessage::decodeQuery(payload, position), Query(QStringLiteral("T")).limited(300));
    EXPECT_EQ(WireMessage::readByte(payload, position), 9);
}

TEST(WireMessageQueryTest, LenientBytesReadAsTheirPlainMeaning)
{
    // A presence byte other than 1 means absent, and no varint follows it.
    EXPECT_EQ(decoded(hex("01 54 00 00 02 01 05 00")), Query(QStringLiteral("T")).skipping(5));
    // Here 07 stands in the place of the offset's presence byte and 02 in that of the search
    // text's, so both are absent.
    EXPECT_EQ(decoded(hex("01 54 00 00 00 07 02")), Query(QStringLiteral("T")));
    // An order flag other than 1 is ascending.
    EXPECT_EQ(decoded(hex("01 54 00 02 01 61 02 01 62 01 00 00 00")),
              Query(QStringLiteral("T")).ordered(QStringLiteral("a")).ordered(QStringLiteral("b"), true));
    // A yes/no byte other than 1 is no.
    EXPECT_EQ(boxOf(decoded(withCondition("00 01 6E 01 3D 01 07")))->value, QVariant(false));
    // A record's identity may come as the UUID's text.
    const auto box = boxOf(decoded(withCondition(
        "00 01 6E 01 3D 06 01 41 03 24 30 30 31 31 32 32 33 33 2D 34 34 35 35 2D 36 36 37 37 2D 38 38 39 39 2D 41 41 42 42 "
        "43 43 44 44 45 45 46 46")));
    // 24 is the length 36 in hex, the UUID's text with its hyphens. Its capital letters give the
    // same identity as the 16 bytes would.
    ASSERT_TRUE(box);
    EXPECT_EQ(box->value.value<RecordReference>(), RecordReference(QStringLiteral("A"), someId));
}

TEST(WireMessageQueryTest, ANegativeLimitOrOffsetIsWrittenAsAbsent)
{
    // The bytes equal those of a plain query, so the negative numbers cannot be recovered and the
    // query reads back without limit and offset.
    EXPECT_EQ(WireMessage::encode(Query(QStringLiteral("T")).limited(-1).skipping(-5)), hex("01 54 00 00 00 00 00"));
    const Query largest = Query(QStringLiteral("T")).limited(std::numeric_limits<qint64>::max()).skipping(0);
    EXPECT_EQ(roundTrip(largest), largest);
}

TEST(WireMessageQueryTest, MalformedQueriesAreRefusedWithTheirSentences)
{
    // A number is accepted only as a real: the integer 5 and the text "5" are both refused.
    const QString numberPromised = QStringLiteral("A number was promised and something else arrived.");
    // Besides an integer in place of a real, the table tries NaN, infinity and a finite number far
    // outside the range of dates.
    const QString datePromised = QStringLiteral("A date was promised and something else arrived.");
    // An identity is either 16 bytes or a UUID's text. 15 bytes, an integer, the text abc and a
    // null are refused.
    const QString noIdentity = QStringLiteral("A record reference arrived without its identity.");
    // Nine bytes of 80 and a 01 make 2^63, one more than the largest signed 64-bit number, which
    // the round trip of a large limit shows to pass.
    const QString tooLarge = QStringLiteral("The connection sent a limit or an offset larger than any query can hold.");
    const struct {
        QByteArray block;
        QString sentence;
    } cases[] = {
        {hex(""), endsInValue},
        {hex("05 54"), endsInName},
        {hex("01 54"), endsInValue},
        {hex("01 54 01"), endsTooEarly},
        {withCondition("03"), QStringLiteral("The connection sent a condition of an unknown shape.")},
        {withCondition("00 01 6E 04 6C 69 6B 65 00"),
         QStringLiteral("The connection asked for a comparison “like” this protocol does not know.")},
        {withCondition("00 01 6E 01 3D 07"), QStringLiteral("The connection sent a comparison value of an unknown kind.")},
        {withCondition("00 01 6E 01 3D 02 01 00 00 00 00 00 00 00 05"), numberPromised},
        {withCondition("00 01 6E 01 3D 02 03 01 35"), numberPromised},
        {withCondition("00 01 6E 01 3D 04 01 00 00 00 00 00 00 00 05"), datePromised},
        {withCondition("00 01 6E 01 3D 04 02 7F F8 00 00 00 00 00 00"), datePromised},
        {withCondition("00 01 6E 01 3D 04 02 7F F0 00 00 00 00 00 00"), datePromised},
        {withCondition("00 01 6E 01 3D 04 02 47 EF FF FF FF FF FF FF"), datePromised},
        {withCondition("00 01 6E 01 3D 06 01 41 04 0F 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE"), noIdentity},
        {withCondition("00 01 6E 01 3D 06 01 41 01 00 00 00 00 00 00 00 01"), noIdentity},
        {withCondition("00 01 6E 01 3D 06 01 41 03 03 61 62 63"), noIdentity},
        {withCondition("00 01 6E 01 3D 06 01 41 00"), noIdentity},
        // Bytes that run out: a missing kind, yes/no, shape, flag or presence byte…
        {withCondition("00 01 6E 01 3D", ""), endsTooEarly},
        {withCondition("00 01 6E 01 3D 01", ""), endsTooEarly},
        {withCondition("01 01", ""), endsTooEarly},
        {hex("01 54 00 01 01 61"), endsTooEarly},
        {hex("01 54 00 00"), endsTooEarly},
        {hex("01 54 00 00 01 05"), endsTooEarly},
        {hex("01 54 00 00 00 00"), endsTooEarly},
        // …a text…
        {withCondition("00 05 6E", ""), endsInName},
        {hex("01 54 00 00 00 00 01 09 61"), endsInName},
        // …a varint or a tagged value.
        {hex("01 54 00 00 01 80"), endsInValue},
        {withCondition("01 80", ""), endsInValue},
        {withCondition("00 01 6E 01 3D 02 02 40 14", ""), endsInValue},
        // Counts far beyond what the message holds end when its bytes do.
        {hex("01 54 FF FF FF FF FF FF FF FF FF 01 01 00"), endsTooEarly},
        {withCondition("00 01 6E 01 3D 05 FF FF FF FF 0F 00 00", ""), endsTooEarly},
        {hex("01 54 00 FF FF FF FF 0F"), endsInValue},
        // A limit or offset no query can hold.
        {hex("01 54 00 00 01 80 80 80 80 80 80 80 80 80 01 00 00"), tooLarge},
        {hex("01 54 00 00 00 01 FF FF FF FF FF FF FF FF FF 01 00"), tooLarge},
    };
    // Some blocks announce enormous counts, one of them 2^64 - 1 conditions. They have to end with
    // the bytes that are there, so memory must not be set aside from the count alone.
    for (const auto &c : cases) {
        qsizetype position = 0;
        EXPECT_EQ(refusal([&] { WireMessage::decodeQuery(c.block, position); }), c.sentence)
            << c.block.toHex(' ').toStdString();
    }
}

TEST(WireMessageQueryTest, NestingIsFollowedOnlyToItsLimit)
{
    const QString tooDeep = QStringLiteral("The connection sent a query nested more than 64 levels deep.");
    // The sentence above spells out 64, so a change of this constant needs a change of the
    // sentence too.
    const int deepest = WireMessage::deepestNesting;
    // A comparison without a value. It adds no level of its own, since it still passes inside the
    // deepest permitted groups.
    const char *innermost = "00 01 6E 01 3D 00";
    // Groups in groups.
    EXPECT_EQ(decoded(withCondition(nested(deepest, innermost).toHex().constData())).conditions.size(), 1);
    EXPECT_EQ(refusal([&] { decoded(withCondition(nested(deepest + 1, innermost).toHex().constData())); }), tooDeep);
    // Lists in lists, and the two together.
    const auto lists = [](int depth) {
        // After the path and operator, each 05 01 opens a list with one element, and the closing
        // 00 is the empty element in the innermost list.
        QByteArray bytes = hex("00 01 6E 01 3D");
        for (int i = 0; i < depth; ++i)
            bytes += hex("05 01");
        return bytes + hex("00");
    };
    // The box is there although the innermost element is nothing, because the outer list is itself
    // a value.
    EXPECT_TRUE(boxOf(decoded(withCondition(lists(deepest).toHex().constData()))).has_value());
    EXPECT_EQ(refusal([&] { decoded(withCondition(lists(deepest + 1).toHex().constData())); }), tooDeep);
    // 32 groups and 33 lists are each within the limit, but together they make 65. Both therefore
    // have to count on the same depth, which must be carried from the groups into the value.
    EXPECT_EQ(refusal([&] { decoded(withCondition((nested(deepest / 2, "") + lists(deepest / 2 + 1)).toHex().constData())); }),
              tooDeep);
    // A message as deep as a frame can carry is refused, not followed.
    QByteArray endless = hex("01 54 01");
    endless += nested(1'000'000, "");
    // The bytes end without an innermost condition, so this sentence also shows that the depth is
    // checked on the way down. A decoder that called itself a million times before checking would
    // run out of stack.
    EXPECT_EQ(refusal([&] { decoded(endless); }), tooDeep);
}
