#pragma once

#include "FormModel/FormDefinition.h"
#include "FormModel/Lists/ListSource.h"
#include "Schema/Schema.h"
#include "inspector/ValueGroups.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// What the object panel's List and Record picker groups show and write, without their
// widgets: the source a list shows ("Shows", with the sentence under it), the list's
// summary, and the record picker's entries and stored values. A source is named by a
// tag: the empty text for nothing, "table:" and a table's name, "rel:" and a
// relationship's property name.
struct ListGroups {
    using Entry = ValueGroups::Entry;

    // --- The list source picker

    static QString tag(const ListSource &source);
    // "Nothing", then the relationships of the form's table, then every visible table.
    static QList<Entry> sourceEntries(const FormDefinition &form, const Schema &schema);
    static QString sourceTag(const FormObject &object, const FormDefinition &form, const Schema &schema);
    // The columns are emptied (an empty list, not absent) and binding and listTable follow
    // the tag; nothing else is touched.
    static void applySource(const QString &tag, FormObject &object);
    // Whether choosing the tag changes anything: choosing the current source does not.
    static bool changesSource(const QString &tag, const FormObject &object, const FormDefinition &form,
                              const Schema &schema);
    static QString explanation(const FormObject &object, const FormDefinition &form, const Schema &schema);

    // --- The list group

    // "3 columns · 2 actions · drag to reorder by “position” · several rows".
    static QString listSummary(const FormObject &object);
    // Whether any row action stands in the bar: only then is there a "Buttons" row.
    static bool hasBarActions(const FormObject &object);
    static RowActionEdge shownEdge(const FormObject &object);
    // The help text of an edge's segment.
    static QString edgeHelp(RowActionEdge edge);
    static bool canConfigure(const FormObject &object, const FormDefinition &form, const Schema &schema);

    // --- The record picker group

    static constexpr qint64 defaultMenuLimit = 50;
    static constexpr qint64 minimumMenuLimit = 5;
    static constexpr qint64 maximumMenuLimit = 500;
    static constexpr qint64 menuLimitStep = 5;

    static QList<Entry> styleEntries();
    static RecordPickerStyle shownStyle(const ObjectSettings &settings);
    // Automatic is stored as absent.
    static void setStyle(ObjectSettings &settings, RecordPickerStyle style);
    static bool showsMenuLimit(const ObjectSettings &settings);
    // The stored limit, at the nearest end of the stepper's range.
    static qint64 shownMenuLimit(const ObjectSettings &settings);
    static QString menuLimitLabel(qint64 limit);
    // The default is stored as absent.
    static void setMenuLimit(ObjectSettings &settings, qint64 limit);
    // "From the binding", then every visible table.
    static QList<Entry> tableChoices(const Schema &schema);
    // The chosen table, else the far side of the relationship the binding names.
    static std::optional<Table> pickerTable(const FormObject &object, const FormDefinition *form, const Schema &schema);
    static QList<Entry> fieldChoices(const Table &table, const QString &firstTitle);
    // The forms bound to the picker's table, sorted.
    static QStringList formsShowingPickerTable(const FormObject &object, const FormDefinition *form,
                                               const Schema &schema, const QMap<QString, FormDefinition> &forms);
    static QList<Entry> formChoices(const FormObject &object, const FormDefinition *form, const Schema &schema,
                                    const QMap<QString, FormDefinition> &forms, const QString &firstTitle);
    // A picker's empty text stores absent.
    static void setText(std::optional<QString> &setting, const QString &tag);
    static QString openNote(const ObjectSettings &settings);
};

} // namespace brevastol
