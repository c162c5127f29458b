// A test application's standard output as the development environment reads it, in pieces
// as they come through the pipe. The first byte sets where the pieces are cut. Every message
// must encode and decode back to itself.
#include "FuzzSupport.h"

#include "Player/RunMessageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    fuzz::Input input(data, size);
    const qsizetype piece = qsizetype(input.byte()) + 1;
    const QByteArray output = input.rest();
    fuzz::run([&] {
        RunMessageReader reader;
        QList<RunMessage> messages;
        for (qsizetype at = 0; at < output.size(); at += piece)
            messages += reader.read(output.mid(at, piece));
        messages += reader.finish();
        for (const RunMessage &message : messages)
            fuzz::expect(RunMessage::decode(message.encoded()) == message, "a message decodes as encoded");
    });
    return 0;
}
