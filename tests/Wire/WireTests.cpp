/*
 * Pins the lower layer of the protocol: varints, tagged SQLite values, row sets, and the
 * length-prefixed frames that carry message bodies. Readers take a buffer and a position, move the
 * position past what they read, and leave it alone when they refuse. The framer works the other
 * way round: bytes are pushed in as they arrive, and it calls a handler for each whole body while
 * keeping the unfinished rest. Small helpers write into fresh buffers or cut a stream into pieces,
 * so the tests can compare results with hand-written hex.
 */
#include "Wire/Wire.h"
#include "../Server/WireTestSupport.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cmath>
#include <limits>

using namespace brevastol;
using brevastol::test::endsInValue;
using brevastol::test::hex;
using brevastol::test::refusal;

namespace {

QByteArray varint(std::uint64_t value)
{
    QByteArray bytes;
    Wire::appendVarint(value, bytes);
    return bytes;
}

QByteArray tagged(const SQLiteValue &value)
{
    QByteArray bytes;
    Wire::append(value, bytes);
    return bytes;
}

// Besides returning the value it checks that reading consumed exactly the given bytes, so a caller
// comparing only the value still notices a reader that stops early. Bytes after the value make
// this helper fail.
SQLiteValue valueOf(const QByteArray &bytes)
{
    qsizetype position = 0;
    SQLiteValue value = Wire::readValue(bytes, position);
    EXPECT_EQ(position, bytes.size()) << "the whole value is read";
    return value;
}

// Feeds the stream to a framer in pieces of the given sizes (the last size repeats).
QList<QByteArray> framed(const QByteArray &stream, const QList<qsizetype> &pieces, Wire::Framer &framer)
{
    QList<QByteArray> bodies;
    qsizetype at = 0;
    for (qsizetype i = 0; at < stream.size(); ++i) {
        // The index is held at the last entry: with pieces 4, 1003, 7 the sizes run 4, 1003, 7, 7
        // and so on until the stream is used up. The list must not be empty, and its last size
        // must be above zero or the loop would not end.
        const qsizetype size = pieces.at(std::min(i, pieces.size() - 1));
        // The final piece is cut to what is left, because sliced requires a range inside the view.
        framer.consume(QByteArrayView(stream).sliced(at, std::min(size, stream.size() - at)),
                       [&](const QByteArray &body) { bodies.append(body); });
        at += size;
    }
    return bodies;
}

// Writes only the four length bytes, highest first, so a test can announce a huge message without
// building its body.
QByteArray header(quint32 length)
{
    // Starting from a QByteArray makes each + append one byte; chars added to each other would be
    // summed as integers.
    return QByteArray(1, char(length >> 24)) + char((length >> 16) & 0xff) + char((length >> 8) & 0xff)
        + char(length & 0xff);
}

} // namespace

TEST(WireTest, ProtocolVersionIsTwo)
{
    EXPECT_EQ(Wire::protocolVersion, 2);
}

