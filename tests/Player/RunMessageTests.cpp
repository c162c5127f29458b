/*
 * Pins down the one-line text form of run messages, a marker followed by a compact JSON object,
 * and the way back from it. The encoder is compared with hand-written text, then decoding is tried
 * on damaged and foreign lines, where a line that is not a marked JSON object becomes output
 * holding the whole line. The last tests put messages on a C stream and cut a byte stream back
 * into messages, which works only because an encoded message has no line feed inside.
 */
#include "Player/RunMessage.h"
#include "Player/RunMessageReader.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace brevastol {
// GoogleTest finds this function by argument-dependent lookup, so it has to stand in the namespace
// of RunMessage. A failed comparison then prints the encoded line instead of the object's raw
// bytes.
void PrintTo(const RunMessage &message, std::ostream *os) { *os << message.encoded().toStdString(); }
} // namespace brevastol

using namespace brevastol;

namespace {

// Joins the marker to JSON without going through the encoder, so the expected text is independent
// of it and broken payloads can be built too.
QString marked(const char *json) { return RunMessage::marker() + QString::fromUtf8(json); }

} // namespace

TEST(RunMessage, MarkerIsElevenCharacters)
{
    const QString marker = RunMessage::marker();
    // One control character, nine letters and one control character make 11. The assertion stops
    // the test here on a shorter marker, since at(10) needs an eleventh character.
    ASSERT_EQ(marker.size(), 11);
    EXPECT_EQ(marker.at(0), QChar(0x0001));
    EXPECT_EQ(marker.mid(1, 9), QStringLiteral("brevastol"));
    EXPECT_EQ(marker.at(10), QChar(0x0001));
}

TEST(RunMessage, EncodesByteForByte)
{
    // Keys come in alphabetical order, a slash is written as \/, and a script or line that was not
    // given leaves its key out instead of becoming null. Control characters and quotes are
    // escaped, while é and ✓ stay as they are. A null text is written as an empty string.
    const struct {
        RunMessage message;
        const char *json;
    } cases[] = {
        {RunMessage::output(QStringLiteral("Starting data installed.")),
         R"({"kind":"output","text":"Starting data installed."})"},
        {RunMessage::failure(QStringLiteral("x"), QStringLiteral("app/app.onStart.js"), 3),
         R"({"kind":"failure","line":3,"message":"x","script":"app\/app.onStart.js"})"},
        {RunMessage::failure(QStringLiteral("x")), R"({"kind":"failure","message":"x"})"},
        {RunMessage::failure(QStringLiteral("x"), std::nullopt, -2), R"({"kind":"failure","line":-2,"message":"x"})"},
        {RunMessage::output(QStringLiteral("a\nb\r\tc \"q\" \\ \u0001 é ✓")),
         "{\"kind\":\"output\",\"text\":\"a\\nb\\r\\tc \\\"q\\\" \\\\ \\u0001 é ✓\"}"},
        {RunMessage::output(QString()), R"({"kind":"output","text":""})"},
    };
    for (const auto &c : cases) {
        const QString line = c.message.encoded();
        EXPECT_EQ(line, marked(c.json));
        // The reader splits its input at line feeds, so one left unescaped in a text would tear
        // the message into two lines.
        EXPECT_FALSE(line.contains(QLatin1Char('\n')));
        EXPECT_EQ(RunMessage::decode(line), c.message) << c.json;
    }
}

TEST(RunMessage, RoundTripsKeepEveryText)
{
    // Texts likely to upset the format: line breaks, the marker itself, a character outside the
    // basic plane, the line numbers 0 and 2147483647, and a script that is empty yet present,
    // which must not come back as absent.
    const QList<RunMessage> messages{
        RunMessage::output(QStringLiteral("line one\nline two")),
        RunMessage::output(RunMessage::marker()),
        RunMessage::output(QStringLiteral("path/with/slashes and 😀")),
        RunMessage::failure(QStringLiteral("Bad\n\"thing\""), QStringLiteral("forms/A/a.onOpen.js"), 0),
        RunMessage::failure(QStringLiteral(""), std::nullopt, 2147483647),
        RunMessage::failure(QStringLiteral("m"), QString(), std::nullopt),
    };
    for (const RunMessage &message : messages)
        EXPECT_EQ(RunMessage::decode(message.encoded()), message);
}

