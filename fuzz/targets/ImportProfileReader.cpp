// A stored import profile: any JSON value handed to the profile reader. Whatever it accepts
// must write and read back as the same profile.
#include "FuzzSupport.h"

#include "Transfer/Import/ImportProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using brevastol::ImportProfile;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(brevastol::fuzz::bytes(data, size), &error);
    if (error.error != QJsonParseError::NoError)
        return 0;
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    brevastol::fuzz::run([&] {
        const ImportProfile profile = ImportProfile::fromJson(value);
        brevastol::fuzz::expect(ImportProfile::fromJson(profile.toJson()) == profile,
                                "what was read writes back and reads back the same");
    });
    return 0;
}