TEST(WireTest, VarintsHaveTheirGoldenBytesAndReadBack)
{
    // Seven bits go into each byte, lowest group first, and the top bit says that another byte
    // follows. For 300 the low seven bits are 2C, written as AC with the top bit set, and the
    // remaining 300 >> 7 = 2 ends it as 02. The rows 127/128 and 16383/16384 sit on either side of
    // a length change.
    const struct {
        std::uint64_t value;
        const char *bytes;
    } cases[] = {
        {0, "00"},
        {1, "01"},
        {127, "7F"},
        {128, "80 01"},
        {300, "AC 02"},
        {16383, "FF 7F"},
        {16384, "80 80 01"},
        {std::uint64_t(1) << 63, "80 80 80 80 80 80 80 80 80 01"},
        {std::numeric_limits<std::uint64_t>::max(), "FF FF FF FF FF FF FF FF FF 01"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(varint(c.value), hex(c.bytes)) << c.value;
        const QByteArray bytes = hex(c.bytes);
        qsizetype position = 0;
        EXPECT_EQ(Wire::readVarint(bytes, position), c.value);
        EXPECT_EQ(position, bytes.size());
    }
}

TEST(WireTest, VarintReadingStopsAtTenBytesAndAtTheEnd)
{
    // In the first two rows the tenth byte ends the number: 7F has its lowest bit set and so fills
    // bit 63, while 02 has it clear, leaving the 63 ones below it. A tenth byte of FF asks for an
    // eleventh and is refused, whether or not one is there.
    const struct {
        const char *bytes;
        std::optional<std::uint64_t> value; // none: refused
    } cases[] = {
        // The tenth byte lands at shift 63: only its lowest bit counts, the rest is dropped.
        {"FF FF FF FF FF FF FF FF FF 7F", std::numeric_limits<std::uint64_t>::max()},
        {"FF FF FF FF FF FF FF FF FF 02", std::numeric_limits<std::uint64_t>::max() >> 1},
        {"FF FF FF FF FF FF FF FF FF FF", std::nullopt},
        {"FF FF FF FF FF FF FF FF FF FF 01", std::nullopt},
        {"80", std::nullopt},
        {"AC", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = hex(c.bytes);
        qsizetype position = 0;
        if (c.value) {
            EXPECT_EQ(Wire::readVarint(bytes, position), *c.value) << c.bytes;
            // Holds for the accepted rows because both are ten bytes long.
            EXPECT_EQ(position, 10);
        } else {
            EXPECT_EQ(refusal([&] { Wire::readVarint(bytes, position); }), endsInValue) << c.bytes;
            EXPECT_EQ(position, 0) << "a refused read leaves the position";
        }
    }
}

TEST(WireTest, ReadersContinueWhereTheLastStopped)
{
    // Split by reader: AC 02 is the varint 300, 01 with eight bytes the integer 7, 03 02 68 69 the
    // text "hi", 00 a null, and 05 a last varint. No separators stand between them, so each reader
    // must stop exactly at its own end.
    const QByteArray message = hex("AC 02 01 00 00 00 00 00 00 00 07 03 02 68 69 00 05");
    qsizetype position = 0;
    EXPECT_EQ(Wire::readVarint(message, position), 300u);
    EXPECT_EQ(Wire::readValue(message, position), SQLiteValue::integer(7));
    EXPECT_EQ(Wire::readValue(message, position), SQLiteValue::text(QStringLiteral("hi")));
    EXPECT_EQ(Wire::readValue(message, position), SQLiteValue::null());
    EXPECT_EQ(Wire::readVarint(message, position), 5u);
    EXPECT_EQ(position, message.size());
    // A position outside the message reads as its end.
    qsizetype outside = message.size() + 3;
    EXPECT_EQ(refusal([&] { Wire::readValue(message, outside); }), endsInValue);
    qsizetype negative = -1;
    EXPECT_EQ(refusal([&] { Wire::readVarint(message, negative); }), endsInValue);
}

TEST(WireTest, TaggedValuesHaveTheirGoldenBytes)
{
    // The tag comes first: 0 null, 1 integer, 2 real, 3 text, 4 blob. Integers and reals take
    // eight bytes, highest first, in two's complement and IEEE 754 form; texts and blobs take a
    // varint byte count and then the bytes. The row for -0.0 needs the byte comparison, as -0.0
    // and 0.0 compare equal as doubles.
    const struct {
        SQLiteValue value;
        const char *bytes;
    } cases[] = {
        {SQLiteValue::null(), "00"},
        {SQLiteValue::integer(1), "01 00 00 00 00 00 00 00 01"},
        {SQLiteValue::integer(-1), "01 FF FF FF FF FF FF FF FF"},
        {SQLiteValue::integer(std::numeric_limits<std::int64_t>::min()), "01 80 00 00 00 00 00 00 00"},
        {SQLiteValue::integer(std::numeric_limits<std::int64_t>::max()), "01 7F FF FF FF FF FF FF FF"},
        {SQLiteValue::real(1.5), "02 3F F8 00 00 00 00 00 00"},
        {SQLiteValue::real(-0.0), "02 80 00 00 00 00 00 00 00"},
        {SQLiteValue::real(std::numeric_limits<double>::infinity()), "02 7F F0 00 00 00 00 00 00"},
        {SQLiteValue::text(QStringLiteral("abc")), "03 03 61 62 63"},
        {SQLiteValue::text(QString()), "03 00"},
        {SQLiteValue::text(QStringLiteral("é€")), "03 05 C3 A9 E2 82 AC"},
        {SQLiteValue::blob(hex("FF 00")), "04 02 FF 00"},
        {SQLiteValue::blob(QByteArray()), "04 00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tagged(c.value), hex(c.bytes)) << c.bytes;
        const SQLiteValue read = valueOf(hex(c.bytes));
        EXPECT_EQ(read, c.value) << c.bytes;
    }
    // NaN never equals itself; its bit pattern travels unchanged.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SQLiteValue read = valueOf(tagged(SQLiteValue::real(nan)));
    // Stops the test if the kind is wrong, since asReal below is meant for a real.
    ASSERT_EQ(read.kind(), SQLiteValue::Kind::real);
    EXPECT_TRUE(std::isnan(read.asReal()));
    // Comparing the encoded bytes sidesteps NaN's inequality and also covers its sign and payload
    // bits, which isnan does not look at.
    EXPECT_EQ(tagged(read), tagged(SQLiteValue::real(nan)));
}

TEST(WireTest, ALoneSurrogateIsWrittenAsAReplacementCharacter)
{
    // A surrogate without its partner has no UTF-8 form, so EF BF BD (U+FFFD) takes its place. The
    // count must be that of the written bytes: 61 plus three makes 4, although the string has two
    // UTF-16 units.
    const QString lone = QStringLiteral("a") + QChar(0xD800);
    EXPECT_EQ(tagged(SQLiteValue::text(lone)), hex("03 04 61 EF BF BD"));
    QByteArray name;
    Wire::appendText(QString(QChar(0xDC00)), name);
    EXPECT_EQ(name, hex("03 EF BF BD"));
}

TEST(WireTest, TextsOfEveryLengthCarryTheirByteCount)
{
    // Around the lengths where the count needs a second and a third byte, in one-byte,
    // two-byte and three-byte characters, written one after another onto one buffer.
    QByteArray buffer("x");
    QList<QString> texts;
    for (const QChar c : {QChar(u'a'), QChar(u'é'), QChar(u'€')}) {
        // The odd lengths come from the wider characters: 42 and 43 euro signs are 126 and 129
        // bytes, 63 and 64 é are 126 and 128, so the count grows from one byte to two between
        // them. 5461 euro signs are 16383 bytes, the largest size whose count still fits in two.
        for (const qsizetype length : {0, 1, 42, 43, 63, 64, 127, 128, 5461, 16383, 16384, 20000})
            texts.append(QString(length, c));
    }
    for (const QString &text : texts)
        Wire::append(SQLiteValue::text(text), buffer);
    // Starts behind the "x", which was put there to show that append adds to a buffer and leaves
    // its earlier content in place.
    qsizetype position = 1;
    for (const QString &text : texts) {
        const QByteArray utf8 = text.toUtf8();
        const qsizetype start = position;
        EXPECT_EQ(Wire::readValue(buffer, position), SQLiteValue::text(text)) << text.size();
        // The expected bytes are put together from Qt's own UTF-8 conversion, so an error that
        // writing and reading share would still show.
        QByteArray expected = QByteArray(1, char(3));
        Wire::appendVarint(std::uint64_t(utf8.size()), expected);
        EXPECT_EQ(buffer.sliced(start, position - start), expected + utf8) << text.size();
    }
    EXPECT_EQ(position, buffer.size());
}

TEST(WireTest, InvalidUtf8ReadsAsTextWithReplacementCharacters)
{
    // FF can't occur in UTF-8, and C3 at the end lacks its second byte; each becomes one U+FFFD
    // while 61 and 62 survive. Such a text therefore does not write back to the bytes it came
    // from.
    const SQLiteValue value = valueOf(hex("03 04 61 FF 62 C3"));
    ASSERT_EQ(value.kind(), SQLiteValue::Kind::text);
    EXPECT_EQ(value.asText(), QStringLiteral("a\uFFFDb\uFFFD"));
}

TEST(WireTest, MalformedValuesAreRefusedWithTheirSentences)
{
    // The tag is reported as an unsigned byte, so FF gives 255 and not -1. The integer row has
    // seven of its eight bytes. In the last row the length is 2^63 - 1, which fits a signed 64-bit
    // position but would overflow once added to one, so a length has to be compared with the bytes
    // that remain.
    const struct {
        const char *bytes;
        QString sentence;
    } cases[] = {
        {"", endsInValue},
        {"05", QStringLiteral("The connection sent a value tagged 5, which this protocol version does not know.")},
        {"FF 00", QStringLiteral("The connection sent a value tagged 255, which this protocol version does not know.")},
        {"01 00 00 00 00 00 00 00", endsInValue},
        {"02 3F F8", endsInValue},
        {"03", endsInValue},
        {"03 04 61 62 63", endsInValue},
        {"04 02 FF", endsInValue},
        {"04 80", endsInValue},
        // Lengths of 2^63 and above, which no position can be moved by.
        {"03 80 80 80 80 80 80 80 80 80 01 61", endsInValue},
        {"04 FF FF FF FF FF FF FF FF FF 01 61", endsInValue},
        {"03 FF FF FF FF FF FF FF FF 7F 61", endsInValue},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = hex(c.bytes);
        qsizetype position = 0;
        EXPECT_EQ(refusal([&] { Wire::readValue(bytes, position); }), c.sentence) << c.bytes;
        // A value counts as read only when it is complete: even where the tag and the length were
        // fine, the position stays at the tag.
        EXPECT_EQ(position, 0) << c.bytes;
    }
}

TEST(WireTest, RowSetsHaveTheirGoldenBytesAndReadBack)
{
    // In order: 01 column, its name as 02 69 64, 01 row, then the tagged integer. Values carry no
    // row marks, so the reader relies on the column count to know where a row ends.
    const QByteArray one = Wire::encodeRows({QStringLiteral("id")}, {{SQLiteValue::integer(7)}});
    EXPECT_EQ(one, hex("01 02 69 64 01 01 00 00 00 00 00 00 00 07"));
    EXPECT_EQ(Wire::decodeRows(one), (Wire::RowSet{{QStringLiteral("id")}, {{SQLiteValue::integer(7)}}}));

    EXPECT_EQ(Wire::encodeRows({}, {}), hex("00 00"));
    EXPECT_EQ(Wire::decodeRows(hex("00 00")), Wire::RowSet{});

    const QStringList columns{QStringLiteral("id"), QStringLiteral("näme"), QStringLiteral("amount"),
                              QStringLiteral("photo"), QStringLiteral("note")};
    // The amount column holds a real in one row and an integer in the next, which works because
    // the tag belongs to the value and not to the column. The empty blob and the null, like the
    // empty text, must come back as different things.
    const QList<SQLiteRow> rows{
        {SQLiteValue::blob(hex("00112233445566778899AABBCCDDEEFF")), SQLiteValue::text(QStringLiteral("Ann")),
         SQLiteValue::real(12.5), SQLiteValue::blob(QByteArray()), SQLiteValue::null()},
        {SQLiteValue::blob(hex("FFEEDDCCBBAA99887766554433221100")), SQLiteValue::text(QString()),
         SQLiteValue::integer(-3), SQLiteValue::null(), SQLiteValue::text(QStringLiteral("line\nbreak"))},
    };
    const QByteArray encoded = Wire::encodeRows(columns, rows);
    EXPECT_EQ(Wire::decodeRows(encoded), (Wire::RowSet{columns, rows}));

    // Bytes after the last row are ignored; a row set inside a longer buffer starts it.
    EXPECT_EQ(Wire::decodeRows(encoded + hex("01 02 03")), (Wire::RowSet{columns, rows}));
    QByteArray appended("x");
    Wire::appendRows(columns, rows, appended);
    EXPECT_EQ(appended.sliced(1), encoded);
}

TEST(WireTest, MalformedRowSetsAreRefusedWithoutTrustingTheirCounts)
{
    // A name that breaks off inside a row set is reported with the value sentence, unlike in
    // readText. In 02 00 00 FF FF FF FF 0F there are two columns with empty names and a claimed
    // 4294967295 rows with no bytes behind them. Reserving memory by such a count before reading
    // would exhaust it, so the bytes present have to set the limit.
    const struct {
        const char *bytes;
        QString sentence;
    } cases[] = {
        {"", endsInValue},
        {"01", endsInValue},
        {"01 05 61 62", endsInValue},
        {"01 01 61", endsInValue},
        {"01 01 61 01 01 00 00", endsInValue},
        {"01 01 61 02 00", endsInValue},
        {"01 01 61 01 07", QStringLiteral("The connection sent a value tagged 7, which this protocol version does not know.")},
        // Counts far beyond what the bytes could hold end when the bytes do.
        {"FF FF FF FF FF FF FF FF FF 01 00", endsInValue},
        {"01 01 61 FF FF FF FF FF FF FF FF FF 01 00 00", endsInValue},
        {"02 00 00 FF FF FF FF 0F", endsInValue},
        // Rows without columns take no bytes, so nothing would bound them.
        {"00 01", QStringLiteral("The connection sent rows without columns.")},
        {"00 FF FF FF FF FF FF FF FF FF 01", QStringLiteral("The connection sent rows without columns.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusal([&] { Wire::decodeRows(hex(c.bytes)); }), c.sentence) << c.bytes;
}

TEST(WireTest, FramesCarryABigEndianLength)
{
    EXPECT_EQ(Wire::frame(hex("0C")), hex("00 00 00 01 0C"));
    EXPECT_EQ(Wire::frame(QByteArray()), hex("00 00 00 00"));
    // 300 is 0x012C, so two of the length bytes are in use and a swapped byte order would show.
    const QByteArray body(300, 'a');
    const QByteArray framed = Wire::frame(body);
    EXPECT_EQ(framed.left(4), hex("00 00 01 2C"));
    EXPECT_EQ(framed.sliced(4), body);
}

TEST(WireTest, ABodyTheLengthCannotCarryIsRefusedNotCut)
{
    // Address space only: the pages are never touched, since the size is refused first.
    const size_t size = (size_t(1) << 32);
    void *pages = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // MAP_FAILED is not null, so it needs its own check before the pointer is wrapped in a view.
    ASSERT_NE(pages, MAP_FAILED);
    const QByteArrayView body(static_cast<const char *>(pages), qsizetype(size));
    EXPECT_EQ(refusal([&] { Wire::frame(body); }),
              QStringLiteral("A message of 4294967296 bytes is larger than any Brevastol message may be, so it was not sent."));
    munmap(pages, size);
}

TEST(WireTest, AWriterRefusesABodyNoFramerAccepts)
{
    // The limit is inclusive: 67108864 passes and 67108865 does not. "(accepted)" is what the
    // refusal helper gives when nothing was thrown. The check takes only a size, so no body of
    // that length is needed, and 2^40 shows that the size is not narrowed to 32 bits.
    EXPECT_EQ(refusal([] { Wire::checkMessageSize(Wire::Framer::largestMessage); }), QStringLiteral("(accepted)"));
    EXPECT_EQ(refusal([] { Wire::checkMessageSize(0); }), QStringLiteral("(accepted)"));
    EXPECT_EQ(refusal([] { Wire::checkMessageSize(Wire::Framer::largestMessage + 1); }),
              QStringLiteral("A message of 67108865 bytes is larger than any Brevastol message may be, so it was not sent."));
    EXPECT_EQ(refusal([] { Wire::checkMessageSize(qint64(1) << 40); }),
              QStringLiteral("A message of 1099511627776 bytes is larger than any Brevastol message may be, so it was not sent."));
}

TEST(WireTest, FramerHandsOutTheSameFramesHoweverTheBytesArrive)
{
    // The bodies are chosen to confuse a framer that loses its place: an empty one must still be
    // handed out, and five zero bytes would read as the header of an empty frame.
    const QList<QByteArray> bodies{hex("00 01 0C"), QByteArray(), QByteArray(1000, 'x'), hex("03 01"), QByteArray(5, '\0')};
    QByteArray stream;
    for (const QByteArray &body : bodies)
        stream += Wire::frame(body);

    // Size 1 splits inside each header and each longer body. With 4, 1003, 7 the first piece is
    // exactly one header, and the second runs through two frame ends and stops inside the
    // 1000-byte body.
    const QList<QList<qsizetype>> splits{{stream.size()}, {1}, {2}, {3}, {5}, {4, 1003, 7}, {999}};
    for (const auto &pieces : splits) {
        Wire::Framer framer;
        EXPECT_EQ(framed(stream, pieces, framer), bodies) << "first piece " << pieces.first();
        EXPECT_TRUE(framer.buffer().isEmpty());
        EXPECT_EQ(framer.expected(), std::nullopt);
    }
}

TEST(WireTest, FramerKeepsWhatIsNotYetWhole)
{
    // The third frame is cut to five bytes: its four length bytes and DD.
    const QByteArray stream = Wire::frame(hex("AA")) + Wire::frame(hex("BB CC")) + Wire::frame(hex("DD EE FF")).left(5);
    Wire::Framer framer;
    QList<QByteArray> bodies;
    framer.consume(stream, [&](const QByteArray &body) { bodies.append(body); });
    EXPECT_EQ(bodies, (QList<QByteArray>{hex("AA"), hex("BB CC")}));
    // Gives the announced length of the whole body, not the two bytes still to come.
    EXPECT_EQ(framer.expected(), 3);
    EXPECT_EQ(framer.buffer(), hex("00 00 00 03 DD"));

    framer.consume(hex("EE FF 00 00"), [&](const QByteArray &body) { bodies.append(body); });
    EXPECT_EQ(bodies.last(), hex("DD EE FF"));
    // Two bytes are left over, half a header, so no length is known yet.
    EXPECT_EQ(framer.expected(), std::nullopt);
    EXPECT_EQ(framer.buffer(), hex("00 00"));
}

TEST(WireTest, FramerAcceptsTheLargestMessageAndRefusesOneByteMore)
{
    Wire::Framer accepting;
    int handed = 0;
    // The header alone is enough to judge the length, so the limit is tested without sending 64
    // MiB. Nothing is handed out until the body is there.
    accepting.consume(header(quint32(Wire::Framer::largestMessage)), [&](const QByteArray &) { ++handed; });
    EXPECT_EQ(accepting.expected(), Wire::Framer::largestMessage);
    EXPECT_EQ(handed, 0);

    Wire::Framer refusing;
    const QString sentence =
        QStringLiteral("The connection sent a message of 67108865 bytes, which no Brevastol message is.");
    // The good frame and the refused header arrive in one call, which shows that frames are
    // handled in order and that an error doesn't take back what was already delivered.
    const QByteArray tooLarge = header(quint32(Wire::Framer::largestMessage + 1));
    EXPECT_EQ(refusal([&] { refusing.consume(Wire::frame(hex("01")) + tooLarge, [&](const QByteArray &) { ++handed; }); }),
              sentence);
    EXPECT_EQ(handed, 1) << "the frame before the refused header was handed out";
    EXPECT_EQ(refusing.buffer(), tooLarge) << "the refused header stays";
    EXPECT_EQ(refusing.expected(), std::nullopt);
    // Every later call refuses again and hands out nothing more.
    EXPECT_EQ(refusal([&] { refusing.consume(Wire::frame(hex("02")), [&](const QByteArray &) { ++handed; }); }), sentence);
    EXPECT_EQ(handed, 1);

    Wire::Framer largest;
    // The length is read as unsigned: FF FF FF FF is 4294967295, whereas a signed reading would
    // give -1 and slip under the upper limit.
    EXPECT_EQ(refusal([&] { largest.consume(hex("FF FF FF FF"), [](const QByteArray &) {}); }),
              QStringLiteral("The connection sent a message of 4294967295 bytes, which no Brevastol message is."));
}

TEST(WireTest, AHandlerErrorStopsTheFramerAndKeepsTheRest)
{
    Wire::Framer framer;
    QList<QByteArray> bodies;
    // Records the body before throwing, so the list shows which frames reached the handler,
    // including the one it refused.
    const auto handler = [&](const QByteArray &body) {
        bodies.append(body);
        if (body == hex("BB"))
            throw BrevastolError(QStringLiteral("The handler refused."));
    };
    const QByteArray stream = Wire::frame(hex("AA")) + Wire::frame(hex("BB")) + Wire::frame(hex("CC"));
    EXPECT_EQ(refusal([&] { framer.consume(stream, handler); }), QStringLiteral("The handler refused."));
    EXPECT_EQ(bodies, (QList<QByteArray>{hex("AA"), hex("BB")}));
    // The frame whose handler threw is already gone from the buffer, so it won't be delivered a
    // second time; only the frame after it remains.
    EXPECT_EQ(framer.buffer(), Wire::frame(hex("CC")));
    // An empty piece is enough to go on: consume also works through whole frames that are already
    // waiting in the buffer.
    framer.consume(QByteArray(), handler);
    EXPECT_EQ(bodies.last(), hex("CC"));
}

TEST(WireTest, TransportErrorsCarryTheirSentence)
{
    const Wire::TransportFailure failure(QStringLiteral("The server did not answer."));
    EXPECT_EQ(failure.message, QStringLiteral("The server did not answer."));
    // what() returns a C string, so STREQ compares the characters; EXPECT_EQ would compare
    // pointers.
    EXPECT_STREQ(failure.what(), "The server did not answer.");
    EXPECT_EQ(failure, Wire::TransportFailure(QStringLiteral("The server did not answer.")));
    // NotPaired is built without arguments and must bring a sentence of its own; only its not
    // being empty is fixed here, so the wording may change.
    EXPECT_STRNE(Wire::NotPaired().what(), "");
}