TEST(RunMessage, DecodesAnyLine)
{
    const QString plain = QStringLiteral("just a line the program printed");
    const QString marker = RunMessage::marker();
    // Only the exact kind "failure" gives a failure; another, missing or non-string kind gives
    // output with "text", or with an empty text if that is no string. A failure without a string
    // message gets a stock sentence. A line counts only as a whole number in range: 7.0 gives 7,
    // while 7.5, 1e12, "7" and true are dropped and the rest of the failure is kept.
    const struct {
        QString line;
        RunMessage expected;
    } cases[] = {
        {plain, RunMessage::output(plain)},
        {QString(), RunMessage::output(QString())},
        // The marker not at the start is ordinary text.
        {QStringLiteral(" ") + marked(R"({"kind":"failure"})"), RunMessage::output(QStringLiteral(" ") + marked(R"({"kind":"failure"})"))},
        {marker, RunMessage::output(marker)},
        {marked("{not json"), RunMessage::output(marked("{not json"))},
        {marked("[1,2]"), RunMessage::output(marked("[1,2]"))},
        {marked(R"("text")"), RunMessage::output(marked(R"("text")"))},
        {marked(R"({"kind":"failure"} trailing)"), RunMessage::output(marked(R"({"kind":"failure"} trailing)"))},
        {marked(R"({"kind":"failure"})"), RunMessage::failure(QStringLiteral("Something went wrong."))},
        {marked(R"({"kind":"failure","message":5})"), RunMessage::failure(QStringLiteral("Something went wrong."))},
        {marked(R"({"kind":"failure","message":"m","line":"7"})"), RunMessage::failure(QStringLiteral("m"))},
        {marked(R"({"kind":"failure","message":"m","line":7.5})"), RunMessage::failure(QStringLiteral("m"))},
        {marked(R"({"kind":"failure","message":"m","line":1e12})"), RunMessage::failure(QStringLiteral("m"))},
        {marked(R"({"kind":"failure","message":"m","line":true})"), RunMessage::failure(QStringLiteral("m"))},
        {marked(R"({"kind":"failure","message":"m","line":7.0})"), RunMessage::failure(QStringLiteral("m"), std::nullopt, 7)},
        {marked(R"({"kind":"failure","message":"m","script":null})"), RunMessage::failure(QStringLiteral("m"))},
        {marked(R"({"kind":"failure","message":"m","script":["a"]})"), RunMessage::failure(QStringLiteral("m"))},
        {marked(R"({"text":"t","message":"m","kind":"failure","extra":1})"), RunMessage::failure(QStringLiteral("m"))},
        {marked(R"({"kind":"FAILURE","text":"t"})"), RunMessage::output(QStringLiteral("t"))},
        {marked(R"({"kind":"other","text":"t"})"), RunMessage::output(QStringLiteral("t"))},
        {marked(R"({"kind":1,"message":"m","text":"t"})"), RunMessage::output(QStringLiteral("t"))},
        {marked(R"({"text":"t"})"), RunMessage::output(QStringLiteral("t"))},
        {marked(R"({"kind":"output","text":3})"), RunMessage::output(QString())},
        {marked("{}"), RunMessage::output(QString())},
        {marked(R"(  {"kind" : "output", "text" : "spaced"}  )"), RunMessage::output(QStringLiteral("spaced"))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunMessage::decode(c.line), c.expected) << c.line.toStdString();
}

TEST(RunMessage, EqualityComparesCaseAndPayload)
{
    EXPECT_EQ(RunMessage::output(QStringLiteral("a")), RunMessage::output(QStringLiteral("a")));
    EXPECT_NE(RunMessage::output(QStringLiteral("a")), RunMessage::failure(QStringLiteral("a")));
    EXPECT_NE(RunMessage::failure(QStringLiteral("a")), RunMessage::failure(QStringLiteral("a"), std::nullopt, 1));
    // An empty script and no script are different payloads, because the optional holds a value in
    // one and none in the other.
    EXPECT_NE(RunMessage::failure(QStringLiteral("a")), RunMessage::failure(QStringLiteral("a"), QString()));
    EXPECT_EQ(RunMessage::failure(QStringLiteral("a"), QStringLiteral("s"), 1),
              RunMessage::failure(QStringLiteral("a"), QStringLiteral("s"), 1));
}

TEST(RunMessage, WritesOneFlushedLinePerMessage)
{
    std::FILE *stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    RunMessage::output(QStringLiteral("one")).write(stream);
    RunMessage::failure(QStringLiteral("two"), QStringLiteral("a/b.js"), 4).write(stream);
    // C requires a repositioning call between writing and reading on the same stream; this one
    // also takes the reading back to the first byte.
    std::rewind(stream);
    QByteArray written;
    char buffer[256];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        written.append(buffer, static_cast<qsizetype>(count));
    std::fclose(stream);
    // The literal is split after the first \x01 because a hex escape takes every hex digit that
    // follows: joined to "brevastol", the b would become part of the number.
    EXPECT_EQ(written, ("\x01" "brevastol\x01" R"({"kind":"output","text":"one"})" "\n"
                        "\x01" "brevastol\x01" R"({"kind":"failure","line":4,"message":"two","script":"a\/b.js"})" "\n"));
}

TEST(RunMessageReader, SplitsAtLineFeedsAndKeepsTheUnfinishedPiece)
{
    const QByteArray first = RunMessage::output(QStringLiteral("Starting data installed.")).encoded().toUtf8();
    const QByteArray second = RunMessage::failure(QStringLiteral("Bad"), QStringLiteral("app/x.js"), 9).encoded().toUtf8();
    // Five pieces: a message, a plain line, an empty line, a message, and text without a line
    // feed. The empty line yields no message, so three are complete before the end.
    const QByteArray stream = first + "\nplain ✓ text\n\n" + second + "\nunfinished";

    // Every way of cutting the stream in two gives the same messages.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        RunMessageReader reader;
        QList<RunMessage> messages = reader.read(stream.left(cut));
        messages += reader.read(stream.mid(cut));
        // Copied before finish(), which hands out the unfinished piece as the fourth message.
        const QList<RunMessage> beforeEnd = messages;
        messages += reader.finish();
        ASSERT_EQ(beforeEnd.size(), 3) << cut;
        const QList<RunMessage> expected{
            RunMessage::output(QStringLiteral("Starting data installed.")),
            RunMessage::output(QStringLiteral("plain ✓ text")),
            RunMessage::failure(QStringLiteral("Bad"), QStringLiteral("app/x.js"), 9),
            RunMessage::output(QStringLiteral("unfinished")),
        };
        EXPECT_EQ(messages, expected) << cut;
    }
    RunMessageReader empty;
    EXPECT_TRUE(empty.read(QByteArray()).isEmpty());
    // With no bytes pending, finish() gives no message at all, not an output with an empty text.
    EXPECT_TRUE(empty.finish().isEmpty());
}
