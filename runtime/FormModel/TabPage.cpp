/*
 * Writes one tab page as a JSON object and reads it back under the same keys.
 */
#include "FormModel/TabPage.h"

#include "FormModel/FormReading.h"
#include "Schema/OptionalText.h"

namespace brevastol {

QJsonObject TabPage::toJson() const
{
    QJsonObject object{{QStringLiteral("name"), name}, {QStringLiteral("title"), title}};
    insertIfPresent(object, QStringLiteral("symbolName"), symbolName);
    return object;
}

TabPage TabPage::read(const JsonReader &reader)
{
    // The braces fill the members in declaration order, so reordering name and title in TabPage
    // would swap them without an error.
    return {reader.string(QStringLiteral("name")), reader.string(QStringLiteral("title")),
            reader.optionalString(QStringLiteral("symbolName"))};
}

TabPage TabPage::fromJson(const QJsonValue &json)
{
    return readFormPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
