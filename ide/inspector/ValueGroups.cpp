/*
 * Holds the rules behind the value groups, free of widgets: who decides a number's decimals, what
 * an absent setting shows, and how an edit is stored. The functions work on the settings, form and
 * schema they are given and keep no state, so no order of calls is needed. Absent settings are
 * read as defaults without being stored, and several setters turn an empty or false value back
 * into an absent one. The functions that edit a choice list return a new list and leave the given
 * one unchanged.
 */
#include "inspector/ValueGroups.h"

#include "Support/RuntimeText.h"

#include <algorithm>
#include <cmath>

namespace brevastol {

// Empty unless the object names a field and the form has a table; the name is then looked up in
// that table.
std::optional<Field> ValueGroups::boundField(const FormObject &object, const FormDefinition *form, const Schema &schema)
{
    if (!object.binding || object.binding->isEmpty() || !form || !form->boundTable)
        return std::nullopt;
    return schema.field(*object.binding, *form->boundTable);
}

// Tries three sources in a fixed order: currency first, then a bound decimal or amount field, then
// the object's own stepper. A currency object bound to a decimal field therefore still reports
// currency.
ValueGroups::NumberRows ValueGroups::numberRows(const FormObject &object, const FormDefinition *form,
                                                const Schema &schema)
{
    NumberRows rows;
    if (object.settings.isCurrency.value_or(false)) {
        rows.decides = Decimals::currency;
        rows.note = T(QStringLiteral("The currency decides the decimals — two for euros, three for dinars, none for "
                                     "yen. There is nothing to set here."));
        return rows;
    }
    const std::optional<Field> field = boundField(object, form, schema);
    // Other field types, and bindings that find no field, fall through to the stepper.
    if (field && (field->type == FieldType::decimal || field->type == FieldType::amount)) {
        rows.decides = Decimals::field;
        const QString scale = QString::number(field->scale);
        rows.valueText = T(QStringLiteral("%@ — from the field"), scale);
        // A field "price" with scale 2 gives “price” stores 2 decimal places; scale 1 takes the
        // singular sentence.
        rows.note = (field->scale == 1 ? T(QStringLiteral("“%@” stores %@ decimal place."), field->name, scale)
                                       : T(QStringLiteral("“%@” stores %@ decimal places."), field->name, scale))
                    + QLatin1Char(' ') + T(QStringLiteral("Showing more would invent precision the data has not got."));
        return rows;
    }
    rows.decides = Decimals::stepper;
    // A value stored outside the range shows at the nearest end and stays stored.
    rows.stepperValue = std::clamp(object.settings.decimals.value_or(0), minimumDecimals, maximumDecimals);
    rows.stepperLabel = T(QStringLiteral("Decimals: %@"), QString::number(rows.stepperValue));
    rows.note = T(QStringLiteral("How the number is written on screen. This field is not bound to the database, so "
                                 "nobody else has an opinion about it."));
    return rows;
}

// The object's name goes into the script path, so an object called "secret" yields
// form.secret.value.
QString ValueGroups::passwordNote(const FormObject &object)
{
    return T(QStringLiteral("Has no binding on purpose. What belongs in a row is the hash, never the password — so "
                            "read form.%@.value and store security.hashPassword(...) instead."),
             object.name);
}

QString ValueGroups::searchNote(const FormObject &object)
{
    return T(QStringLiteral("Holds what was typed, not a field of the record. Read it in onChanged with form.%@.value "
                            "and filter the list yourself."),
             object.name);
}

QString ValueGroups::progressNote(const FormObject &object)
{
    if (object.settings.isIndeterminate.value_or(false))
        return T(QStringLiteral("Shows a moving stripe. Nothing to set from code."));
    return T(QStringLiteral("form.%@.value = 0.4 — a number from 0 to 1. Writing it redraws the window straight away, "
                            "so a bar moves inside a loop."),
             object.name);
}

// The range shown without any settings is 0 to 100 in steps of 1. These defaults are returned, not
// stored.
double ValueGroups::rangeValue(const ObjectSettings &settings, RangeEnd end)
{
    switch (end) {
    case RangeEnd::minimum: return settings.minimumValue.value_or(0);
    case RangeEnd::maximum: return settings.maximumValue.value_or(100);
    case RangeEnd::step: return settings.step.value_or(1);
    }
    // Reached only if end holds none of the three enumerators.
    return 0;
}

void ValueGroups::setRangeValue(ObjectSettings &settings, RangeEnd end, double value)
{
    switch (end) {
    case RangeEnd::minimum: settings.minimumValue = value; break;
    case RangeEnd::maximum: settings.maximumValue = value; break;
    // A step of zero or below would not move the value upwards, so the step is raised to at least
    // smallestStep.
    case RangeEnd::step: settings.step = std::max(value, smallestStep); break;
    }
}

QString ValueGroups::shownNumber(double value, const QLocale &locale)
{
    QLocale plain = locale;
    // Adds to the locale's options instead of replacing them. In an English locale 1234.5 becomes
    // "1234.5", without a comma after the 1.
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    // The 'f' format avoids exponents, and the shortest precision writes just the digits needed to
    // read the same value back.
    return plain.toString(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> ValueGroups::readNumber(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // Empty text fails to parse. A result that is not finite is refused as well, so infinity and
    // NaN do not reach the settings through here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The first entry has an empty tag and stands for "no table"; each other entry uses the table's
// name as both title and tag.
QList<ValueGroups::Entry> ValueGroups::tableEntries(const Schema &schema, const QString &firstTitle)
{
    QList<Entry> entries{{firstTitle, QString()}};
    for (const Table &table : schema.visibleTables())
        entries.append({table.name, table.name});
    return entries;
}

// Has no entry for an unset field, so the caller must clear the selection itself in that case.
QList<ValueGroups::Entry> ValueGroups::labelFieldEntries(const Table &table)
{
    QList<Entry> entries;
    for (const Field &field : table.visibleFields())
        entries.append({field.name, field.name});
    return entries;
}

std::optional<Table> ValueGroups::choicesTable(const ObjectSettings &settings, const Schema &schema)
{
    if (!settings.choicesFromTable)
        return std::nullopt;
    return schema.table(*settings.choicesFromTable);
}

// Touches the table name alone: the label field and the fixed choices stay stored when the table
// changes.
void ValueGroups::setChoicesTable(ObjectSettings &settings, const QString &tag)
{
    if (tag.isEmpty())
        settings.choicesFromTable.reset();
    else
        settings.choicesFromTable = tag;
}

// An empty list is stored as absent, so a list set through here has at least one choice.
void ValueGroups::setChoices(ObjectSettings &settings, const QStringList &choices)
{
    if (choices.isEmpty())
        settings.choices.reset();
    else
        settings.choices = choices;
}

// Readers use value_or(false), so an absent flag and a stored false look alike to them.
void ValueGroups::setTrueOrUnset(std::optional<bool> &flag, bool on)
{
    if (on)
        flag = true;
    else
        flag.reset();
}

// Strips tabs and Unicode space separators, no-break spaces included, but keeps line breaks, which
// QString::trimmed would remove.
QString ValueGroups::trimmedOfSpaces(const QString &text)
{
    const auto horizontal = [](QChar c) {
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && horizontal(text.at(from)))
        ++from;
    // Stopping at from keeps the ends from crossing: text made of spaces alone ends with both
    // equal and gives an empty string.
    while (to > from && horizontal(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// Empty when nothing is left after trimming, which tells the caller there is nothing to add.
// Duplicates are accepted.
std::optional<QStringList> ValueGroups::addingChoice(const QStringList &choices, const QString &typed)
{
    const QString choice = trimmedOfSpaces(typed);
    if (choice.isEmpty())
        return std::nullopt;
    QStringList added = choices;
    added.append(choice);
    return added;
}

// Puts the text in as given, without trimming. An index outside the list returns the list
// unchanged.
QStringList ValueGroups::replacingChoice(const QStringList &choices, qsizetype at, const QString &text)
{
    QStringList replaced = choices;
    if (at >= 0 && at < replaced.size())
        replaced[at] = text;
    return replaced;
}

// Removing index 1 from A, B, C gives A, C; an index outside the list changes nothing.
QStringList ValueGroups::removingChoice(const QStringList &choices, qsizetype at)
{
    QStringList removed = choices;
    if (at >= 0 && at < removed.size())
        removed.removeAt(at);
    return removed;
}

} // namespace brevastol
