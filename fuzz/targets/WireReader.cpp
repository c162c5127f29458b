// A connection's received bytes as the server and the client read them: cut into frames
// in pieces as they come off the socket (the first byte sets where the pieces are cut),
// each body opened as a message, and its payload read as a query block, a row set and a
// run of tagged values. Whatever a reader accepts must write out again and read back to
// the same bytes.
#include "FuzzSupport.h"

#include "Data/Queries/Query.h"
#include "Wire/Wire.h"
#include "Wire/WireMessage.h"

using namespace brevastol;

namespace {

void readPayload(const QByteArray &payload)
{
    fuzz::run([&] {
        qsizetype position = 0;
        const Query query = WireMessage::decodeQuery(payload, position);
        fuzz::expect(position >= 0 && position <= payload.size(), "the position stays inside the message");
        const QByteArray written = WireMessage::encode(query);
        qsizetype again = 0;
        const Query reread = WireMessage::decodeQuery(written, again);
        fuzz::expect(again == written.size(), "a written query is read whole");
        fuzz::expect(WireMessage::encode(reread) == written, "a written query reads back as written");
    });
    fuzz::run([&] {
        const Wire::RowSet rows = Wire::decodeRows(payload);
        const QByteArray written = Wire::encodeRows(rows.columns, rows.rows);
        const Wire::RowSet reread = Wire::decodeRows(written);
        fuzz::expect(Wire::encodeRows(reread.columns, reread.rows) == written, "written rows read back as written");
    });
    fuzz::run([&] {
        qsizetype position = 0;
        while (position < payload.size()) {
            const qsizetype before = position;
            const SQLiteValue value = Wire::readValue(payload, position);
            fuzz::expect(position > before && position <= payload.size(), "each value moves the position forward");
            QByteArray written;
            Wire::append(value, written);
            qsizetype at = 0;
            QByteArray again;
            Wire::append(Wire::readValue(written, at), again);
            fuzz::expect(at == written.size() && again == written, "a written value reads back as written");
        }
    });
}

void readMessage(const QByteArray &body)
{
    fuzz::run([&] {
        const WireMessage::Opened opened = WireMessage::open(body);
        QByteArray rebuilt;
        switch (opened.kind) {
        case WireMessage::Kind::request:
            fuzz::expect(opened.command.has_value() && !opened.pushKind, "a request carries a command only");
            rebuilt = WireMessage::request(opened.id, *opened.command, opened.payload);
            break;
        case WireMessage::Kind::response:
            rebuilt = WireMessage::response(opened.id, opened.payload);
            break;
        case WireMessage::Kind::error:
            rebuilt = WireMessage::error(opened.id, QString::fromUtf8(opened.payload));
            break;
        case WireMessage::Kind::push:
            fuzz::expect(opened.pushKind.has_value() && opened.id == 0, "a push carries its kind and no identifier");
            rebuilt = WireMessage::push(*opened.pushKind, opened.payload);
            break;
        }
        const WireMessage::Opened reopened = WireMessage::open(rebuilt);
        fuzz::expect(reopened.kind == opened.kind && reopened.id == opened.id && reopened.command == opened.command
                         && reopened.pushKind == opened.pushKind,
                     "a message opens as it was built");
        if (opened.kind != WireMessage::Kind::error)
            fuzz::expect(reopened.payload == opened.payload, "the payload travels unchanged");
        readPayload(opened.payload);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const qsizetype piece = qsizetype(input.byte()) + 1;
    const QByteArray stream = input.rest();
    QList<QByteArray> bodies;
    fuzz::run([&] {
        Wire::Framer framer;
        for (qsizetype at = 0; at < stream.size(); at += piece)
            framer.consume(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at)),
                           [&](const QByteArray &body) { bodies.append(body); });
        QByteArray reframed;
        for (const QByteArray &body : bodies)
            reframed += Wire::frame(body);
        reframed += framer.buffer();
        fuzz::expect(reframed == stream, "the frames and the rest add up to the stream");
    });
    for (const QByteArray &body : bodies)
        readMessage(body);
    // A body as it stands, for the readers that a frame's limits would keep short.
    readMessage(stream);
    return 0;
}
