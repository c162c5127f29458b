/*
 * Pins the byte layout of the message envelope by comparing builders and readers with hand-written
 * hex. A message starts with a kind byte. A request adds a varint id and a command byte, a
 * response or an error just the id, and a push a push byte without an id; whatever follows is the
 * payload. The tests go from writing, to opening, to refusing, and then to the byte and text
 * readers and the JSON status. Bad input is expected to throw, and the refusal helper turns the
 * thrown error into its sentence so that the exact wording can be compared.
 */
#include "Wire/Wire.h"
#include "Wire/WireMessage.h"
#include "../Server/WireTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::endsInName;
using brevastol::test::endsInValue;
using brevastol::test::endsTooEarly;
using brevastol::test::hex;
using brevastol::test::refusal;
using Kind = WireMessage::Kind;
using Command = WireMessage::Command;
using Push = WireMessage::Push;

namespace {

const QString unknownKind = QStringLiteral("The connection sent a message of an unknown kind.");
const QString unknownPush = QStringLiteral("The connection sent a push this protocol version does not know.");
const QString unknownCommand = QStringLiteral("The connection sent a command this protocol version does not know.");
const QString unreadableStatus = QStringLiteral("The server's status could not be read.");

// Takes all five fields so that a table row also states what must be absent: a response row passes
// nullopt for both command and push, and a push row passes id 0 because a push carries none on the
// wire.
WireMessage::Opened opened(Kind kind, std::uint64_t id, std::optional<Command> command, std::optional<Push> push,
                           const QByteArray &payload)
{
    return WireMessage::Opened{kind, id, command, push, payload};
}

} // namespace

