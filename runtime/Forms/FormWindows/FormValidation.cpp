/*
 * Finds the objects that are required yet empty, and words the sentence shown for each. The search
 * goes through the form in focus order and puts every object through one chain of tests: kind,
 * requirement, visibility, enabled state and finally its value. The requirement comes from the
 * window's state if a script has set one there, else from the design and the schema. Nothing is
 * kept between calls, so each answer reflects the instance and schema as they are at that moment.
 */
#include "Forms/FormWindows/FormValidation.h"

#include "Forms/FormWindows/FormInstance.h"
#include "Forms/FormWindows/FormValue.h"
#include "Schema/Schema.h"
#include "Support/Check.h"

#include <cmath>

namespace brevastol {

namespace {

bool isTrimmedFromLabel(QChar character)
{
    // U+2217 is the asterisk operator, a different character from the typed asterisk, so both have
    // to be listed.
    return character == QLatin1Char(' ') || character == QLatin1Char(':') || character == QChar(0x2217)
           || character == QLatin1Char('*');
}

} // namespace

bool FormValidation::isRequired(const FormObject &object, const FormInstance &instance, const Schema &schema)
{
    // A state whose requirement is unset falls through to the design; one set to anything but
    // required answers no without a look at the schema.
    if (const FormInstance::ObjectState *state = instance.state(object.name); state && state->requirement)
        return *state->requirement == FormObjectRequirement::required;
    return isRequiredByDesign(object, instance.definition().boundTable, schema);
}

bool FormValidation::isRequiredByDesign(const FormObject &object, const std::optional<QString> &boundTable,
                                        const Schema &schema)
{
    return isRequiredByDesign(object.requirement, object.binding, boundTable, schema);
}

bool FormValidation::isRequiredByDesign(const std::optional<FormObjectRequirement> &requirement,
                                        const std::optional<QString> &binding,
                                        const std::optional<QString> &boundTable, const Schema &schema)
{
    // An unset optional never equals a value, so a missing requirement goes on to the schema just
    // as a designed optional does.
    if (requirement == FormObjectRequirement::required)
        return true;
    // Only a plain field name can belong to the bound table itself; a binding with a dot in it is
    // not looked up.
    if (!binding || binding->isEmpty() || binding->contains(QLatin1Char('.')) || !boundTable)
        return false;
    const std::optional<Field> field = schema.storedField(*boundTable, *binding);
    return field && field->required;
}

bool FormValidation::isMissing(const FormObject &object, const FormInstance &instance, const Schema &schema)
{
    if (!object.kind.takesRequired() || !isRequired(object, instance, schema))
        return false;
    const FormInstance::ObjectState *state = instance.state(object.name);
    // The state replaces the designed flag rather than adding to it: an object designed hidden but
    // shown by its state can be missing.
    if (!(state ? state->isVisible : object.isVisible))
        return false;
    if (!(state ? state->isEnabled : object.isEnabled))
        return false;
    // Without a state the value is a default one, of kind none, so a required object that is
    // visible and enabled by design counts as missing.
    return isEmpty(state ? state->value : FormValue(), object.kind);
}

bool FormValidation::isEmpty(const FormValue &value, FormObjectKind kind)
{
    if (kind == FormObjectKind::checkbox) {
        switch (value.kind()) {
        case FormValue::boolean: return !value.asBoolean();
        case FormValue::number: {
            // The whole part decides, as the number's integer value does: 0.5 is not ticked.
            const double number = value.asNumber();
            // Truncation goes towards zero, so -0.5 is not ticked while -1.5 is. NaN compares
            // unequal to 0 and would pass as ticked without its own test.
            return std::isnan(number) || std::trunc(number) == 0;
        }
        default: return true;
        }
    }
    switch (value.kind()) {
    case FormValue::none:
    case FormValue::null: return true;
    case FormValue::text: return value.asText().trimmed().isEmpty();
    // A file held in the attachments database carries its size instead of its bytes.
    case FormValue::file: return value.asFile().byteCount() == 0;
    case FormValue::data: return value.asData().isEmpty();
    // Everything else counts as filled whatever it holds: the number 0, a no outside a checkbox,
    // or an empty list.
    default: return false;
    }
}

QList<FormObject> FormValidation::missingObjects(const FormInstance &instance, const Schema &schema)
{
    BREVASTOL_CHECK_MAIN_THREAD();
    QList<FormObject> missing;
    for (const FormObject &object : instance.definition().objectsInFocusOrder()) {
        if (isMissing(object, instance, schema))
            missing.append(object);
    }
    return missing;
}

QString FormValidation::label(const FormObject &object)
{
    QString label = object.caption ? object.caption->trimmed() : QString();
    if (label.isEmpty())
        label = object.name;
    // Both ends move inwards over the marks, with the end exclusive, and the bounds are tested
    // before each character is read. A caption of "* Name :" becomes "Name", while marks between
    // other characters stay.
    qsizetype start = 0;
    qsizetype end = label.size();
    while (start < end && isTrimmedFromLabel(label.at(start)))
        ++start;
    while (end > start && isTrimmedFromLabel(label.at(end - 1)))
        --end;
    return label.mid(start, end - start);
}

QString FormValidation::message(const FormObject &object)
{
    const QString label = FormValidation::label(object);
    if (object.kind == FormObjectKind::checkbox)
        return QStringLiteral("“") + label + QStringLiteral("” has to be ticked.");
    return QStringLiteral("“") + label + QStringLiteral("” is needed.");
}

} // namespace brevastol
