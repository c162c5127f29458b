/*
 * Builds a form object and carries it to and from JSON. `toJson` and `read` name the same keys, so
 * a key renamed in only one of them breaks the round trip. `fromJson` wraps `read` and turns a
 * reader's failure into the one form sentence, while `read` lets the failure pass to its caller.
 * An absent requirement gets no key at all, which keeps it distinct from both of its cases.
 */
#include "FormModel/FormObject.h"

#include "FormModel/FormReading.h"
#include "Schema/OptionalText.h"

namespace brevastol {

// Caption, binding and text share one type and stand side by side, so arguments in the wrong order
// still compile. The initialisers follow the header's declaration order, which is the order C++
// initialises members in whatever is written here.
FormObject::FormObject(QString id, QString name, FormObjectKind kind, double x, double y, double width, double height,
                       Anchors anchors, std::optional<QString> page, std::optional<qint64> focusOrder,
                       std::optional<QString> caption, std::optional<QString> binding, std::optional<QString> text,
                       bool isVisible, bool isEnabled, ObjectSettings settings)
    : id(std::move(id)), name(std::move(name)), kind(kind), x(x), y(y), width(width), height(height),
      anchors(anchors), focusOrder(focusOrder), page(std::move(page)), binding(std::move(binding)),
      text(std::move(text)), caption(std::move(caption)), isVisible(isVisible), isEnabled(isEnabled),
      settings(std::move(settings))
{
}

QJsonObject FormObject::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), kind.toJson()},
        {QStringLiteral("x"), x},
        {QStringLiteral("y"), y},
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
        {QStringLiteral("anchors"), anchors.toJson()},
        {QStringLiteral("isVisible"), isVisible},
        {QStringLiteral("isEnabled"), isEnabled},
        {QStringLiteral("settings"), settings.toJson()},
    };
    // The optional members go in after the fixed ones; QJsonObject sorts its keys, so this order
    // does not show in the output.
    insertIfPresent(object, QStringLiteral("focusOrder"), focusOrder);
    insertIfPresent(object, QStringLiteral("page"), page);
    insertIfPresent(object, QStringLiteral("binding"), binding);
    insertIfPresent(object, QStringLiteral("text"), text);
    insertIfPresent(object, QStringLiteral("caption"), caption);
    if (requirement)
        object.insert(QStringLiteral("requirement"), requirement->toJson());
    return object;
}

FormObject FormObject::read(const JsonReader &reader)
{
    FormObject object;
    object.id = reader.string(QStringLiteral("id"));
    object.name = reader.string(QStringLiteral("name"));
    object.kind = FormObjectKind::read(reader.member(QStringLiteral("kind")));
    object.x = reader.number(QStringLiteral("x"));
    object.y = reader.number(QStringLiteral("y"));
    object.width = reader.number(QStringLiteral("width"));
    object.height = reader.number(QStringLiteral("height"));
    object.anchors = Anchors::read(reader.member(QStringLiteral("anchors")));
    // Converted only when the member is there, so an absent order stays absent instead of becoming
    // 0, which would be an order of its own.
    if (const auto order = reader.optionalMember(QStringLiteral("focusOrder")))
        object.focusOrder = order->integer();
    object.page = reader.optionalString(QStringLiteral("page"));
    object.binding = reader.optionalString(QStringLiteral("binding"));
    object.text = reader.optionalString(QStringLiteral("text"));
    object.caption = reader.optionalString(QStringLiteral("caption"));
    object.isVisible = reader.boolean(QStringLiteral("isVisible"));
    object.isEnabled = reader.boolean(QStringLiteral("isEnabled"));
    object.requirement = reader.optional(QStringLiteral("requirement"), &Requirement::read);
    object.settings = ObjectSettings::read(reader.member(QStringLiteral("settings")));
    return object;
}

FormObject FormObject::fromJson(const QJsonValue &json)
{
    // The reader is built inside the lambda, so a failure thrown while building it is translated
    // as well.
    return readFormPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
