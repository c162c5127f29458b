/*
 * Builds form definitions, looks up their objects and converts them to and from JSON. Writing runs
 * from toJson through the encoder in jsonData. Reading runs from fromJSON, which starts with
 * bytes, or fromJson, which starts with a parsed value, into the shared read, with readFormPart
 * around both. toJson and read must agree on the keys and on which members may be absent, or a
 * form would not survive being saved and loaded again.
 */
#include "FormModel/FormDefinition.h"

#include "FormModel/FormReading.h"
#include "Schema/OptionalText.h"
#include "Schema/Schema.h"

#include <QJsonArray>

namespace brevastol {

FormDefinition::FormDefinition(QString name, std::optional<QString> title, WindowType windowType, double width,
                               double height, bool isResizable, QList<FormObject> objects)
    : name(std::move(name)), windowType(windowType), width(width), height(height), isResizable(isResizable),
      objects(std::move(objects))
{
    // The parameter name has been moved from by now, so the fallback has to read the member
    // through this. Only an absent title falls back: an empty one that was passed in is kept as
    // empty.
    this->title = title ? *title : this->name;
}

// Returns a copy, so changing the result leaves the form as it was. Nullopt means that no object
// matched.
std::optional<FormObject> FormDefinition::object(const QString &objectName) const
{
    for (const FormObject &candidate : objects) {
        if (candidate.name == objectName)
            return candidate;
    }
    return std::nullopt;
}

std::optional<FormObject> FormDefinition::objectWithId(const QString &id) const
{
    for (const FormObject &candidate : objects) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

QJsonObject FormDefinition::toJson() const
{
    QJsonArray objectArray;
    for (const FormObject &formObject : objects)
        objectArray.append(formObject.toJson());
    // These seven members are written whatever their value, and read fetches the same seven
    // without the optional readers. The other members go in below only when they are set, so that
    // an unset one stays unset after loading.
    QJsonObject json{
        {QStringLiteral("name"), name},
        {QStringLiteral("title"), title},
        {QStringLiteral("windowType"), windowType.toJson()},
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
        {QStringLiteral("isResizable"), isResizable},
        {QStringLiteral("objects"), objectArray},
    };
    insertIfPresent(json, QStringLiteral("canClose"), canClose);
    insertIfPresent(json, QStringLiteral("canMinimize"), canMinimize);
    insertIfPresent(json, QStringLiteral("minimumWidth"), minimumWidth);
    insertIfPresent(json, QStringLiteral("minimumHeight"), minimumHeight);
    insertIfPresent(json, QStringLiteral("maximumWidth"), maximumWidth);
    insertIfPresent(json, QStringLiteral("maximumHeight"), maximumHeight);
    insertIfPresent(json, QStringLiteral("boundTable"), boundTable);
    if (background)
        json.insert(QStringLiteral("background"), background->toJson());
    insertIfPresent(json, QStringLiteral("edgeToEdgeHeader"), edgeToEdgeHeader);
    // An empty list is still written, as an empty array, and read turns that back into an empty
    // list. Only an unset list leaves the key out.
    if (variables) {
        QJsonArray variableArray;
        for (const VariableDeclaration &variable : *variables)
            variableArray.append(variable.toJson());
        json.insert(QStringLiteral("variables"), variableArray);
    }
    return json;
}

FormDefinition FormDefinition::read(const JsonReader &reader)
{
    // Keeps an absent number apart from 0: a missing key gives nullopt, while a member that is
    // there goes through number().
    const auto optionalNumber = [&](const QString &key) -> std::optional<double> {
        if (const auto found = reader.optionalMember(key))
            return found->number();
        return std::nullopt;
    };
    FormDefinition form;
    form.name = reader.string(QStringLiteral("name"));
    form.title = reader.string(QStringLiteral("title"));
    form.windowType = WindowType::read(reader.member(QStringLiteral("windowType")));
    form.width = reader.number(QStringLiteral("width"));
    form.height = reader.number(QStringLiteral("height"));
    form.isResizable = reader.boolean(QStringLiteral("isResizable"));
    form.canClose = reader.optionalBoolean(QStringLiteral("canClose"));
    form.canMinimize = reader.optionalBoolean(QStringLiteral("canMinimize"));
    form.minimumWidth = optionalNumber(QStringLiteral("minimumWidth"));
    form.minimumHeight = optionalNumber(QStringLiteral("minimumHeight"));
    form.maximumWidth = optionalNumber(QStringLiteral("maximumWidth"));
    form.maximumHeight = optionalNumber(QStringLiteral("maximumHeight"));
    form.boundTable = reader.optionalString(QStringLiteral("boundTable"));
    form.background = reader.optional(QStringLiteral("background"), &FormBackground::read);
    form.edgeToEdgeHeader = reader.optionalBoolean(QStringLiteral("edgeToEdgeHeader"));
    form.objects = reader.list(QStringLiteral("objects"), &FormObject::read);
    // The list is assigned even when the array has no elements, which preserves the difference
    // between no variables member and an empty one.
    if (const auto found = reader.optionalMember(QStringLiteral("variables"))) {
        QList<VariableDeclaration> declarations;
        for (const JsonReader &element : found->elements())
            declarations.append(VariableDeclaration::read(element));
        form.variables = declarations;
    }
    return form;
}

QByteArray FormDefinition::jsonData() const
{
    return Schema::makeEncoder().encode(toJson());
}

FormDefinition FormDefinition::fromJSON(const QByteArray &bytes)
{
    return readFormPart([&] {
        const JsonReader reader = JsonReader::parseObject(bytes);
        // The form's name, when it can be read at all, leads the detail so that a
        // project with many forms says which one is damaged.
        const QJsonValue name = reader.value().toObject().value(QStringLiteral("name"));
        try {
            return read(reader);
        } catch (const JsonReader::Failure &failure) {
            // Without a readable name there is nothing to put in front, so the original failure
            // travels on unchanged to readFormPart.
            if (!name.isString())
                throw;
            // Passing both texts in one arg call substitutes them in a single pass, so a form name
            // that itself contains “%2” is not replaced by the description.
            throw JsonReader::Failure{QStringLiteral("In the form “%1”: %2").arg(name.toString(), failure.description)};
        }
    });
}

FormDefinition FormDefinition::fromJson(const QJsonValue &json)
{
    // Unlike fromJSON, this adds no form name to the detail of a failure.
    return readFormPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
