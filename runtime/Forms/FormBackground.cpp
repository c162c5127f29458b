/*
 * Carries a window background to and from JSON. fromJson() wraps the value in a reader and runs
 * read() inside readFormPart(), while a caller that already has a reader can use read() directly.
 */
#include "Forms/FormBackground.h"

#include "Forms/FormReading.h"

namespace brevastol {

QJsonObject FormBackground::toJson() const
{
    return {
        {QStringLiteral("style"), style.toJson()},
        {QStringLiteral("startColor"), startColor},
        {QStringLiteral("endColor"), endColor},
        {QStringLiteral("direction"), direction.toJson()},
    };
}

FormBackground FormBackground::read(const JsonReader &reader)
{
    // The keys must match those in toJson(), or a background written there could not be read back.
    FormBackground background;
    background.style = Style::read(reader.member(QStringLiteral("style")));
    background.startColor = reader.string(QStringLiteral("startColor"));
    background.endColor = reader.string(QStringLiteral("endColor"));
    background.direction = Direction::read(reader.member(QStringLiteral("direction")));
    return background;
}

FormBackground FormBackground::fromJson(const QJsonValue &json)
{
    return readFormPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