// The numbers trace by hand. Id 300 is the varint AC 02, so a records request with payload 01 54
// is 00 (kind), AC 02 (id), 01 (command), 01 54. An error's text follows the id as plain UTF-8
// with no count, since it runs to the end of the message.
TEST(WireMessageTest, BuildersWriteTheGoldenBytes)
{
    const struct {
        QByteArray message;
        const char *bytes;
    } cases[] = {
        {WireMessage::request(1, Command::ping, {}), "00 01 0C"},
        {WireMessage::response(1, {}), "01 01"},
        {WireMessage::request(300, Command::records, hex("01 54")), "00 AC 02 01 01 54"},
        {WireMessage::response(300, hex("FF")), "01 AC 02 FF"},
        {WireMessage::error(300, QStringLiteral("no")), "02 AC 02 6E 6F"},
        {WireMessage::error(5, QStringLiteral("abc")), "02 05 61 62 63"},
        {WireMessage::error(0, QString()), "02 00"},
        {WireMessage::push(Push::lockChanged, {}), "03 01"},
        {WireMessage::push(Push::tableChanged, QByteArray("T")), "03 00 54"},
        {WireMessage::push(Push::announcement, QByteArray("hi")), "03 02 68 69"},
        {WireMessage::request(0, Command::serverStatus, {}), "00 00 10"},
        {WireMessage::request(7, Command::delete_, hex("AB")), "00 07 07 AB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.message, hex(c.bytes)) << c.bytes;
}

// The payload is whatever remains after the envelope, taken as it is: in the second row the
// trailing 00 stays part of the payload 01 54 00. An envelope with nothing behind it opens with an
// empty payload and is not refused.
TEST(WireMessageTest, OpeningReadsTheEnvelopeAndHandsOutThePayload)
{
    const struct {
        const char *bytes;
        WireMessage::Opened expected;
    } cases[] = {
        {"00 01 0C", opened(Kind::request, 1, Command::ping, std::nullopt, {})},
        {"00 AC 02 01 01 54 00", opened(Kind::request, 300, Command::records, std::nullopt, hex("01 54 00"))},
        {"00 05 10", opened(Kind::request, 5, Command::serverStatus, std::nullopt, {})},
        {"01 05", opened(Kind::response, 5, std::nullopt, std::nullopt, {})},
        {"01 AC 02 FF", opened(Kind::response, 300, std::nullopt, std::nullopt, hex("FF"))},
        {"02 05 61 62 63", opened(Kind::error, 5, std::nullopt, std::nullopt, QByteArray("abc"))},
        {"03 01", opened(Kind::push, 0, std::nullopt, Push::lockChanged, {})},
        {"03 02 68 69", opened(Kind::push, 0, std::nullopt, Push::announcement, QByteArray("hi"))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WireMessage::open(hex(c.bytes)), c.expected) << c.bytes;
}

// Which sentence appears shows how far reading got. An empty message already fails at the kind,
// and FF 00 fails there before any id is read. 00 alone or 00 80 has a good kind but an unfinished
// id, while 00 05 has its id and lacks the command. 11 is 17, one past serverStatus at 16.
TEST(WireMessageTest, MessagesThatDoNotOpenAreRefusedWithTheirSentences)
{
    const struct {
        const char *bytes;
        QString sentence;
    } cases[] = {
        {"", unknownKind},
        {"04", unknownKind},
        {"FF 00", unknownKind},
        {"00 05", unknownCommand},
        {"00 05 11", unknownCommand},
        {"00 05 FF", unknownCommand},
        {"03", unknownPush},
        {"03 03", unknownPush},
        {"00", endsInValue},
        {"00 80", endsInValue},
        {"01", endsInValue},
        {"02 FF", endsInValue},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusal([&] { WireMessage::open(hex(c.bytes)); }), c.sentence) << c.bytes;
}

TEST(WireMessageTest, EveryCommandAndPushOpensAsItWasBuilt)
{
    // The position in the list is the command's byte on the wire, so a new command belongs at the
    // end; inserting one in the middle would renumber those after it. The enumerator delete_ has
    // the name "delete" without the underscore.
    const QStringList commandNames{
        "hello", "records", "count", "aggregate", "groupedAggregate", "save", "saveMany", "delete", "loadAttachment",
        "beginTransaction", "commitTransaction", "rollbackTransaction", "ping", "lock", "unlock", "clientArchive",
        "serverStatus"};
    for (int byte = 0; byte < 256; ++byte) {
        const auto command = WireMessage::commandFromRawValue(quint8(byte));
        // ASSERT rather than EXPECT: if a byte above 16 were accepted, the test has to stop here,
        // before commandNames.at(byte) reads past the list.
        ASSERT_EQ(command.has_value(), byte <= 16) << byte;
        if (!command)
            continue;
        EXPECT_EQ(WireMessage::name(*command), commandNames.at(byte));
        // The shift makes ids that don't fit in 32 bits: byte 16 gives 2^44, which takes seven
        // varint bytes. An id cut to 32 bits anywhere on the way would come back as 0 and fail the
        // comparison.
        const QByteArray message = WireMessage::request(std::uint64_t(byte) << 40, *command, hex("01 02"));
        EXPECT_EQ(WireMessage::open(message), opened(Kind::request, std::uint64_t(byte) << 40, command, std::nullopt, hex("01 02")));
    }
    const QStringList pushNames{"tableChanged", "lockChanged", "announcement"};
    for (int byte = 0; byte < 256; ++byte) {
        const auto push = WireMessage::pushFromRawValue(quint8(byte));
        ASSERT_EQ(push.has_value(), byte <= 2) << byte;
        if (push) {
            EXPECT_EQ(WireMessage::name(*push), pushNames.at(byte));
            EXPECT_EQ(WireMessage::open(WireMessage::push(*push, {})).pushKind, push);
        }
        EXPECT_EQ(WireMessage::kindFromRawValue(quint8(byte)).has_value(), byte <= 3);
    }
}

TEST(WireMessageTest, ThePayloadIsBytesOfItsOwnWhereverTheMessageLay)
{
    const QByteArray received = hex("99 99 99 01 05 AA BB 99");
    // The view covers just 01 05 AA BB in the middle of the buffer. The surrounding 99s must not
    // show up in the payload, and positions in the payload count from its own first byte, not from
    // the start of the received buffer.
    const WireMessage::Opened message = WireMessage::open(QByteArrayView(received).sliced(3, 4));
    EXPECT_EQ(message.id, 5u);
    EXPECT_EQ(message.payload, hex("AA BB"));
    qsizetype position = 0;
    EXPECT_EQ(WireMessage::readByte(message.payload, position), 0xAA);
    EXPECT_EQ(position, 1);
}

TEST(WireMessageTest, BytesAndTextsAreReadWithTheirOwnSentences)
{
    // Three reads share one position: 07 moves it to 1, the zero count 00 to 2, and the count 05
    // with its five bytes to 8, the end.
    const QByteArray message = hex("07 00 05 C3 A9 74 C3 A9");
    qsizetype position = 0;
    EXPECT_EQ(WireMessage::readByte(message, position), 7);
    EXPECT_EQ(WireMessage::readText(message, position), QString());
    EXPECT_EQ(position, 2) << "the empty text takes one byte";
    EXPECT_EQ(WireMessage::readText(message, position), QStringLiteral("été"));
    EXPECT_EQ(position, message.size());
    EXPECT_EQ(refusal([&] { WireMessage::readByte(message, position); }), endsTooEarly);

    // A readable count with too few bytes behind it ends in the name, whereas a count that itself
    // breaks off ends in the value. The two long counts are 2^64 - 1 and 2^63, which don't fit a
    // signed position and so must be refused before any arithmetic on it.
    const struct {
        const char *bytes;
        QString sentence;
    } cases[] = {
        {"05 61 62", endsInName},
        {"FF FF FF FF FF FF FF FF FF 01 61", endsInName},
        {"80 80 80 80 80 80 80 80 80 01", endsInName},
        {"", endsInValue},
        {"80", endsInValue},
    };
    for (const auto &c : cases) {
        qsizetype at = 0;
        EXPECT_EQ(refusal([&] { WireMessage::readText(hex(c.bytes), at); }), c.sentence) << c.bytes;
        EXPECT_EQ(at, 0);
    }

    QByteArray written;
    WireMessage::appendText(QStringLiteral("été"), written);
    EXPECT_EQ(written, hex("05 C3 A9 74 C3 A9")) << "the count is of bytes, not characters";
}

TEST(WireMessageTest, ServerStatusTravelsAsJsonWithItsFourKeys)
{
    const WireMessage::ServerStatus status{12.5, 3.25, 40, 2};
    const QByteArray payload = status.encoded();
    const QJsonObject object = QJsonDocument::fromJson(payload).object();
    // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about the
    // order of the struct's fields.
    EXPECT_EQ(object.keys(), (QStringList{"connections", "laneBusyPercent", "refusedConnections", "requestsPerSecond"}));
    EXPECT_EQ(object.value("laneBusyPercent").toDouble(), 12.5);
    EXPECT_EQ(object.value("connections").toInteger(), 40);
    EXPECT_FALSE(payload.contains('\n'));
    EXPECT_EQ(WireMessage::ServerStatus::decode(payload), status);
    // Keys may come in any order and an unknown one such as "extra" is ignored, so a sender can
    // add keys without breaking this reader.
    EXPECT_EQ(WireMessage::ServerStatus::decode(
                  R"({"requestsPerSecond":0,"refusedConnections":0,"laneBusyPercent":100,"connections":1500,"extra":1})"),
              (WireMessage::ServerStatus{100, 0, 1500, 0}));
}

TEST(WireMessageTest, AServerStatusWithoutAllFourKeysIsRefused)
{
    // Missing keys, wrong types and wrong documents share one sentence. A number in quotes is not
    // converted, null does not count as 0, and a connection count of 3.5 is refused instead of
    // rounded.
    const char *payloads[] = {
        R"({"laneBusyPercent":1,"requestsPerSecond":2,"connections":3})",
        R"({"laneBusyPercent":1,"requestsPerSecond":2,"refusedConnections":4})",
        R"({"requestsPerSecond":2,"connections":3,"refusedConnections":4})",
        R"({"laneBusyPercent":"1","requestsPerSecond":2,"connections":3,"refusedConnections":4})",
        R"({"laneBusyPercent":1,"requestsPerSecond":2,"connections":3.5,"refusedConnections":4})",
        R"({"laneBusyPercent":1,"requestsPerSecond":null,"connections":3,"refusedConnections":4})",
        R"([1,2,3,4])",
        "not json",
        "",
    };
    for (const char *payload : payloads)
        EXPECT_EQ(refusal([&] { WireMessage::ServerStatus::decode(QByteArray(payload)); }), unreadableStatus) << payload;
}
