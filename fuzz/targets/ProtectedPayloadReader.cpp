// The sealed container of a built application, read from its file as the player opens it.
// The seeds were written by ProtectedPayload::write under this build's key material and
// the bundle identifier below.
#include "FuzzSupport.h"

#include "Scripting/Engine/ProtectedPayload.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("Payload.brevastol"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(fuzz::bytes(data, size)) != qint64(size))
        std::abort();
    file.close();
    fuzz::run([&] { (void)ProtectedPayload::read(path, QStringLiteral("org.example.fuzz")); });
    return 0;
}
