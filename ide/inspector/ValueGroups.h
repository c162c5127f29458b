#pragma once

#include "FormModel/FormDefinition.h"
#include "Schema/Field.h"
#include "Schema/Schema.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// What the object panel's groups of value and choice objects show and write, without
// their widgets: the Number, Password, Search, Progress, Range and Choices groups, and
// the fixed list of choices. Every function reads the object as stored and every write
// is a change of its settings, which the bodies apply through the workspace by id.
struct ValueGroups {
    // One entry of a menu: what it shows and the text stored when it is chosen.
    struct Entry {
        QString title;
        QString tag;
        bool operator==(const Entry &) const = default;
    };

    // --- Number

    // What decides the decimals of a number field: its currency, the field it shows, or
    // the developer through the stepper.
    enum class Decimals { currency, field, stepper };
    struct NumberRows {
        Decimals decides = Decimals::stepper;
        // "2 — from the field" while the field decides.
        QString valueText;
        // The stepper's value, inside its range.
        qint64 stepperValue = 0;
        QString stepperLabel;
        QString note;
        bool operator==(const NumberRows &) const = default;
    };
    static constexpr qint64 minimumDecimals = 0;
    static constexpr qint64 maximumDecimals = 6;

    // The field the object's binding leads to from the form's table; none without a
    // binding, a form, a table, or when the path does not resolve.
    static std::optional<Field> boundField(const FormObject &object, const FormDefinition *form, const Schema &schema);
    static NumberRows numberRows(const FormObject &object, const FormDefinition *form, const Schema &schema);

    // --- The notes that teach the script side

    static QString passwordNote(const FormObject &object);
    static QString searchNote(const FormObject &object);
    static QString progressNote(const FormObject &object);

    // --- Range

    enum class RangeEnd { minimum, maximum, step };
    static constexpr double smallestStep = 0.0001;
    // The stored value, or the end's default (0, 100, 1).
    static double rangeValue(const ObjectSettings &settings, RangeEnd end);
    // A step below the smallest step is stored as the smallest; the ends as typed.
    static void setRangeValue(ObjectSettings &settings, RangeEnd end, double value);
    // Numbers as the locale writes them, without grouping or exponent, as short as they stay exact.
    static QString shownNumber(double value, const QLocale &locale);
    // None for text that is no finite number in the locale.
    static std::optional<double> readNumber(const QString &text, const QLocale &locale);

    // --- Choices

    // The empty entry with the title, then every visible table, in data model order.
    static QList<Entry> tableEntries(const Schema &schema, const QString &firstTitle);
    // Every visible field of the table, in its order.
    static QList<Entry> labelFieldEntries(const Table &table);
    // The table the choices come from while it exists.
    static std::optional<Table> choicesTable(const ObjectSettings &settings, const Schema &schema);
    // An empty text unsets the table; the label field stays as it is.
    static void setChoicesTable(ObjectSettings &settings, const QString &tag);
    // An empty list unsets the fixed choices.
    static void setChoices(ObjectSettings &settings, const QStringList &choices);
    // A switch stored as true or not at all.
    static void setTrueOrUnset(std::optional<bool> &flag, bool on);

    // --- The fixed list

    // Spaces, tabs and the other space separators of Unicode removed from both ends;
    // line breaks stay.
    static QString trimmedOfSpaces(const QString &text);
    // The list with the typed choice appended; none when it is empty once trimmed.
    static std::optional<QStringList> addingChoice(const QStringList &choices, const QString &typed);
    // The list with the text at the position; positions outside change nothing.
    static QStringList replacingChoice(const QStringList &choices, qsizetype at, const QString &text);
    static QStringList removingChoice(const QStringList &choices, qsizetype at);
};

} // namespace brevastol
