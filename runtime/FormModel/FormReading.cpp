/*
 * Turns reading failures into the form error and converts identifiers between QUuid and their
 * stored text.
 */
#include "FormModel/FormReading.h"

#include "Support/BrevastolError.h"

#include <QRegularExpression>

namespace brevastol {

void throwFormUnreadable(const QString &detail)
{
    throw BrevastolError(
        QStringLiteral("A form could not be read. It may have been edited by hand or written by a newer version of Brevastol."),
        {}, detail);
}

QJsonValue FormCoding::uuidToJson(const QUuid &uuid)
{
    // QUuid writes lower-case digits, so they are raised here.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> FormCoding::uuidFromText(const QString &text)
{
    // The pattern is needed because QUuid::fromString also accepts braces. \z is stricter than $,
    // which would let a trailing line break through.
    static const QRegularExpression standardForm(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!standardForm.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

QUuid FormCoding::readUuid(const JsonReader &reader)
{
    const QString text = reader.string();
    if (const auto uuid = uuidFromText(text))
        return *uuid;
    // This call must not return, as no value follows it.
    reader.fail(QStringLiteral("“%1” is not a UUID.").arg(text));
}

} // namespace brevastol
