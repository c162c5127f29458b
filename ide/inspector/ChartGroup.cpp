/*
 * Builds the inspector controls for a chart object: its shape, the records it reads, how they are
 * grouped and what value is computed. The choice of value decides between two layouts, with or
 * without a field to add up, before any control is created. Each control writes to the model by
 * object id, and the body's show function reads the object back and refills them all. Small
 * functions above translate between stored optionals and what the controls show.
 */
#include "inspector/ChartGroup.h"

#include "Kit/Views/SymbolImage.h"
#include "Schema/Schema.h"
#include "Support/RuntimeText.h"
#include "inspector/KindRows.h"
#include "workspace/ProjectWorkspace.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace brevastol {

namespace ChartGroup {

ChartKind shapeShown(const ObjectSettings &settings)
{
    // The default applies on reading only, here and in valueShown, so an untouched chart keeps
    // both settings unset.
    return settings.chartKind.value_or(ChartKind::column);
}

AggregateFunction valueShown(const ObjectSettings &settings)
{
    return settings.function.value_or(AggregateFunction::count);
}

void setRecordsFrom(ObjectSettings &settings, const std::optional<QString> &table)
{
    settings.listTable = table;
}

std::optional<int> recordsFromIndex(const ObjectSettings &settings, const QStringList &tables)
{
    // Position 0 is the entry for the record on show, so tables start at 1. With the tables
    // Customer and Order, a stored Order is found at 1 and gives 2. A table not in the list gives
    // none.
    if (!settings.listTable)
        return 0;
    const qsizetype index = tables.indexOf(*settings.listTable);
    if (index < 0)
        return std::nullopt;
    return int(index) + 1;
}

void setGroupedBy(ObjectSettings &settings, const QString &text)
{
    settings.categoryPath = text.isEmpty() ? std::nullopt : std::optional(text);
}

void setFieldToAddUp(FormObject &object, const QString &text)
{
    // This text goes into the object's binding and not its settings, which is why the function
    // takes the whole object.
    object.binding = text.isEmpty() ? std::nullopt : std::optional(text);
}

bool showsFieldToAddUp(const ObjectSettings &settings)
{
    // An unset function equals neither value, so the result is false, in keeping with the default
    // of count, which needs no field.
    return settings.function == AggregateFunction::sum || settings.function == AggregateFunction::average;
}

namespace {

QString shapeTitle(ChartKind kind)
{
    switch (kind) {
    case ChartKind::column: return T(QStringLiteral("Columns"));
    case ChartKind::bar: return T(QStringLiteral("Bars"));
    case ChartKind::line: return T(QStringLiteral("Line"));
    case ChartKind::pie: return T(QStringLiteral("Pie"));
    case ChartKind::donut: return T(QStringLiteral("Ring"));
    }
    return {};
}

// A further chart kind needs a case both here and in shapeTitle, or its menu entry gets an empty
// symbol name and title.
QString shapeSymbol(ChartKind kind)
{
    switch (kind) {
    case ChartKind::column: return QStringLiteral("chart.bar.fill");
    case ChartKind::bar: return QStringLiteral("chart.bar.xaxis");
    case ChartKind::line: return QStringLiteral("chart.line.uptrend.xyaxis");
    case ChartKind::pie: return QStringLiteral("chart.pie.fill");
    case ChartKind::donut: return QStringLiteral("circle.circle");
    }
    return {};
}

QString valueTitle(AggregateFunction function)
{
    switch (function) {
    case AggregateFunction::sum: return T(QStringLiteral("Sum"));
    case AggregateFunction::count: return T(QStringLiteral("Count"));
    case AggregateFunction::average: return T(QStringLiteral("Average"));
    }
    return {};
}

QStringList visibleTableNames(const FormObjectInspectorModel &model)
{
    QStringList names;
    // A chart may have a stored table that visibleTables leaves out; recordsFromIndex then finds
    // no match.
    for (const Table &table : model.workspace().schema().visibleTables())
        names.append(table.name);
    return names;
}

} // namespace

InspectorGroup::View body(FormObjectInspectorModel &model, const QString &objectID)
{
    const std::optional<FormObject> current = model.object(objectID);
    // Worked out on every call, outside the builder. An object that cannot be found counts as one
    // without the extra field.
    const bool addsUp = current && showsFieldToAddUp(current->settings);
    // The key differs between the two layouts because the extra field exists only if it was
    // created during building; the show function never adds or removes it.
    return KindBody::view(addsUp ? QStringLiteral("chart.addsUp") : QStringLiteral("chart"), [&model, id = objectID, addsUp] {
        auto *body = new KindBody;
        auto *stack = new QVBoxLayout(body);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(8);
        auto *form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        auto *shape = new QComboBox(body);
        shape->setObjectName(QStringLiteral("shape"));
        // The raw value stored with each entry serves both directions: findData looks it up when
        // showing, and fromRawValue turns it back into a kind when the user picks one.
        for (ChartKind kind : ChartKind::allCases())
            shape->addItem(SymbolImage::icon(shapeSymbol(kind)), shapeTitle(kind), kind.rawValue());
        form->addRow(T(QStringLiteral("Shape")), shape);
        auto *records = new QComboBox(body);
        records->setObjectName(QStringLiteral("recordsFrom"));
        form->addRow(T(QStringLiteral("Records from")), records);
        auto *groupedBy = new QLineEdit(body);
        groupedBy->setObjectName(QStringLiteral("groupedBy"));
        groupedBy->setPlaceholderText(T(QStringLiteral("Grouped by")));
        // Once it holds a path the placeholder is gone; the tooltip still names the field.
        groupedBy->setToolTip(groupedBy->placeholderText());
        form->addRow(groupedBy);
        QFormLayout *valueForm = form;
        auto *value = new QComboBox(body);
        value->setObjectName(QStringLiteral("value"));
        for (AggregateFunction function : AggregateFunction::allCases())
            value->addItem(valueTitle(function), function.rawValue());
        valueForm->addRow(T(QStringLiteral("Value")), value);
        stack->addLayout(form);
        // Stays null in the layout without this field, and the show function tests for that before
        // filling it.
        QLineEdit *fieldToAddUp = nullptr;
        if (addsUp) {
            fieldToAddUp = new QLineEdit(body);
            fieldToAddUp->setObjectName(QStringLiteral("fieldToAddUp"));
            fieldToAddUp->setPlaceholderText(T(QStringLiteral("Field to add up")));
            fieldToAddUp->setToolTip(fieldToAddUp->placeholderText());
            form->addRow(fieldToAddUp);
            QObject::connect(fieldToAddUp, &QLineEdit::textEdited, body, [&model, id](const QString &text) {
                model.updateObject(id, [text](FormObject &object) { setFieldToAddUp(object, text); });
            });
        }
        stack->addWidget(KindRows::note(T(QStringLiteral("Grouping and the field to add up are field names, or dot paths through a relationship — customer.city adds up by the customer's town.")), body, 9));

        // Here and in the other menus activated fires only on a user's choice, so setting the
        // index from code does not write to the model.
        QObject::connect(shape, &QComboBox::activated, body, [&model, id, shape](int index) {
            const std::optional<ChartKind> chosen = ChartKind::fromRawValue(shape->itemData(index).toString());
            model.updateObject(id, [chosen](FormObject &object) { object.settings.chartKind = chosen; });
        });
        QObject::connect(records, &QComboBox::activated, body, [&model, id, records](int index) {
            // The first entry is recognised by its position, and choosing it clears the stored
            // table.
            const std::optional<QString> table = index == 0 ? std::nullopt : std::optional(records->itemData(index).toString());
            model.updateObject(id, [table](FormObject &object) { setRecordsFrom(object.settings, table); });
        });
        QObject::connect(groupedBy, &QLineEdit::textEdited, body, [&model, id](const QString &text) {
            model.updateObject(id, [text](FormObject &object) { setGroupedBy(object.settings, text); });
        });
        QObject::connect(value, &QComboBox::activated, body, [&model, id, value](int index) {
            const std::optional<AggregateFunction> chosen = AggregateFunction::fromRawValue(value->itemData(index).toString());
            model.updateObject(id, [chosen](FormObject &object) { object.settings.function = chosen; });
        });
        // The object is fetched again on each run, so edits made elsewhere show up as well; if it
        // is gone, nothing is touched.
        body->show = [&model, id, shape, records, groupedBy, value, fieldToAddUp] {
            const std::optional<FormObject> object = model.object(id);
            if (!object)
                return;
            {
                const QSignalBlocker blocker(shape);
                shape->setCurrentIndex(shape->findData(shapeShown(object->settings).rawValue()));
            }
            const QStringList tables = visibleTableNames(model);
            QList<std::pair<QString, QString>> entries{{T(QStringLiteral("The record on show")), QString()}};
            for (const QString &table : tables)
                entries.append({table, table});
            // The entries follow the order of tables with one in front, matching the offset in
            // recordsFromIndex. They must be in place before the index is set below.
            KindRows::setEntries(records, entries, std::nullopt);
            {
                const QSignalBlocker blocker(records);
                // An index of -1 leaves the menu without a selection, so a table that is not
                // offered does not appear as a different choice.
                records->setCurrentIndex(recordsFromIndex(object->settings, tables).value_or(-1));
            }
            KindRows::setText(groupedBy, object->settings.categoryPath.value_or(QString()));
            {
                const QSignalBlocker blocker(value);
                value->setCurrentIndex(value->findData(valueShown(object->settings).rawValue()));
            }
            if (fieldToAddUp)
                KindRows::setText(fieldToAddUp, object->binding.value_or(QString()));
        };
        return body;
    });
}

} // namespace ChartGroup

} // namespace brevastol
